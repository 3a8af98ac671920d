// The game fixture and its doubles.
#include "tests/game_fixture.h"

namespace testing_support {

// Once the scripted values run out, the index is clamped to the last one, so that value repeats
// for good while at_ keeps counting. For values {0.125, 0.375} the draws are 0.125, 0.375, 0.375,
// and so on. With no values at all, every draw is 0.0.
double ScriptedRandom::next()
{
    if (values_.empty())
        return 0.0;
    const double v = values_[std::min(at_, values_.size() - 1)];
    ++at_;
    return v;
}

// Every call is recorded in `entered`, even a score too low for a place; rows change only when
// insertPosition finds one.
void TableDouble::enter(const QString& name, qint16 score)
{
    entered.push_back({name, score});
    if (const std::optional<int> at = core::insertPosition(rows, score))
        rows = core::insertRow(rows, *at, {name, score});
}

// Starts from a default-constructed table. Ranks not listed keep that table's rows, and pairs
// beyond the table's size are dropped.
core::HighScoreTable tableOf(const std::vector<std::pair<const char*, int>>& rows)
{
    core::HighScoreTable t;
    for (std::size_t i = 0; i < rows.size() && i < t.size(); ++i)
        t[i] = {QString::fromUtf8(rows[i].first), qint16(rows[i].second)};
    return t;
}

GameTest::GameTest()
{
    using core::MemoryGame;
    // Each connection copies what the game emits into the recording fields below.
    QObject::connect(&game, &MemoryGame::statusChanged, [this](const QString& s) { statuses.push_back(s); });
    QObject::connect(&game, &MemoryGame::ballSounded, [this](core::Ball b) { sounded.push_back({b, now()}); });
    QObject::connect(&game, &MemoryGame::menuChange, [this](core::MenuEvent e) {
        menuEvents.push_back(e);
        // The menu event is also passed on, so the menu state and the attract animation follow the
        // game as the board's would.
        apply(e);
    });
    QObject::connect(&game, &MemoryGame::scoreChanged,
                     [this](int player, qint16 score) { shownScores[std::size_t(player - 1)] = score; });
    QObject::connect(&game, &MemoryGame::playerCountChanged, [this](int players) { shownPlayers = players; });
    QObject::connect(&game, &MemoryGame::resultChanged, [this](const QString& text, bool shown) {
        resultText = text;
        resultShown = shown;
    });
    QObject::connect(&game, &MemoryGame::namePromptChanged, [this](bool shown) { promptShown = shown; });
    QObject::connect(&game, &MemoryGame::highScoresShown, [this] { ++highScoresShownCount; });
    QObject::connect(&game, &MemoryGame::playingChanged, [this](bool on) { playing = on; });
    attract.setRunning(menu.attract);
}

void GameTest::apply(core::MenuEvent event)
{
    // The new menu state is computed from the old one, the event and whether a game is under way.
    // The animation is then set from that new state, so the two steps must stay in this order.
    menu = core::after(menu, event, game.underWay());
    attract.setRunning(menu.attract);
}

void GameTest::startWith(const std::vector<int>& draws)
{
    // The random source is a fresh one, so any earlier pushes and reseed count are dropped.
    random = ScriptedRandom();
    random.pushBalls(draws);
    game.start();
}

void GameTest::untilInput()
{
    auto ready = [this] {
        return game.phase() == core::Phase::Input && balls.allAtRest() && balls.enabledCount() == core::kBallCount;
    };
    // A playback takes a second a ball; a pending round adds one more.
    const int limit = 10 * (int(game.sequence().size()) + 3);
    for (int i = 0; i < limit && !ready(); ++i)
        advance(100);
    // A failed ASSERT only returns from this helper, so callers that loop must check
    // HasFatalFailure.
    ASSERT_TRUE(ready()) << "the player's turn never opened";
}

void GameTest::repeatSequence()
{
    // Works on a copy, so the loop walks the sequence as it stood, whatever the presses do to the
    // game's.
    const std::vector<core::Ball> sequence = game.sequence();
    for (core::Ball b : sequence) {
        game.press(b);
        advance(core::MemoryGame::kReleaseMs);
    }
}

void GameTest::playUntilLength(int length)
{
    untilInput();
    // HasFatalFailure stops the loop once untilInput has failed. Without it, the loop would go on
    // pressing a turn that never opened.
    while (int(game.sequence().size()) < length && !HasFatalFailure()) {
        repeatSequence();
        untilInput();
    }
}

void GameTest::play(int players, std::string_view presses)
{
    if (game.playerCount() != players)
        game.switchMode();
    ASSERT_EQ(game.playerCount(), players);
    // Every draw is ball 1, because the last value repeats, so 'r' is always the right ball.
    startWith({1});
    for (char c : presses) {
        untilInput();
        game.press(c == 'r' ? core::Ball::Red : core::Ball::Green);
    }
}

core::Ball GameTest::rightBall() const { return game.sequence()[std::size_t(game.inputIndex())]; }

// Picks the ball after the right one, wrapping around: index 3 goes to index 0.
core::Ball GameTest::wrongBall() const { return core::ballAt((core::indexOf(rightBall()) + 1) % core::kBallCount); }

}  // namespace testing_support
