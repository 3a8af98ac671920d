// The attract animation's steps and pacing.
#include "core/attract.h"

#include "core/ballrack.h"

namespace core {

AttractPace nextPace(AttractPace pace)
{
    pace.interval += pace.change;
    // Exact matches work because 400 minus 50 is a multiple of both 10 and 5: the gap runs 400,
    // 390, down to 50, then 55 up to 400.
    if (pace.interval == kFastestStepMs)
        pace.change = 5;
    if (pace.interval == kSlowestStepMs)
        pace.change = -10;
    return pace;
}

// For example, 50 gives 350 and 400 stays 400.
int calmGap(int paceInterval) { return paceInterval < kCalmestStepMs ? kCalmestStepMs : paceInterval; }

AttractAnimation::AttractAnimation(Clock& clock, BallRack& balls)
    : balls_(balls), timer_(clock.makeTimer(kSlowestStepMs))
{
    timer_->onTick([this] { step(); });
}

void AttractAnimation::step()
{
    balls_.setBright(lit_, false);
    balls_.setBright(next_, true);
    lit_ = next_;
    next_ = ballAt((indexOf(next_) + 1) % kBallCount);
    pace_ = nextPace(pace_);
    // pace_ keeps its own swing; only the gap handed to the timer is lengthened.
    timer_->setInterval(reduced_ ? calmGap(pace_.interval) : pace_.interval);
}

void AttractAnimation::setReducedMotion(bool on)
{
    if (on == reduced_)
        return;
    reduced_ = on;
    const int gap = reduced_ ? calmGap(pace_.interval) : pace_.interval;
    // Skipping an equal gap matters because setInterval restarts a running count; at a pace of
    // 400, toggling keeps the count going.
    if (gap != timer_->interval())
        timer_->setInterval(gap);
}

}  // namespace core
