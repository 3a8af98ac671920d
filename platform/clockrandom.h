// The program's random source: a generator reseeded from the clock whenever the game asks.
#pragma once

#include "core/random.h"

#include <random>

namespace platform {

class ClockRandom final : public core::RandomSource {
public:
    void reseed() override;
    double next() override;

private:
    std::mt19937_64 engine_{0};
};

}  // namespace platform
