// The about panel: the game's name, version and credits, laid over the middle of the board.
#pragma once

#include "ui/art.h"
#include "ui/widgets.h"

namespace ui {

// A child of the board, above every other widget on it, balls included. A click anywhere on it,
// on its picture or on either text, raises `clicked`.
class AboutPanel : public PictureBox {
    Q_OBJECT
public:
    AboutPanel(QWidget* board, const Art& pictures);

    QString credits() const;
};

}  // namespace ui
