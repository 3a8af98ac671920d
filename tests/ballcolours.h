// How far apart a ball's lit and dim looks are, in normal colour vision and as players with each
// of the three full colour-vision deficiencies see them.
#pragma once

#include <QImage>
#include <QString>

#include <array>

namespace testing_support {

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
inline constexpr std::array<Vision, 4> kVisions{Vision::Normal, Vision::Protanopia, Vision::Deuteranopia,
                                                Vision::Tritanopia};
const char* visionName(Vision v);

// CIEDE2000 between two colours given in CIELAB (D65).
double ciede2000(const std::array<double, 3>& lab1, const std::array<double, 3>& lab2);
// The CIELAB of an sRGB colour (channels 0..1, linear light), for a viewer with `vision`: the
// Machado, Oliveira and Fernandes (2009) simulation at severity 1, applied in linear light.
std::array<double, 3> labSeenBy(Vision vision, std::array<double, 3> linearRgb);

// The difference between the ball's mean colour lit (the board picture) and dim (its ball
// picture), over the ball's own pixels (its mask), for a viewer with `vision`. n: 1 to 4.
double litAgainstDim(int n, Vision vision);

}  // namespace testing_support
