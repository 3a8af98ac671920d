// Places and sizes of everything on the 800 x 600 board, shared by the windows and the artwork generator.
#pragma once

#include <array>

namespace layout {

struct Rect {
    int x, y, w, h;
    constexpr int right() const { return x + w; }  // one past the last column
    constexpr int bottom() const { return y + h; }  // one past the last row
    constexpr bool contains(int px, int py) const { return px >= x && px < right() && py >= y && py < bottom(); }
};

inline constexpr int kBoardWidth = 800;
inline constexpr int kBoardHeight = 600;

// The button-face grey of the desktop the windows were designed on, fixed so that what shows
// of a window's own face (the splash before its logo, a row below a panel's picture) looks the
// same everywhere.
inline constexpr unsigned kWindowFace = 0xC0C0C0;

// The dark screen area of the board and its colour.
inline constexpr Rect kScreenArea{57, 104, 636, 441};
inline constexpr unsigned kScreenColour = 0x250728;

// Balls, by ball number minus one: red, green, blue, yellow. Each ball's reflection sits on the
// gem in the middle of the board and lights with it.
inline constexpr int kBallCount = 4;
inline constexpr std::array<Rect, kBallCount> kBall{{
    {230, 129, 97, 73},  // red, top left
    {447, 129, 113, 81},  // green, top right
    {459, 302, 105, 97},  // blue, bottom right
    {204, 302, 113, 89},  // yellow, bottom left
}};
// The visible ball inside each control, drawn from the control's top-left corner.
inline constexpr std::array<Rect, kBallCount> kBallPictureSize{{
    {0, 0, 86, 68},
    {0, 0, 87, 68},
    {0, 0, 101, 88},
    {0, 0, 102, 88},
}};
inline constexpr std::array<Rect, kBallCount> kReflection{{
    {341, 218, 24, 30},
    {397, 214, 28, 33},
    {387, 258, 28, 22},
    {351, 259, 23, 20},
}};
inline constexpr std::array<unsigned, kBallCount> kBallColour{{0xE0202A, 0x22C838, 0x2450E8, 0xF2D21E}};

// Menu: the zones that light an item under the pointer, and the lit pictures that take the press.
inline constexpr Rect kStartZone{704, 304, 89, 33};
inline constexpr Rect kStartLit{703, 310, 90, 26};
inline constexpr Rect kModeButton{704, 360, 90, 27};  // its picture and its lit picture
inline constexpr Rect kHighScoresZone{704, 408, 89, 25};
inline constexpr Rect kHighScoresLit{704, 409, 89, 28};
inline constexpr Rect kExitZone{704, 512, 97, 25};
inline constexpr Rect kExitLit{704, 509, 88, 28};
inline constexpr Rect kAboutZone{704, 24, 33, 33};
inline constexpr Rect kAboutLit{699, 17, 39, 39};
inline constexpr Rect kMinimiseZone{760, 24, 17, 25};
inline constexpr Rect kMinimiseLit{756, 23, 25, 26};
// The mute button on the frame, left of the about item: a loudspeaker, struck through while muted.
inline constexpr Rect kMutedMark{652, 17, 39, 39};

// Painted parts of the board that the controls line up with.
inline constexpr Rect kScoreBox1{705, 158, 78, 22};
inline constexpr Rect kScoreBox2{705, 222, 78, 22};
inline constexpr Rect kStartButton{704, 310, 90, 27};
inline constexpr Rect kTwoPlayersButton{704, 360, 90, 27};
inline constexpr Rect kHighScoresButton{704, 409, 90, 27};
inline constexpr Rect kExitButton{704, 509, 90, 27};

// Labels, text box and hot spot.
inline constexpr Rect kStatusLine{72, 112, 329, 17};
inline constexpr Rect kScoreText1{711, 160, 68, 18};
inline constexpr Rect kScoreText2{710, 223, 68, 18};
inline constexpr Rect kResultLine{64, 528, 201, 17};
inline constexpr Rect kRevealLine{16, 584, 529, 17};
inline constexpr Rect kNameBox{80, 144, 97, 25};
inline constexpr Rect kRevealHotSpot{0, 0, 17, 9};

// About panel and its labels (the labels relative to the panel).
inline constexpr Rect kAboutPanel{254, 135, 256, 384};
inline constexpr Rect kAboutTitle{120, 24, 89, 33};
inline constexpr Rect kAboutCredits{24, 88, 209, 273};

// High-score panel, in screen pixels, and its picture.
inline constexpr Rect kHighScorePanel{256, 135, 256, 385};
inline constexpr int kHighScorePictureWidth = 256;
inline constexpr int kHighScorePictureHeight = 384;
inline constexpr Rect highScoreName(int i) { return {16, 64 + 32 * i, 129, 17}; }
inline constexpr Rect highScoreValue(int i) { return {120, 64 + 32 * i, 89, 17}; }

// Start-up splash, exit page, icon and link pointer.
inline constexpr Rect kSplash{211, 170, 400, 300};
inline constexpr int kExitPageWidth = 382;
inline constexpr int kExitPageHeight = 262;
inline constexpr Rect kExitPageText{56, 56, 289, 53};
inline constexpr Rect kExitPageLink{80, 144, 209, 29};
inline constexpr Rect kExitPageButton{80, 208, 209, 25};
inline constexpr int kIconWidth = 32;
inline constexpr int kIconHeight = 27;
inline constexpr int kCursorSize = 32;
inline constexpr int kCursorHotX = 0;
inline constexpr int kCursorHotY = 1;

}  // namespace layout
