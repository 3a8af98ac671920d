// The game on its own, for tests: a scripted random source, a table in memory, and a fixture that
// records what the game says.
#pragma once

#include "core/ballrack.h"
#include "core/clock.h"
#include "core/highscoretable.h"
#include "core/memorygame.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

// Readable Qt values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }
namespace core {
inline void PrintTo(Ball b, std::ostream* os) { *os << "ball " << numberOf(b); }
}  // namespace core

namespace testing_support {

// Plays back fixed values, then repeats the last one.
class ScriptedRandom final : public core::RandomSource {
public:
    explicit ScriptedRandom(std::vector<double> values = {}) : values_(std::move(values)) {}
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

// The rules on their own: the game on a ball rack, a virtual clock that starts at 0 and a table
// in memory; no window.
class GameTest : public ::testing::Test {
protected:
    GameTest();

    void advance(std::int64_t ms) { clock.advance(ms); }
    std::int64_t now() const { return clock.nowMs(); }
    QString status() const { return statuses.empty() ? QString() : statuses.back(); }

    // START with the balls the draws give, one per round.
    void startWith(const std::vector<int>& balls);
    // Advances until the current player may repeat the sequence; fails after a minute.
    void untilInput();
    // Presses the whole current sequence, right.
    void repeatSequence();
    // Plays rounds right until the sequence has `length` balls and the player may repeat it.
    void playUntilLength(int length);
    // A right and a wrong ball for the element the player must press next.
    core::Ball rightBall() const;
    core::Ball wrongBall() const;

    core::VirtualClock clock;
    ScriptedRandom random;
    core::BallRack balls;
    TableDouble table;
    core::MemoryGame game{clock, random, balls, table};

    // What the game said, in order.
    std::vector<QString> statuses;
    std::vector<core::Ball> sounded;
    std::vector<core::MenuEvent> menuEvents;
    core::MenuState menu;
    bool promptShown = false;
    int highScoresShownCount = 0;
    bool playing = false;
};

}  // namespace testing_support
