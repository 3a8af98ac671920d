// Opening and closing the about panel.
#include "board/about.h"

#include "board/main1.h"

namespace board {

About::About(main1& board) : w_(board)
{
    // The lit about image toggles the panel, while a click on the panel picture or on either of
    // its labels only closes it.
    QObject::connect(w_.aboutlit, &shell::Image::clicked, w_.aboutlit, [this] { aboutlit_Click(); });
    QObject::connect(w_.envabout, &shell::PictureBox::clicked, w_.envabout, [this] { close(); });
    QObject::connect(w_.aboutLabel1, &shell::Label::clicked, w_.aboutLabel1, [this] { close(); });
    QObject::connect(w_.aboutLabel2, &shell::Label::clicked, w_.aboutLabel2, [this] { close(); });
}

void About::aboutlit_Click()
{
    // An open panel makes a second click on the about item close it, so the item acts as a toggle.
    if (!w_.envabout->isHidden()) {
        close();
        return;
    }
    w_.envabout->show();
    // Play, high score and the attract timer stay disabled while the panel is open; close() turns
    // the same three back on.
    w_.playlit->setEnabled(false);
    w_.hiscorelit->setEnabled(false);
    w_.anim->setEnabled(false);
}

void About::close()
{
    w_.envabout->hide();
    w_.hiscorelit->setEnabled(true);
    w_.playlit->setEnabled(true);
    w_.anim->setEnabled(true);
}

}  // namespace board
