// Switching between the desktop's size and the board's.
#include "platform/displaymodeswitcher.h"

namespace platform {

void DisplayModeSwitcher::rememberDesktop() { desktop_ = display_.screenSize(); }

void DisplayModeSwitcher::switchToBoard() { display_.switchTo(boardSize_); }

void DisplayModeSwitcher::restoreDesktop() { display_.switchTo(desktop_); }

}  // namespace platform
