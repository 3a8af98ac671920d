// The display of this desktop, for mode switches: RandR where the X server has it.
#pragma once

#include "platform/services.h"

#include <memory>

namespace platform {

struct PlatformDisplay {
    std::unique_ptr<Display> display;
    Presentation presentation;
};

// The display of this desktop and how the board fills it: the display's mode is switched through
// XRandR on X11 where that can be done safely; everywhere else the display stays as it is and the
// board is scaled.
PlatformDisplay openPlatformDisplay();

}  // namespace platform
