// The display mode while the board is up: the display runs at the board's size while the board
// shows, and the desktop's layout comes back when the board is minimised or the program quits.
// The display itself keeps the layout it gives back (saved at the run's first switch).
#pragma once

#include "platform/services.h"

namespace platform {

class DisplayModeSwitcher {
public:
    // boardSize: the size the display takes while the board shows.
    DisplayModeSwitcher(Display& display, QSize boardSize) : display_(display), boardSize_(boardSize) { }

    void switchToBoard() { display_.enter(boardSize_); }
    QSize boardSize() const { return boardSize_; }
    // Back to the layout saved at the first switch, also after the user changed it meanwhile.
    void restoreDesktop() { display_.leave(); }

private:
    Display& display_;
    QSize boardSize_;
};

}  // namespace platform
