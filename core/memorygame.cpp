// The rounds of a game, the presses, and the end of a game with its name entry.
#include "core/memorygame.h"

#include "core/ballrack.h"
#include "core/highscoretable.h"
#include "core/texts.h"

namespace core {

MemoryGame::MemoryGame(Clock& clock, RandomSource& random, BallRack& balls, HighScoreList& highScores)
    : random_(random),
      balls_(balls),
      highScores_(highScores),
      playbackTimer_(clock.makeTimer(kPlaybackStepMs)),
      releaseTimer_(clock.makeTimer(kReleaseMs)),
      nextRoundTimer_(clock.makeTimer(kNextRoundMs)),
      resultBlinkTimer_(clock.makeTimer(kResultBlinkMs))
{
    playbackTimer_->onTick([this] { playbackStep(); });
    releaseTimer_->onTick([this] { release(); });
    nextRoundTimer_->onTick([this] {
        nextRoundTimer_->stop();
        beginNextRound();
    });
    resultBlinkTimer_->onTick([this] { setResult(resultText_, !resultShown_); });
}

MemoryGame::~MemoryGame() = default;

void MemoryGame::setScore(int player, qint16 score)
{
    scores_[player - 1] = score;
    emit scoreChanged(player, score);
}

void MemoryGame::setResult(const QString& text, bool shown)
{
    resultText_ = text;
    resultShown_ = shown;
    emit resultChanged(text, shown);
}

void MemoryGame::soundBall(Ball ball) { emit ballSounded(ball); }

void MemoryGame::start()
{
    resultBlinkTimer_->stop();
    emit menuChange(MenuEvent::GameStarted);
    emit playingChanged(true);
    balls_.setAllEnabled(false);
    setResult(QString(), true);

    // A new game leaves nothing of the old one pending: no next round, no name prompt.
    nextRoundTimer_->stop();
    emit namePromptChanged(false);

    sequence_.clear();
    inputIndex_ = 0;
    playbackIndex_ = 0;
    namesAsked_ = 0;
    playersInGame_ = playerCount_;
    currentPlayer_ = 1;
    setScore(1, 0);
    setScore(2, 0);

    addBall();
    setStatus(texts::kThrowing);
    balls_.lock();
    // The first ball sounds one second after this press, also when a game was running.
    playbackTimer_->stop();
    playbackTimer_->start();
    phase_ = Phase::Playback;
}

void MemoryGame::addBall()
{
    // Reseeded before every draw: each ball is drawn on its own.
    random_.reseed();
    sequence_.push_back(ballForDraw(random_.next()));
}

void MemoryGame::playbackStep()
{
    const Ball ball = sequence_[std::size_t(playbackIndex_)];
    balls_.setBright(ball, true);
    soundBall(ball);
    releaseTimer_->start();
    // The last element sounds in the same step that opens the player's turn.
    if (playbackIndex_ == int(sequence_.size()) - 1)
        openInput();
    else
        ++playbackIndex_;
}

void MemoryGame::openInput()
{
    playbackTimer_->stop();
    playbackIndex_ = 0;
    playerTurnOpened_ = true;
    // The ball sounded last stays lit until its release; the other three can be pressed at once.
    balls_.setAllEnabled(true);
    setStatus(currentPlayer_ == 1 ? texts::kPlayer1Turn : texts::kPlayer2Turn);
    phase_ = Phase::Input;
}

void MemoryGame::release()
{
    releaseTimer_->stop();
    balls_.unlock();
}

void MemoryGame::press(Ball ball)
{
    if (sequence_.empty() || !balls_.takesPress(ball))
        return;
    for (Ball b : kBalls) {
        if (b == ball)
            balls_.setBright(b, true);
        else
            balls_.setEnabled(b, false);
    }
    soundBall(ball);

    // Presses are judged whenever the balls take them, also during a playback once a release
    // has enabled them: the player may run ahead of the playback.
    if (sequence_[std::size_t(inputIndex_)] != ball) {
        gameOver();
        return;
    }
    const qint16 score = scores_[currentPlayer_ - 1];
    if (score > kScoreLimit - kPointsPerPress) {
        gameOver();
        return;
    }
    setScore(currentPlayer_, qint16(score + kPointsPerPress));
    ++inputIndex_;
    releaseTimer_->start();
    if (inputIndex_ == int(sequence_.size())) {
        inputIndex_ = 0;
        if (int(sequence_.size()) >= kLongestSequence) {
            gameOver();
            return;
        }
        nextRoundTimer_->start();
        phase_ = Phase::BetweenRounds;
    }
}

void MemoryGame::beginNextRound()
{
    balls_.setAllEnabled(false);
    inputIndex_ = 0;
    playbackIndex_ = 0;
    setStatus(texts::kThrowing);
    addBall();
    // A playback still running (the sequence was repeated during it) keeps its count.
    playbackTimer_->start();
    if (playersInGame_ != 1)
        currentPlayer_ = currentPlayer_ == 1 ? 2 : 1;
    phase_ = Phase::Playback;
}

void MemoryGame::switchMode()
{
    resultBlinkTimer_->stop();
    setResult(resultText_, false);
    if (playerTurnOpened_) {
        // Abandoned cleanly: nothing of the game is left to press or to fire.
        playbackTimer_->stop();
        releaseTimer_->stop();
        nextRoundTimer_->stop();
        playerTurnOpened_ = false;
        setScore(1, 0);
        setScore(2, 0);
        balls_.lock();
        phase_ = Phase::Idle;
        emit menuChange(MenuEvent::GameAborted);
        emit playingChanged(false);
    }
    playerCount_ = playerCount_ == 1 ? 2 : 1;
    // A game that has ended and asks for names ends in the mode it was played in.
    if (phase_ != Phase::NameEntry)
        playersInGame_ = playerCount_;
    emit playerCountChanged(playerCount_);
    setStatus(playerCount_ == 2 ? texts::kTwoPlayerMode : texts::kOnePlayerMode);
}

// The end of a game: the two-player result, then each player whose score reaches the table is
// asked for a name, beginning with the one considered now (at first the one who missed).
// enterName() comes back here for the other player.
void MemoryGame::gameOver()
{
    playerTurnOpened_ = false;

    if (namesAsked_ == playersInGame_) {
        namesAsked_ = 0;
        phase_ = Phase::Idle;
        emit highScoresShown();
        setStatus(texts::kWaitingAfterEntry);
        return;
    }

    if (playersInGame_ == 2) {
        // Decided by the scores alone, whoever missed.
        if (scores_[0] > scores_[1])
            setResult(texts::kPlayer1Wins, resultShown_);
        else if (scores_[1] > scores_[0])
            setResult(texts::kPlayer2Wins, resultShown_);
        else
            setResult(texts::kDraw, resultShown_);
        resultBlinkTimer_->start();
    }

    playbackTimer_->stop();
    // A release still pending would let the balls of the ended game be pressed again.
    releaseTimer_->stop();
    emit playingChanged(false);

    if (scores_[currentPlayer_ - 1] >= highScores_.lowestScore()) {
        setStatus(currentPlayer_ == 1 ? texts::kPlayer1EnterName : texts::kPlayer2EnterName);
        ++namesAsked_;
        emit menuChange(MenuEvent::NamePromptOpened);
        balls_.lock();
        phase_ = Phase::NameEntry;
        emit namePromptChanged(true);
        return;
    }

    emit menuChange(MenuEvent::GameEndedMissed);
    balls_.lock();
    phase_ = Phase::Idle;
    setStatus(texts::kMissed);
}

void MemoryGame::enterName(const QString& typed)
{
    if (phase_ != Phase::NameEntry)
        return;
    emit namePromptChanged(false);
    highScores_.enter(storableName(typed), scores_[currentPlayer_ - 1]);
    emit menuChange(MenuEvent::NameStored);

    if (playersInGame_ == 1) {
        phase_ = Phase::Idle;
        emit highScoresShown();
        setStatus(texts::kWaitingAfterEntry);
        setResult(QString(), true);
        return;
    }
    currentPlayer_ = currentPlayer_ == 1 ? 2 : 1;
    gameOver();
}

void MemoryGame::halt()
{
    playbackTimer_->stop();
    releaseTimer_->stop();
    nextRoundTimer_->stop();
    resultBlinkTimer_->stop();
}

}  // namespace core

namespace core {

QString revealText(const std::vector<Ball>& sequence)
{
    if (sequence.empty())
        return texts::kNothingToReveal;
    QString digits;
    for (Ball b : sequence)
        digits += QString::number(numberOf(b));
    return digits;
}

}  // namespace core
