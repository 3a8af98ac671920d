// The pictures that stand apart from the board: the two panels, the splash, the exit page and the link pointer.
#pragma once

#include "assets/art_kit.h"

namespace art {

void addPanelArt(ArtList& out);

}  // namespace art
