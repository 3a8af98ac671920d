// Hover highlights of the menu items and the presses on the bare board.
#include "board/menu.h"

#include "board/main1.h"

namespace board {

Menu::Menu(main1& board) : w_(board)
{
    using shell::Image;
    // The zone is also the connection's context, so each connection ends when its zone is
    // destroyed.
    auto onMove = [](Image* zone, auto handler) { QObject::connect(zone, &Image::mouseMove, zone, handler); };
    onMove(w_.play, [this] { play_MouseMove(); });
    onMove(w_.hiscore, [this] { hiscore_MouseMove(); });
    onMove(w_.quit, [this] { quit_MouseMove(); });
    onMove(w_.norm, [this] { norm_MouseMove(); });
    onMove(w_.aboutnorm, [this] { aboutnorm_MouseMove(); });
    onMove(w_.minnorm, [this] { minnorm_MouseMove(); });
}

// The three main items are exclusive: showing one lit image hides the other two.
void Menu::play_MouseMove()
{
    w_.playlit->show();
    w_.hiscorelit->hide();
    w_.quitlit->hide();
}

void Menu::hiscore_MouseMove()
{
    w_.hiscorelit->show();
    w_.playlit->hide();
    w_.quitlit->hide();
}

void Menu::quit_MouseMove()
{
    w_.quitlit->show();
    w_.playlit->hide();
    w_.hiscorelit->hide();
}

// These three only show their lit image; Form_MouseMove hides it once the pointer is back on the
// bare board.
void Menu::norm_MouseMove() { w_.lit->show(); }

void Menu::aboutnorm_MouseMove() { w_.aboutlit->show(); }

void Menu::minnorm_MouseMove() { w_.minlit->show(); }

void Menu::Form_MouseMove(const shell::MouseArgs&)
{
    w_.playlit->hide();
    w_.hiscorelit->hide();
    w_.quitlit->hide();
    w_.lit->hide();
    w_.aboutlit->hide();
    w_.minlit->hide();
}

void Menu::Form_MouseDown(const shell::MouseArgs&)
{
    // Does what About::close does, and also puts the waiting text in the status label.
    if (!w_.envabout->isHidden()) {
        w_.envabout->hide();
        w_.hiscorelit->setEnabled(true);
        w_.playlit->setEnabled(true);
        w_.ENVstatuslabel->setText(QStringLiteral("> Waiting ...."));
        w_.anim->setEnabled(true);
    }
    // The callback may be unset, and it runs whether or not the about panel was open.
    if (closeScorePanelFromBoard)
        closeScorePanelFromBoard();
}

}  // namespace board
