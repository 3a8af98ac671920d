// The random source the game draws its balls from, handed in so that tests can script it.
#pragma once

namespace core {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void reseed() = 0;  // from the clock; the game asks before every draw
    virtual double next() = 0;  // uniform in [0, 1)
};

}  // namespace core
