// The virtual clock that tests advance by hand, and what every timer does when it ticks.
#include "core/clock.h"

#include <algorithm>

namespace core {

void Timer::fire()
{
    // Copy first: the handler may replace itself or destroy the timer's owner.
    Handler h = handler_;
    if (h)
        h();
}

class VirtualTimer final : public Timer {
public:
    VirtualTimer(VirtualClock& clock, int intervalMs) : clock_(clock), interval_(intervalMs)
    {
        // The timer registers itself here and its destructor removes it, so advanceTo only sees
        // living timers.
        clock_.timers_.push_back(this);
    }
    ~VirtualTimer() override { std::erase(clock_.timers_, this); }

    void setEnabled(bool on) override
    {
        if (on == enabled_)
            return;
        enabled_ = on;
        // Only switching on restarts the count; switching off keeps due_, but armed() is then
        // false.
        if (on)
            restartCount();
    }
    bool isEnabled() const override { return enabled_; }
    void setInterval(int ms) override
    {
        interval_ = ms;
        if (enabled_)
            restartCount();
    }
    int interval() const override { return interval_; }

    bool armed() const { return enabled_ && interval_ > 0; }
    std::int64_t due() const { return due_; }
    std::uint64_t order() const { return order_; }
    void tickNow()
    {
        // The next due time is set before the handler runs, so a handler that changes the interval
        // or disables the timer overrides it. For 400 ms at time 1000, the next tick is due at
        // 1400.
        restartCount();
        fire();  // may destroy this timer
    }

private:
    void restartCount()
    {
        due_ = clock_.now_ + interval_;
        // A clock-wide counter, so the later restart loses ties between equal due times.
        order_ = ++clock_.order_;
    }

    VirtualClock& clock_;
    int interval_;
    bool enabled_ = false;
    std::int64_t due_ = 0;
    std::uint64_t order_ = 0;
};

VirtualClock::VirtualClock() = default;
VirtualClock::~VirtualClock() = default;

std::unique_ptr<Timer> VirtualClock::makeTimer(int intervalMs)
{
    return std::make_unique<VirtualTimer>(*this, intervalMs);
}

void VirtualClock::advance(std::int64_t ms) { advanceTo(now_ + ms); }

void VirtualClock::advanceTo(std::int64_t target)
{
    // Each round rescans every timer, since a tick may add, destroy or reschedule timers. With one
    // 100 ms timer enabled at 0, advance(250) ticks at 100 and 200 and ends at 250.
    for (;;) {
        VirtualTimer* next = nullptr;
        for (VirtualTimer* t : timers_) {
            if (!t->armed() || t->due() > target)
                continue;
            if (!next || t->due() < next->due() || (t->due() == next->due() && t->order() < next->order()))
                next = t;
        }
        if (!next)
            break;
        now_ = std::max(now_, next->due());
        next->tickNow();
    }
    now_ = std::max(now_, target);
}

}  // namespace core
