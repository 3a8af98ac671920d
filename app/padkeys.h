// A pad's buttons as the board's keys.
#pragma once

#include "platform/gamepads.h"

#include <QPointer>
#include <QWindow>

#include <map>
#include <optional>
#include <utility>

namespace app {

// The key a button stands for; `typing`: the name box has the keyboard.
//   A, B, X, Y          the green, red, blue and yellow balls (their colours on the common
//                       layout), as 2, 1, 3, 4;
//   D-pad               the ball at that side of the board: up red, right green, down blue,
//                       left yellow (the balls' order round the board);
//   Start               Space (START);
//   Back                Tab (1 PLAYER / 2 PLAYERS);
//   left shoulder       H (HI-SCORE);
//   right shoulder      F1 (the credits);
//   Guide               nothing: it is the desktop's.
// In the name box a pad has no letters: A is Enter (the name as it stands), B is Escape, and the
// other buttons type nothing.
std::optional<Qt::Key> padKey(platform::PadButton button, bool typing);

// Presses the board's keys for the pads' buttons. A button's press becomes its key's press,
// sent to the window that has the keyboard as the window system sends a key, so that a button
// does what its key does, when the key would: in the board, its panels, the name box and the
// exit page alike, and lighting a menu item while it is held. While no window of the game has
// the keyboard (another program's window is active) a press does nothing: the pads are read
// whatever has the keyboard. A release goes where its press went, so that nothing stays held.
class PadKeys {
public:
    PadKeys() = default;
    explicit PadKeys(platform::Gamepads& pads) { listenTo(pads); }
    void listenTo(platform::Gamepads& pads);
    void button(int pad, platform::PadButton button, bool down);

    // Where the pads' keys come from, for the board's key handling: apart from any key of the
    // keyboard, one for each pad and button.
    static quint32 scanCode(int pad, platform::PadButton button);

private:
    struct Sent {
        QPointer<QWindow> to;
        Qt::Key key;
    };
    std::map<std::pair<int, platform::PadButton>, Sent> held_;
};

}  // namespace app
