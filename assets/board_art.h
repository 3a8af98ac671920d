// The board picture and every picture cut from it: dim balls and masks, dim reflections, lit buttons, mode buttons,
// icons.
#pragma once

#include "assets/art_kit.h"

#include <array>

namespace art {

// Multiplier applied to the gem's reflections to give their dim look at rest.
inline constexpr double kDimFactor = 0.66;
// The same for each ball (red, green, blue, yellow): each lit ball stands out from its dim look by
// a colour difference (CIEDE2000, of the ball's mean colour) of at least 20 in normal vision and
// in each of protanopia, deuteranopia and tritanopia. Red and blue, darker to those eyes, are
// dimmed further than the others so that their light shows.
inline constexpr std::array<double, 4> kBallDimFactor{0.47, 0.66, 0.55, 0.65};

struct BoardLook {
    bool lit = false;  // menu and corner buttons in their highlighted look
    bool onePlayer = false;  // the mode button reads 1 PLAYER instead of 2 PLAYERS
    bool dimReflections = false;  // the four reflections on the gem at their dim strength
};

struct BoardRender {
    QImage image;  // 800 x 600, 24-bit
    std::array<QImage, 4> ballCoverage;  // alpha of each ball as painted, board-sized
};

BoardRender paintBoard(const BoardLook& look);

// The purple gem with its four bright reflections, scaled to fill an image of the given size.
QImage paintIcon(int width, int height);

void addBoardArt(ArtList& out);

}  // namespace art
