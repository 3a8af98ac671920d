// The game on its own, for tests: a scripted random source, a table in memory, and a fixture that
// records what the game says.
#pragma once

#include "core/attract.h"
#include "core/ballrack.h"
#include "core/clock.h"
#include "core/highscoretable.h"
#include "core/memorygame.h"
#include "core/menustate.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

// Readable Qt values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
namespace core {
inline void PrintTo(Ball b, std::ostream* os) { *os << "ball " << numberOf(b); }
inline void PrintTo(const MenuState& s, std::ostream* os)
{
    *os << "{START " << s.start << ", HI-SCORE " << s.highScores << ", about " << s.about << ", attract " << s.attract
        << '}';
}
inline void PrintTo(const HighScoreRow& r, std::ostream* os) { *os << '"' << r.name.toStdString() << "\" " << r.score; }
}  // namespace core

namespace testing_support {

// Plays back fixed values, then repeats the last one.
class ScriptedRandom final : public core::RandomSource {
public:
    explicit ScriptedRandom(std::vector<double> values = {}) : values_(std::move(values)) { }
    void push(double v) { values_.push_back(v); }
    // The value that draws ball n (1 to 4).
    static double forBall(int n) { return (n - 1) / 4.0 + 0.125; }
    void pushBalls(const std::vector<int>& balls)
    {
        for (int b : balls)
            push(forBall(b));
    }
    void reseed() override { ++reseeds_; }
    double next() override;
    int reseeds() const { return reseeds_; }

private:
    std::vector<double> values_;
    std::size_t at_ = 0;
    int reseeds_ = 0;
};

// A high-score table in memory, for the game on its own.
class TableDouble final : public core::HighScoreList {
public:
    qint16 lowestScore() override { return core::lowestScore(rows); }
    void enter(const QString& name, qint16 score) override;
    core::HighScoreTable rows = core::defaultTable();
    std::vector<core::HighScoreRow> entered;
};

// A table whose rows are (name, score) from rank 1 down.
core::HighScoreTable tableOf(const std::vector<std::pair<const char*, int>>& rows);

// A ball the game sounded, and when.
struct Sounded {
    core::Ball ball;
    std::int64_t at;
    friend bool operator==(const Sounded&, const Sounded&) = default;
    friend void PrintTo(const Sounded& s, std::ostream* os)
    {
        *os << "ball " << core::numberOf(s.ball) << " at " << s.at;
    }
};

// The rules on their own: the game and the attract animation on one ball rack, a virtual clock
// that starts at 0 and a table in memory; no window. The menu follows the game's changes and the
// attract animation runs as the menu says, as on the board, from the start.
class GameTest : public ::testing::Test {
protected:
    GameTest();

    void advance(std::int64_t ms) { clock.advance(ms); }
    std::int64_t now() const { return clock.nowMs(); }
    QString status() const { return statuses.empty() ? QString() : statuses.back(); }

    // START, with draws that give these balls from now on, one per round; the last one repeats.
    void startWith(const std::vector<int>& balls);
    // Advances until the player may press any ball: the input phase is open and every ball is
    // at rest and enabled. Fails when the playback should long be over.
    void untilInput();
    // Presses the whole current sequence right, each press followed by its release (500 ms).
    void repeatSequence();
    // Plays rounds right until the sequence has `length` balls and the player may repeat it.
    void playUntilLength(int length);
    // A game on red balls in one- or two-player mode: 'r' presses red (right: 10 points for whoever's
    // round it is), 'w' presses green (wrong: the game ends). Each press waits for untilInput().
    void play(int players, std::string_view presses);
    // A change the board makes on its own (a panel opened or closed), applied as the board applies it.
    void apply(core::MenuEvent event);
    // A right and a wrong ball for the element the player must press next.
    core::Ball rightBall() const;
    core::Ball wrongBall() const;

    core::VirtualClock clock;
    ScriptedRandom random;
    core::BallRack balls;
    TableDouble table;
    core::MemoryGame game{clock, random, balls, table};
    core::AttractAnimation attract{clock, balls};

    // What the game said, in order, or last.
    std::vector<QString> statuses;
    std::vector<Sounded> sounded;
    std::vector<core::MenuEvent> menuEvents;
    core::MenuState menu;
    std::array<qint16, 2> shownScores{0, 0};
    int shownPlayers = 1;
    QString resultText;
    bool resultShown = true;
    bool promptShown = false;
    int highScoresShownCount = 0;
    bool playing = false;
};

}  // namespace testing_support
