// The program's timers: one interface with a real clock behind it in the program and a virtual
// clock in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace core {

// A repeating timer. Enabling a disabled timer starts its count from that moment; each time the
// interval has passed the handler runs; a handler that disables its own timer makes it one-shot.
// Enabling a timer that already runs changes nothing (its count goes on). Changing the interval
// of a running timer restarts its count, so a handler that changes it sets the time to its next
// tick. An interval of 0 or less never ticks.
class Timer {
public:
    using Handler = std::function<void()>;
    virtual ~Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void onTick(Handler handler) { handler_ = std::move(handler); }
    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;

    void start() { setEnabled(true); }
    void stop() { setEnabled(false); }

protected:
    Timer() = default;
    void fire();

private:
    Handler handler_;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::unique_ptr<Timer> makeTimer(int intervalMs) = 0;
    virtual std::int64_t nowMs() const = 0;

    // While held (a modal message box is up), no tick runs; ticks that fell due run on release.
    // Every handler, also one waiting in a message box, runs to completion before the next tick.
    virtual void hold() { }
    virtual void release() { }
};

// Time that only moves when a test advances it. Ticks run inside advance(), in the order they
// fall due; two that fall due together run in the order their counts started.
class VirtualClock final : public Clock {
public:
    VirtualClock();
    ~VirtualClock() override;
    std::unique_ptr<Timer> makeTimer(int intervalMs) override;
    std::int64_t nowMs() const override { return now_; }

    void advance(std::int64_t ms);
    void advanceTo(std::int64_t ms);

private:
    friend class VirtualTimer;
    std::int64_t now_ = 0;
    std::uint64_t order_ = 0;
    std::vector<class VirtualTimer*> timers_;
};

}  // namespace core
