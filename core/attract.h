// The attract animation: while no game runs, the balls turn bright one at a time, clockwise,
// at a pace that swings between slow and fast.
#pragma once

#include "core/ball.h"
#include "core/clock.h"

#include <memory>

namespace core {

class BallRack;

// The pacing: each step adds `change` to the gap before the next step; at 50 ms the gap starts
// growing by 5 ms, at 400 ms it starts shrinking by 10 ms. One full swing takes 105 steps and
// 23,625 ms. The first step changes nothing (the change is 0 until then).
struct AttractPace {
    int interval = 400;
    int change = 0;
    friend bool operator==(const AttractPace&, const AttractPace&) = default;
};
inline constexpr int kFastestStepMs = 50;
inline constexpr int kSlowestStepMs = 400;
AttractPace nextPace(AttractPace pace);

// With less motion asked for, no gap is shorter than this: never more than three steps (three
// balls lit) in any second, with 50 ms to spare for a late tick. The pace swings as before; only
// its gaps below this one are lengthened to it.
inline constexpr int kCalmestStepMs = 350;
int calmGap(int paceInterval);

class AttractAnimation {
public:
    AttractAnimation(Clock& clock, BallRack& balls);

    // Stopping leaves the ball it lit last bright. Starting again carries on from where it
    // stopped: the same next ball, the same pace and direction.
    void setRunning(bool running) { timer_->setEnabled(running); }
    bool running() const { return timer_->isEnabled(); }
    // The gap before the next step.
    int interval() const { return timer_->interval(); }
    // Less motion: the gaps shorter than kCalmestStepMs are lengthened to it, from the next
    // step on (a running count starts again from now). The order and the swing of the pace
    // stay as they are, so going back carries on at the pace's own gap.
    void setReducedMotion(bool on);
    bool reducedMotion() const { return reduced_; }
    // Ends the animation for good: nothing of it runs again.
    void stop() { timer_->stop(); }

private:
    void step();

    BallRack& balls_;
    std::unique_ptr<Timer> timer_;
    Ball lit_ = Ball::Red;  // the ball the next step puts back to rest
    Ball next_ = Ball::Red;  // the ball the next step makes bright
    AttractPace pace_;  // the pace's own gap before the next step, and its change
    bool reduced_ = false;
};

}  // namespace core
