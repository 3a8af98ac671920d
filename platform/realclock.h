// The program's clock: timers that tick from the event loop.
#pragma once

#include "core/clock.h"

#include <memory>

namespace platform {

// Ticks from the event loop, on precise Qt timers (coarse ones drift by tens of milliseconds).
class RealClock final : public core::Clock {
public:
    RealClock();
    ~RealClock() override;
    std::unique_ptr<core::Timer> makeTimer(int intervalMs) override;
    std::int64_t nowMs() const override;
    void hold() override;
    void release() override;

private:
    friend class RealTimer;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
