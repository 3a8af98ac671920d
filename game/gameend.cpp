// The end of a game: the two-player result, the name prompt and the name entry.
#include "board/main1.h"
#include "game/game.h"

namespace game {

void Game::gameover()
{
    yourturn = false;
    w_.Timer1->setEnabled(false);
    // A release still pending would enable the balls of the ended game again.
    w_.offbut->setEnabled(false);
    w_.aboutlit->setEnabled(true);
    w_.playlit->setEnabled(true);
    w_.hiscorelit->setEnabled(true);
    w_.anim->setEnabled(true);
    lockballs();
    setStatus(QStringLiteral("> Sorry , you missed one ...."));
}

void Game::flicker_Timer() { w_.winn->setHidden(!w_.winn->isHidden()); }

void Game::scoreget_KeyDown(int keyCode)
{
    if (keyCode != shell::kEnterKey)
        return;
    w_.scoreget->hide();
}

}  // namespace game
