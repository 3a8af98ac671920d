// Which key on the board asks for what: the keyboard's way to the same presses the mouse makes.
#pragma once

#include "core/ball.h"
#include "ui/boardwindow.h"

#include <variant>

namespace ui {

// Escape: the player asks to close the panel in front, as a click on it would.
struct ClosePanel {
    friend bool operator==(ClosePanel, ClosePanel) = default;
};

// M: the player mutes every sound of the game, or gives it back.
struct ToggleMute {
    friend bool operator==(ToggleMute, ToggleMute) = default;
};

// What a key asks for: a ball, a menu item, closing a panel, the sound, or nothing.
using KeyIntent = std::variant<std::monostate, core::Ball, MenuItem, ClosePanel, ToggleMute>;

// The keys of the board:
//   1 2 3 4                  the balls by their numbers (red, green, blue, yellow);
//   keypad 7 9 3 1           the balls by their places (top left, top right, bottom right,
//                            bottom left), with Num Lock on or off;
//   Space                    START;
//   Tab (Shift+Tab too)      the mode button;
//   H                        HI-SCORE;
//   F1                       the about item;
//   Escape                   closes the panel in front;
//   M                        mutes the sound, or gives it back;
//   Ctrl+Q                   EXIT.
// Shift never matters, so a layout that types digits with Shift works alike; a key held with
// Ctrl, Alt or Meta asks for nothing, apart from Ctrl+Q.
KeyIntent keyIntent(int key, Qt::KeyboardModifiers modifiers);

}  // namespace ui
