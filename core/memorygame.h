// The memory game: the sequence, its playback, the players' presses and scores, and the end of
// a game with its name entry.
#pragma once

#include "core/ball.h"
#include "core/clock.h"
#include "core/menustate.h"
#include "core/random.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace core {

class BallRack;

// What the game needs of the high-score table when a game ends.
class HighScoreList {
public:
    virtual ~HighScoreList() = default;
    // The score a player must reach to be asked for a name.
    virtual qint16 lowestScore() = 0;
    // Enters the name with its score into the table and keeps it.
    virtual void enter(const QString& name, qint16 score) = 0;
};

enum class Phase {
    Idle,  // no game, or a game that has ended
    Playback,  // the sequence is being played, one ball a second
    Input,  // a player repeats the sequence
    BetweenRounds,  // the sequence was repeated; the next round begins in a moment
    NameEntry,  // the game has ended and a player types a name for the table
};

// One game at a time, in one- or two-player mode. Two players take turns on one shared sequence:
// player 1 repeats the rounds of odd length, player 2 those of even length.
//
// The game runs on its own timers: a playback step every second, the release that puts a lit
// ball back to rest and lets every ball be pressed 500 ms after it lit, the pause of 100 ms
// between a completed sequence and the next round, and the blink of the two-player result.
// It tells what to show through the ball rack and its signals, and never waits on a sound.
class MemoryGame : public QObject {
    Q_OBJECT
public:
    static constexpr int kPlaybackStepMs = 1000;
    static constexpr int kReleaseMs = 500;
    static constexpr int kNextRoundMs = 100;
    static constexpr int kResultBlinkMs = 1000;
    static constexpr qint16 kPointsPerPress = 10;
    // The highest score: a right press that would pass it ends the game with the score reached.
    static constexpr qint16 kScoreLimit = 32767;
    // The longest sequence: repeating it whole ends the game instead of growing it.
    static constexpr int kLongestSequence = 255;

    MemoryGame(Clock& clock, RandomSource& random, BallRack& balls, HighScoreList& highScores);
    ~MemoryGame() override;

    Phase phase() const { return phase_; }
    // A sequence is playing, a player is repeating it, or the next round is about to begin.
    bool underWay() const
    {
        return phase_ == Phase::Playback || phase_ == Phase::Input || phase_ == Phase::BetweenRounds;
    }
    // The current game's sequence, or the last game's once it has ended; empty before the first game.
    const std::vector<Ball>& sequence() const { return sequence_; }
    int playerCount() const { return playerCount_; }
    int currentPlayer() const { return currentPlayer_; }
    qint16 score(int player) const { return scores_[player - 1]; }
    // The element the playback sounds next, and the one the player must press next.
    int playbackIndex() const { return playbackIndex_; }
    int inputIndex() const { return inputIndex_; }
    // Whether a player has had a turn since the last game ended: the mode button then abandons
    // the game. It outlives a new START, like the game it belonged to.
    bool playerTurnOpened() const { return playerTurnOpened_; }

    // START: a new game with one random ball, also in the middle of a game.
    void start();
    // The mode button: one player or two. Pressed after a player has had a turn, it abandons
    // the game first.
    void switchMode();
    // A press on a ball; one that does not take presses (disabled, or lit) does nothing.
    void press(Ball ball);
    // The name typed for the table; only while a name is being asked for.
    void enterName(const QString& typed);
    // Stops every timer of the game for good: the board is going away.
    void halt();

signals:
    void statusChanged(const QString& text);
    void scoreChanged(int player, qint16 score);
    void ballSounded(core::Ball ball);
    void playerCountChanged(int players);
    // The two-player result under the board: its text and whether it shows (it blinks).
    void resultChanged(const QString& text, bool shown);
    // The name box: shown, it takes the keyboard; hidden, it takes nothing.
    void namePromptChanged(bool shown);
    // The name entry is over: the high-score table is shown with the new rows.
    void highScoresShown();
    // A step of the game that changes what the menu offers.
    void menuChange(core::MenuEvent event);
    // From START to the game's end: sounds must start at once.
    void playingChanged(bool playing);

private:
    void addBall();
    void playbackStep();
    void openInput();
    void release();
    void beginNextRound();
    void gameOver();
    void setStatus(const QString& text) { emit statusChanged(text); }
    void setScore(int player, qint16 score);
    void setResult(const QString& text, bool shown);
    void soundBall(Ball ball);

    RandomSource& random_;
    BallRack& balls_;
    HighScoreList& highScores_;
    std::unique_ptr<Timer> playbackTimer_;
    std::unique_ptr<Timer> releaseTimer_;
    std::unique_ptr<Timer> nextRoundTimer_;
    std::unique_ptr<Timer> resultBlinkTimer_;

    Phase phase_ = Phase::Idle;
    std::vector<Ball> sequence_;
    int playbackIndex_ = 0;
    int inputIndex_ = 0;
    int playerCount_ = 1;
    // The mode the current or last game was started in: its end follows it, whatever the mode
    // button has chosen for the next game since.
    int playersInGame_ = 1;
    int currentPlayer_ = 1;
    std::array<qint16, 2> scores_{0, 0};
    bool playerTurnOpened_ = false;
    int namesAsked_ = 0;  // players asked for a name at this game's end
    QString resultText_;
    bool resultShown_ = true;
};

}  // namespace core

namespace core {

// The sequence as the reveal shows it: one digit a ball, "1332" for red, blue, blue, green;
// before any game has been started, a remark instead.
QString revealText(const std::vector<Ball>& sequence);

}  // namespace core
