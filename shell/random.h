// The random source the game draws its balls from, injected so that tests can script it.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace shell {

class Random {
public:
    virtual ~Random() = default;
    virtual void reseed() = 0;   // from the clock, before every draw
    virtual double next() = 0;   // uniform in [0, 1)
};

// The program's generator: reseeded from the high-resolution clock on request.
class ClockRandom final : public Random {
public:
    void reseed() override;
    double next() override;

private:
    std::mt19937_64 engine_{0};
};

// Plays back fixed values, then repeats the last one; for tests.
class ScriptedRandom final : public Random {
public:
    explicit ScriptedRandom(std::vector<double> values = {}) : values_(std::move(values)) {}
    void push(double v) { values_.push_back(v); }
    // The value that draws ball n (1 to 4).
    static double forBall(int n) { return (n - 1) / 4.0 + 0.125; }
    void pushBalls(const std::vector<int>& balls) { for (int b : balls) push(forBall(b)); }
    void reseed() override { ++reseeds_; }
    double next() override;
    int reseeds() const { return reseeds_; }

private:
    std::vector<double> values_;
    std::size_t at_ = 0;
    int reseeds_ = 0;
};

}  // namespace shell
