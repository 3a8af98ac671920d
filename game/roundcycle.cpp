// The round cycle: START, playback, presses, next round and the mode button.
#include "board/main1.h"
#include "game/game.h"

#include <cmath>

namespace game {

// Maps a uniform r in [0, 1) onto balls 1 to 4: r = 0.7 gives floor(3.8) = 3, and r = 0.99 gives
// floor(4.96) = 4.
int ballForDraw(double r)
{
    const int n = int(std::floor(r * 4.0 + 1.0));
    // The clamp keeps an r below 0 or at 1 and above on a ball of the board.
    return std::clamp(n, 1, 4);
}

// Wires every ball, the START and mode hot spots, the four timers and the name box to the handlers
// below; ball i of the array reports as ball i + 1.
Game::Game(main1& board) : w_(board)
{
    for (int i = 0; i < 4; ++i)
        QObject::connect(w_.balls[i], &BallControl::pressed, w_.balls[i], [this, i] { ball_Press(i + 1); });
    QObject::connect(w_.playlit, &shell::Image::mouseDown, w_.playlit, [this](shell::MouseArgs a) { playlit_MouseDown(a); });
    QObject::connect(w_.lit, &shell::Image::mouseDown, w_.lit, [this](shell::MouseArgs a) { lit_MouseDown(a); });
    w_.Timer1->onTick([this] { Timer1_Timer(); });
    w_.offbut->onTick([this] { offbut_Timer(); });
    w_.launch->onTick([this] { launch_Timer(); });
    w_.flicker->onTick([this] { flicker_Timer(); });
    QObject::connect(w_.scoreget, &shell::TextBox::keyDown, w_.scoreget, [this](int key) { scoreget_KeyDown(key); });
}

void Game::setStatus(const QString& text) { w_.ENVstatuslabel->setText(text); }

void Game::showScore(int player) { w_.scorelabel[player - 1]->setText(QString::number(playscore[player - 1])); }

// A game counts as under way while it is a player's turn, or while any of the playback, release or
// next-round timers is still pending.
bool Game::underWay() const
{
    return yourturn || w_.Timer1->isEnabled() || w_.offbut->isEnabled() || w_.launch->isEnabled();
}

// Every ball goes back to rest and is disabled, and curball is cleared to 0, outside the ball
// numbers 1 to 4.
void Game::lockballs()
{
    for (int i = 0; i < 4; ++i) {
        w_.setBallAtRest(i, true);
        w_.balls[i]->setEnabled(false);
    }
    curball = 0;
}

void Game::unlockballs()
{
    for (int i = 0; i < 4; ++i) {
        w_.setBallAtRest(i, true);
        w_.balls[i]->setEnabled(true);
    }
}

// Grows seqtab by one and stores the new ball as its digit text, so after each call seqtab holds
// exactly seqlen entries. The random source is reseeded from the clock before each draw.
void Game::addball()
{
    seqtab->resize(seqlen + 1);
    shell::Random& random = w_.services().random;
    random.reseed();
    newball = std::uint8_t(ballForDraw(random.next()));
    (*seqtab)[seqlen] = QString::number(newball);
    ++seqlen;
}

// The caller shows the ball lit; this records it, plays its sound file (3.dat for ball 3) and arms
// offbut, whose tick puts every ball back at rest and enables them.
void Game::flashball(int n)
{
    curball = std::uint8_t(n);
    w_.services().sound.play(w_.services().dataFile(QString::number(n) + QStringLiteral(".dat")));
    w_.offbut->setEnabled(true);
}

void Game::playlit_MouseDown(const shell::MouseArgs& a)
{
    if (a.button != shell::kLeft)
        return;
    w_.flicker->setEnabled(false);
    w_.aboutlit->setEnabled(false);
    w_.hiscorelit->setEnabled(false);
    w_.anim->setEnabled(false);
    w_.services().sound.setInPlay(true);

    for (BallControl* ball : w_.balls)
        ball->setEnabled(false);

    w_.winn->setText(QString());
    w_.winn->show();

    // A new game leaves nothing of the old one pending: no next round, no name prompt.
    w_.launch->setEnabled(false);
    w_.scoreget->hide();

    // One empty entry that addball fills, so the first round plays a one-ball sequence.
    seqtab = QStringList{QString()};
    clickpos = 0;
    playpos = 0;
    seqlen = 0;
    nbnames = 0;
    curplayer = 1;
    playscore = {0, 0};
    showScore(1);
    showScore(2);

    addball();
    setStatus(QStringLiteral("> Waiting...."));
    setStatus(QStringLiteral("> Tessala throw ..."));
    lockballs();
    // The first element sounds one second after this press, also when a game was running.
    w_.Timer1->setEnabled(false);
    w_.Timer1->setEnabled(true);
}

// Each tick plays the element at playpos and steps on. With three elements, the ticks play
// positions 0, 1 and 2, and the third tick calls playerturn, which stops this timer.
void Game::Timer1_Timer()
{
    const int e = (*seqtab)[playpos].toInt();
    // An entry that is not 1 to 4 lights nothing but still counts as a step.
    if (e >= 1 && e <= 4) {
        w_.setBallAtRest(e - 1, false);
        flashball(e);
    }
    const int last = int(seqtab->size()) - 1;
    if (playpos == last)
        playerturn();
    else if (playpos < last)
        ++playpos;
}

void Game::offbut_Timer()
{
    w_.offbut->setEnabled(false);
    unlockballs();
}

// playpos goes back to 0 for the next playback; the player's presses are tracked by clickpos
// instead.
void Game::playerturn()
{
    w_.Timer1->setEnabled(false);
    playpos = 0;
    yourturn = true;
    for (BallControl* ball : w_.balls)
        ball->setEnabled(true);
    setStatus(curplayer == 1 ? QStringLiteral("> Player 1 , Your turn ....") : QStringLiteral("> Player 2 , Your turn ...."));
}

// The pressed ball is shown lit and every other one is disabled until offbut's tick unlocks them,
// so presses are taken one at a time. A press before any START does nothing.
void Game::ball_Press(int n)
{
    if (!seqtab)
        return;
    for (int i = 0; i < 4; ++i) {
        if (i == n - 1)
            w_.setBallAtRest(i, false);
        else
            w_.balls[i]->setEnabled(false);
    }
    curball = std::uint8_t(n);
    w_.services().sound.play(w_.services().dataFile(QString::number(n) + QStringLiteral(".dat")));

    // A ball other than the element at clickpos ends the game; gameover then asks for a name if
    // the score reaches the table's minimum.
    if ((*seqtab)[clickpos].toInt() != curball) {
        gameover();
        return;
    }
    std::int16_t& score = playscore[curplayer - 1];
    // Scores grow only by 10, so with the limit at 32767 the first score that refuses is 32760,
    // since 32760 > 32757.
    if (score > kScoreLimit - kPointsPerPress) {
        // The score cannot grow further: the game ends here, with the score reached.
        gameover();
        return;
    }
    score = std::int16_t(score + kPointsPerPress);
    showScore(curplayer);
    ++clickpos;
    w_.offbut->setEnabled(true);
    // The whole sequence was repeated: clickpos starts over and, below the length limit, launch's
    // tick starts the next round.
    if (clickpos == seqlen) {
        clickpos = 0;
        // seqlen is a uint8_t, so a sequence of 255 could not grow by one without wrapping to 0.
        if (seqlen >= kSequenceLimit) {
            // The sequence cannot grow further: a completed longest sequence ends the game.
            gameover();
            return;
        }
        w_.launch->setEnabled(true);
    }
}

void Game::launch_Timer()
{
    w_.launch->setEnabled(false);
    nextround();
}

// In two-player mode the other player takes the next round, with the sequence one ball longer. The
// switch comes after the playback timer is armed, and playerturn reads curplayer once the playback
// ends.
void Game::nextround()
{
    for (BallControl* ball : w_.balls)
        ball->setEnabled(false);
    clickpos = 0;
    playpos = 0;
    setStatus(QStringLiteral("> Waiting...."));
    setStatus(QStringLiteral("> Tessala throw ..."));
    addball();
    w_.Timer1->setEnabled(true);
    if (nbplayers != 1)
        curplayer = curplayer == 1 ? 2 : 1;
}

// The mode button toggles between one and two players and takes the button's pictures from onenorm
// and onelit or twonorm and twolit. During a player's turn it first ends the running game, with
// both scores cleared.
void Game::lit_MouseDown(const shell::MouseArgs& a)
{
    if (a.button != shell::kLeft)
        return;
    w_.flicker->setEnabled(false);
    w_.winn->hide();
    if (yourturn) {
        // The abort ends the game cleanly: nothing of it is left to press or to fire.
        w_.Timer1->setEnabled(false);
        w_.offbut->setEnabled(false);
        w_.launch->setEnabled(false);
        yourturn = false;
        playscore = {0, 0};
        showScore(1);
        showScore(2);
        lockballs();
        w_.aboutlit->setEnabled(true);
        w_.hiscorelit->setEnabled(true);
        w_.anim->setEnabled(true);
        w_.services().sound.setInPlay(false);
    }
    if (nbplayers == 1) {
        w_.norm->setPicture(w_.twonorm->picture());
        w_.lit->setPicture(w_.twolit->picture());
        nbplayers = 2;
        setStatus(QStringLiteral("> 2P Mode"));
    } else {
        w_.norm->setPicture(w_.onenorm->picture());
        w_.lit->setPicture(w_.onelit->picture());
        nbplayers = 1;
        setStatus(QStringLiteral("> 1P Mode"));
    }
}

}  // namespace game
