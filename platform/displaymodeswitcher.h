// The display mode while the board is up: the desktop's own size is remembered when the board
// loads, the display runs at the board's size while the board shows, and the desktop's size comes
// back when the board is minimised or the program quits.
#pragma once

#include "platform/services.h"

namespace platform {

class DisplayModeSwitcher {
public:
    // boardSize: the size the display takes while the board shows.
    DisplayModeSwitcher(Display& display, QSize boardSize) : display_(display), boardSize_(boardSize) { }

    // Remembers the desktop's size, once, before the first switch.
    void rememberDesktop();
    void switchToBoard();
    // Back to the size rememberDesktop() saw, also after the user changed it meanwhile.
    void restoreDesktop();

    QSize desktopSize() const { return desktop_; }

private:
    Display& display_;
    QSize boardSize_;
    QSize desktop_{0, 0};
};

}  // namespace platform
