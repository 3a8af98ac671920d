// The end of a game: the two-player result, the name prompt and the name entry.
#include "board/main1.h"
#include "game/game.h"
#include "scores/scoretable.h"

namespace game {

void Game::gameover()
{
    yourturn = false;

    // Called again from the name entry once every player has been asked.
    if (nbnames == nbplayers) {
        nbnames = 0;
        w_.scoretable().showOverBoard();
        setStatus(QStringLiteral("> Waiting  ...."));
        return;
    }

    if (nbplayers == 2) {
        if (playscore[0] > playscore[1])
            w_.winn->setText(QStringLiteral("Player 1 wins the game !"));
        else if (playscore[1] > playscore[0])
            w_.winn->setText(QStringLiteral("Player 2 is the winner !"));
        else
            w_.winn->setText(QStringLiteral("Well , we have a deuce..."));
        w_.flicker->setEnabled(true);
    }

    w_.Timer1->setEnabled(false);
    // A release still pending would enable the balls of the ended game again.
    w_.offbut->setEnabled(false);
    w_.services().sound.setInPlay(false);

    scores::scoretable& panel = w_.scoretable();
    panel.mini();
    if (playscore[curplayer - 1] >= panel.minscore) {
        setStatus(curplayer == 1 ? QStringLiteral("> Well done ! Player 1 , enter your name ....")
                                 : QStringLiteral("> Good work ! Player 2 , enter your name ...."));
        ++nbnames;
        w_.aboutlit->setEnabled(true);
        w_.hiscorelit->setEnabled(true);
        w_.anim->setEnabled(true);
        lockballs();
        w_.scoreget->show();
        w_.scoreget->setFocus();
        return;
    }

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
    // Enter enters a name only while the prompt asks for one.
    if (keyCode != shell::kEnterKey || w_.scoreget->isHidden())
        return;
    scores::scoretable& panel = w_.scoretable();
    // The score file ends a name at a double quote.
    panel.nomplay = scores::sanitizeName(w_.scoreget->text());
    w_.scoreget->hide();
    curscore = playscore[curplayer - 1];
    panel.scorecalc();

    if (nbplayers == 1) {
        panel.showOverBoard();
        setStatus(QStringLiteral("> Waiting  ...."));
        w_.winn->setText(QString());
        w_.winn->show();
        return;
    }
    curplayer = curplayer == 1 ? 2 : 1;
    gameover();
}

}  // namespace game
