// The game fixture and its doubles.
#include "tests/game_fixture.h"

namespace testing_support {

double ScriptedRandom::next()
{
    if (values_.empty())
        return 0.0;
    const double v = values_[std::min(at_, values_.size() - 1)];
    ++at_;
    return v;
}

void TableDouble::enter(const QString& name, qint16 score)
{
    entered.push_back({name, score});
    if (const std::optional<int> at = core::insertPosition(rows, score))
        rows = core::insertRow(rows, *at, {name, score});
}

GameTest::GameTest()
{
    using core::MemoryGame;
    QObject::connect(&game, &MemoryGame::statusChanged, [this](const QString& s) { statuses.push_back(s); });
    QObject::connect(&game, &MemoryGame::ballSounded, [this](core::Ball b) { sounded.push_back(b); });
    QObject::connect(&game, &MemoryGame::menuChange, [this](core::MenuEvent e) {
        menuEvents.push_back(e);
        menu = core::after(menu, e, game.underWay());
    });
    QObject::connect(&game, &MemoryGame::namePromptChanged, [this](bool shown) { promptShown = shown; });
    QObject::connect(&game, &MemoryGame::highScoresShown, [this] { ++highScoresShownCount; });
    QObject::connect(&game, &MemoryGame::playingChanged, [this](bool on) { playing = on; });
}

void GameTest::startWith(const std::vector<int>& draws)
{
    random.pushBalls(draws);
    game.start();
}

void GameTest::untilInput()
{
    for (int i = 0; i < 600 && game.phase() != core::Phase::Input; ++i)
        advance(100);
    ASSERT_EQ(game.phase(), core::Phase::Input);
}

void GameTest::repeatSequence()
{
    const std::vector<core::Ball> sequence = game.sequence();
    for (core::Ball b : sequence) {
        // Each press lights its ball for 500 ms and disables the others until then.
        advance(core::MemoryGame::kReleaseMs);
        game.press(b);
    }
}

void GameTest::playUntilLength(int length)
{
    untilInput();
    while (int(game.sequence().size()) < length) {
        repeatSequence();
        untilInput();
    }
}

core::Ball GameTest::rightBall() const { return game.sequence()[std::size_t(game.inputIndex())]; }

core::Ball GameTest::wrongBall() const { return core::ballAt((core::indexOf(rightBall()) + 1) % core::kBallCount); }

}  // namespace testing_support
