// The four balls of the board, in the order the game numbers them.
#pragma once

#include <array>
#include <optional>

namespace core {

// Red sits top left, green top right, blue bottom right and yellow bottom left: the attract
// animation goes round them clockwise in this order.
enum class Ball { Red, Green, Blue, Yellow };

inline constexpr int kBallCount = 4;
inline constexpr std::array<Ball, kBallCount> kBalls{Ball::Red, Ball::Green, Ball::Blue, Ball::Yellow};

// 0 to 3, for arrays of per-ball things.
constexpr int indexOf(Ball b) { return static_cast<int>(b); }
constexpr Ball ballAt(int index) { return kBalls[static_cast<std::size_t>(index)]; }
// The number a player sees for a ball, 1 to 4: the digit of the sequence reveal and the name of
// its sound file.
constexpr int numberOf(Ball b) { return indexOf(b) + 1; }
constexpr std::optional<Ball> ballNumbered(int n)
{
    if (n < 1 || n > kBallCount)
        return std::nullopt;
    return ballAt(n - 1);
}

// The ball a draw r, uniform in [0, 1), gives: each ball with the same chance.
Ball ballForDraw(double r);

}  // namespace core
