// Drawing a ball.
#include "core/ball.h"

#include <algorithm>
#include <cmath>

namespace core {

Ball ballForDraw(double r)
{
    const int n = int(std::floor(r * 4.0 + 1.0));
    return ballAt(std::clamp(n, 1, kBallCount) - 1);
}

}  // namespace core
