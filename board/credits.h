// The credits text of the about panel.
#pragma once

#include <QString>

namespace board {

// The seventeen lines of the credits, each ended by CR LF.
QString buildCredits();

}  // namespace board
