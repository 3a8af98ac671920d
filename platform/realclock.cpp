// The real clock: timers on the event loop, on precise Qt timers.
#include "platform/realclock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace platform {

using core::Timer;

// Shared by the clock and every timer it made, so a timer that outlives the clock still has it.
// `held` counts nested hold() calls, and `pending` lists each waiting timer once.
struct RealClock::State {
    QElapsedTimer since;
    int held = 0;
    std::vector<class RealTimer*> pending;  // ticks that fell due while held
};

class RealTimer final : public Timer {
public:
    RealTimer(std::shared_ptr<RealClock::State> state, int intervalMs) : state_(std::move(state)), interval_(intervalMs)
    {
        qtimer_.setTimerType(Qt::PreciseTimer);
        qtimer_.setInterval(std::max(intervalMs, 0));
        QObject::connect(&qtimer_, &QTimer::timeout, [this] { tick(); });
    }
    // Leaves the queue so that release() never calls a destroyed timer.
    ~RealTimer() override { std::erase(state_->pending, this); }

    void setEnabled(bool on) override
    {
        if (on == enabled_)
            return;
        enabled_ = on;
        // An interval of zero or less keeps the timer enabled but silent, until setInterval gives
        // it a positive one.
        if (on && interval_ > 0)
            qtimer_.start(interval_);
        else
            stop();
    }
    bool isEnabled() const override { return enabled_; }
    void setInterval(int ms) override
    {
        interval_ = ms;
        if (!enabled_)
            return;
        if (ms > 0)
            qtimer_.start(ms);
        else
            stop();
    }
    int interval() const override { return interval_; }

    void tick()
    {
        // While held, a tick is queued once however often it falls due. A 10 ms timer held for 35
        // ms fires once at release.
        if (state_->held > 0) {
            if (std::find(state_->pending.begin(), state_->pending.end(), this) == state_->pending.end())
                state_->pending.push_back(this);
            return;
        }
        fire();
    }

private:
    void stop()
    {
        qtimer_.stop();
        // Also drops a queued tick, so a disabled timer does not fire at release.
        std::erase(state_->pending, this);
    }

    std::shared_ptr<RealClock::State> state_;
    QTimer qtimer_;
    int interval_;
    bool enabled_ = false;
};

RealClock::RealClock() : state_(std::make_shared<State>()) { state_->since.start(); }
RealClock::~RealClock() = default;

std::unique_ptr<Timer> RealClock::makeTimer(int intervalMs) { return std::make_unique<RealTimer>(state_, intervalMs); }

std::int64_t RealClock::nowMs() const { return state_->since.elapsed(); }

void RealClock::hold() { ++state_->held; }

void RealClock::release()
{
    // Only the release that ends the outermost hold runs the queue. A release without a hold
    // changes nothing.
    if (state_->held > 0 && --state_->held == 0) {
        // Run what fell due while held, one at a time; a handler may hold again or remove others.
        while (!state_->pending.empty() && state_->held == 0) {
            RealTimer* t = state_->pending.front();
            // Taken off before it fires, so a handler that holds again can queue it anew.
            state_->pending.erase(state_->pending.begin());
            if (t->isEnabled())
                t->tick();
        }
    }
}

}  // namespace platform
