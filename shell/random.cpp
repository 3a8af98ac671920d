// Clock-seeded and scripted random sources.
#include "shell/random.h"

#include <chrono>

namespace shell {

void ClockRandom::reseed()
{
    const auto ns = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // Both 32-bit halves of the tick count feed the seed, so reseeds that differ only in the high
    // bits still differ.
    std::seed_seq seq{std::uint32_t(ns), std::uint32_t(std::uint64_t(ns) >> 32)};
    engine_.seed(seq);
}

double ClockRandom::next() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

double ScriptedRandom::next()
{
    if (values_.empty())
        return 0.0;
    // Once the script is used up, the last value repeats: {0.1, 0.7} gives 0.1, 0.7, 0.7.
    const double v = values_[std::min(at_, values_.size() - 1)];
    ++at_;
    return v;
}

}  // namespace shell
