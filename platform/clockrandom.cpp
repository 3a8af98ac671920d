// The clock-seeded random source.
#include "platform/clockrandom.h"

#include <chrono>
#include <cstdint>

namespace platform {

// Both the low and the high 32 bits of the nanosecond clock count go into the seed.
void ClockRandom::reseed()
{
    const auto ns = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seq{std::uint32_t(ns), std::uint32_t(std::uint64_t(ns) >> 32)};
    engine_.seed(seq);
}

// A fresh uniform draw in [0, 1) from the engine.
double ClockRandom::next() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

}  // namespace platform
