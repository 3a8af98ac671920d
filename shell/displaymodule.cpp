// The display mode procedures.
#include "shell/displaymodule.h"

#include "board/layout.h"

namespace shell {

// Remembers the desktop size in saveres so restoreres can switch back to it after setres has
// switched the display to the board's width and height.
void displaymodule::saveres()
{
    const QSize s = display_.screenSize();
    savedwidth_ = s.width();
    savedheight_ = s.height();
}

void displaymodule::enummodes() { display_.listModes(); }

void displaymodule::setres() { display_.switchTo({layout::kBoardWidth, layout::kBoardHeight}); }

void displaymodule::restoreres() { display_.switchTo({savedwidth_, savedheight_}); }

}  // namespace shell
