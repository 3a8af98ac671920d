// The display of this desktop, for mode switches: RandR where the X server has it.
#pragma once

#include "platform/services.h"

#include <memory>

namespace platform {

// The display the program switches: XRandR on X11, otherwise one that stays as it is.
std::unique_ptr<Display> openPlatformDisplay();

}  // namespace platform
