// The end of a game: the two-player result, the name prompts and the entries into the table.
#include "core/texts.h"
#include "tests/game_fixture.h"

namespace {

using core::HighScoreRow;
using core::HighScoreTable;
using core::MenuState;
using core::Phase;
using testing_support::GameTest;
using testing_support::tableOf;
using enum core::Ball;
namespace texts = core::texts;

using GameEnd = GameTest;

TEST_F(GameEnd, OnePlayerBelowTheTableIsToldSoAndNothingIsEntered)
{
    for (const char* presses : {"w", "rw"}) {  // 0 and 10 points; the table's lowest is 20
        SCOPED_TRACE(presses);
        play(1, presses);
        EXPECT_EQ(status(), texts::kMissed);
        EXPECT_EQ(game.phase(), Phase::Idle);
        EXPECT_FALSE(promptShown);
        EXPECT_EQ(highScoresShownCount, 0);
        EXPECT_EQ(menu, MenuState{}) << "every item back, the animation running";
        EXPECT_TRUE(attract.running());
        EXPECT_EQ(balls.enabledCount(), 0);
        EXPECT_FALSE(playing);
        advance(3000);
        EXPECT_TRUE(resultText.isEmpty()) << "no result in one-player mode";
        EXPECT_TRUE(resultShown);
        game.enterName(QStringLiteral("Nobody"));  // no name is asked for
        EXPECT_EQ(status(), texts::kMissed);
    }
    EXPECT_TRUE(table.entered.empty());
}

TEST_F(GameEnd, OnePlayerOnTheTableIsAskedAndTheNameGoesInOnEnter)
{
    play(1, "rrw");  // 20 points: equal to the lowest row, so on the table
    EXPECT_EQ(status(), texts::kPlayer1EnterName);
    EXPECT_TRUE(promptShown);
    EXPECT_EQ(game.phase(), Phase::NameEntry);
    EXPECT_FALSE(game.underWay());
    EXPECT_EQ(menu, MenuState{}) << "HI-SCORE and the about item back, START never taken";
    EXPECT_TRUE(attract.running()) << "the animation runs while the name is typed";
    EXPECT_EQ(balls.enabledCount(), 0);
    EXPECT_TRUE(balls.allAtRest());
    EXPECT_EQ(highScoresShownCount, 0);
    EXPECT_TRUE(table.entered.empty()) << "nothing is entered before Enter";

    game.enterName(texts::kNamePrompt);  // Enter on the box as it first shows
    EXPECT_FALSE(promptShown);
    EXPECT_EQ(highScoresShownCount, 1);
    EXPECT_EQ(status(), texts::kWaitingAfterEntry);
    EXPECT_EQ(resultText, QString());
    EXPECT_TRUE(resultShown);
    EXPECT_EQ(game.phase(), Phase::Idle);
    EXPECT_EQ(menu, MenuState{});
    // The new score goes above the old 20, which leaves the table.
    HighScoreTable expected = core::defaultTable();
    expected[9] = {texts::kNamePrompt, 20};
    EXPECT_EQ(table.rows, expected);

    game.enterName(QStringLiteral("again"));  // the prompt is over
    EXPECT_EQ(table.entered.size(), 1u);
    EXPECT_EQ(highScoresShownCount, 1);
}

TEST_F(GameEnd, TheOnePlayerEntryShowsTheResultLineAgainEmpty)
{
    play(1, "rrw");
    ASSERT_TRUE(promptShown);
    game.switchMode();  // the mode button hides the result line
    game.switchMode();
    ASSERT_FALSE(resultShown);
    ASSERT_EQ(game.playerCount(), 1);
    game.enterName(QStringLiteral("Ann"));
    EXPECT_EQ(resultText, QString());
    EXPECT_TRUE(resultShown);
    EXPECT_EQ(highScoresShownCount, 1);
}

// The mode button during a name prompt changes the next game; the ended one finishes in its own
// mode: its prompts, its result line and the table shown at its end.
TEST_F(GameEnd, TheModeButtonDuringAPromptChangesOnlyTheNextGame)
{
    // One player, 20 points, asked for a name; the mode button is pressed, then Enter.
    play(1, "rrw");
    ASSERT_TRUE(promptShown);
    game.switchMode();
    ASSERT_EQ(game.playerCount(), 2);
    game.enterName(QStringLiteral("Ann"));
    EXPECT_FALSE(promptShown);
    EXPECT_EQ(highScoresShownCount, 1) << "the one-player end shows the table";
    EXPECT_EQ(status(), texts::kWaitingAfterEntry);
    EXPECT_EQ(resultText, QString()) << "no two-player result for a one-player game";
    EXPECT_EQ(game.phase(), Phase::Idle);
    EXPECT_EQ(table.entered.size(), 1u);
    advance(3000);
    EXPECT_EQ(resultText, QString());

    // The next game is a two-player one: player 2 misses the second round, player 1 wins.
    play(2, "rw");
    EXPECT_EQ(resultText, texts::kPlayer1Wins);
}

// Two players both on the table: the mode button after the first name leaves the second prompt.
TEST_F(GameEnd, TheModeButtonBetweenTwoPromptsStillAsksTheSecondPlayer)
{
    play(2,
         "r"
         "rr"
         "rrr"
         "rw");  // player 1 40, player 2 30; player 2 missed
    ASSERT_EQ(status(), texts::kPlayer2EnterName);
    game.enterName(QStringLiteral("Bea"));
    ASSERT_EQ(status(), texts::kPlayer1EnterName);
    game.switchMode();
    ASSERT_EQ(game.playerCount(), 1);
    EXPECT_TRUE(promptShown);
    EXPECT_EQ(game.phase(), Phase::NameEntry);
    game.enterName(QStringLiteral("Al"));
    EXPECT_EQ(table.entered.size(), 2u);
    EXPECT_EQ(highScoresShownCount, 1);
    EXPECT_EQ(status(), texts::kWaitingAfterEntry);
}

TEST_F(GameEnd, TypedNamesAreEnteredAsTyped)
{
    struct Case {
        QString typed;
        QString entered;
    };
    const std::vector<Case> cases{
        {"", ""},
        {"Zoe, \"Ace\" Muller", "Zoe, 'Ace' Muller"},  // the score file cannot hold a double quote
        {QString::fromUtf8("Jos\u00e9"), QString::fromUtf8("Jos\u00e9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        play(1, "rrw");
        ASSERT_TRUE(promptShown);
        game.enterName(c.typed);
        EXPECT_EQ(table.entered.back(), (HighScoreRow{c.entered, 20}));
        // Each new 20 goes above the earlier ones, at rank 10.
        EXPECT_EQ(table.rows[9], (HighScoreRow{c.entered, 20}));
    }
}

TEST_F(GameEnd, HighScoresOpenedDuringThePromptShowTheEntryAndKeepStartFrozen)
{
    play(1, "rrrw");  // 30 points: between 40 and 20, rank 10
    ASSERT_TRUE(promptShown);
    ASSERT_TRUE(menu.highScores) << "HI-SCORE is usable during the prompt";
    apply(core::MenuEvent::ScoresOpenedFromMenu);
    game.enterName(QStringLiteral("Ida"));
    EXPECT_EQ(table.rows[9], (HighScoreRow{QStringLiteral("Ida"), 30}));
    EXPECT_EQ(table.rows[8].score, 40);
    EXPECT_EQ(highScoresShownCount, 1);
    EXPECT_TRUE(menu.about && menu.highScores && menu.attract);
    EXPECT_FALSE(menu.start) << "HI-SCORE froze START, and nothing here releases it";
}

TEST_F(GameEnd, TwoPlayersBothOnTheTableAreAskedInTurnAndTheTableIsShown)
{
    play(2,
         "r"
         "rr"
         "rrr"
         "rw");  // player 1 40, player 2 30; player 2 missed
    ASSERT_EQ(game.score(1), 40);
    ASSERT_EQ(game.score(2), 30);
    EXPECT_EQ(resultText, texts::kPlayer1Wins);

    // The prompts follow the player numbers: player 2 first, since player 2 missed.
    EXPECT_EQ(status(), texts::kPlayer2EnterName);
    EXPECT_EQ(game.currentPlayer(), 2);
    game.enterName(QStringLiteral("Bea"));
    EXPECT_EQ(table.rows[9], (HighScoreRow{QStringLiteral("Bea"), 30}));
    EXPECT_EQ(status(), texts::kPlayer1EnterName);
    EXPECT_EQ(game.currentPlayer(), 1);
    EXPECT_TRUE(promptShown);
    EXPECT_EQ(game.phase(), Phase::NameEntry);
    EXPECT_EQ(highScoresShownCount, 0);

    game.enterName(QStringLiteral("Al"));
    EXPECT_FALSE(promptShown);
    EXPECT_EQ(highScoresShownCount, 1);
    EXPECT_EQ(status(), texts::kWaitingAfterEntry);
    EXPECT_EQ(game.phase(), Phase::Idle);
    // 40 goes above the old 40; Bea's 30 is pushed off by it.
    EXPECT_EQ(table.rows[8], (HighScoreRow{QStringLiteral("Al"), 40}));
    EXPECT_EQ(table.rows[9], core::defaultTable()[8]);
    EXPECT_EQ(menu, MenuState{});

    const bool shown = resultShown;
    advance(1000);
    EXPECT_EQ(resultText, texts::kPlayer1Wins) << "the result stays";
    EXPECT_NE(resultShown, shown) << "and still blinks";
}

// The two-player flows where the second player is not asked, or is asked and the game ends
// without the table shown.
struct MissedFlow {
    const char* name;
    HighScoreTable start;
    const char* presses;
    QString winner;
    std::vector<QString> prompts;  // in order, each answered with "X"
    HighScoreTable after;
    friend void PrintTo(const MissedFlow& c, std::ostream* os) { *os << c.name; }
};

class TwoPlayerGameEnd : public GameTest, public ::testing::WithParamInterface<MissedFlow> { };

TEST_P(TwoPlayerGameEnd, EndsWithTheMissedMessage)
{
    const MissedFlow& c = GetParam();
    table.rows = c.start;
    play(2, c.presses);
    EXPECT_EQ(resultText, c.winner);
    for (const QString& prompt : c.prompts) {
        ASSERT_TRUE(promptShown);
        EXPECT_EQ(status(), prompt);
        game.enterName(QStringLiteral("X"));
    }
    EXPECT_FALSE(promptShown);
    EXPECT_EQ(status(), texts::kMissed);
    EXPECT_EQ(highScoresShownCount, 0) << "the table is not shown";
    EXPECT_EQ(table.entered.size(), c.prompts.size());
    EXPECT_EQ(table.rows, c.after);
    EXPECT_EQ(menu, MenuState{});
    EXPECT_EQ(game.phase(), Phase::Idle);
    const bool shown = resultShown;
    advance(1000);
    EXPECT_NE(resultShown, shown) << "the result blinks";
}

HighScoreTable min30()
{
    return tableOf({{"a", 200},
                    {"b", 180},
                    {"c", 160},
                    {"d", 140},
                    {"e", 120},
                    {"f", 100},
                    {"g", 80},
                    {"h", 60},
                    {"i", 40},
                    {"j", 30}});
}
HighScoreTable min30After()
{
    HighScoreTable t = min30();
    t[9] = {"X", 30};
    return t;
}
HighScoreTable pushOff()
{
    return tableOf({{"a", 200},
                    {"b", 180},
                    {"c", 160},
                    {"d", 140},
                    {"e", 120},
                    {"f", 100},
                    {"g", 90},
                    {"h", 80},
                    {"i", 45},
                    {"j", 40}});
}
HighScoreTable pushOffAfter()
{
    HighScoreTable t = pushOff();
    t[8] = {"X", 50};
    t[9] = {"i", 45};
    return t;
}

INSTANTIATE_TEST_SUITE_P(Flows, TwoPlayerGameEnd,
                         ::testing::Values(
                             // Player 1 missed with 10, below; player 2's 20 would reach the table but is not asked.
                             MissedFlow{"missed_below",
                                        core::defaultTable(),
                                        "r"
                                        "rr"
                                        "w",
                                        texts::kPlayer2Wins,
                                        {},
                                        core::defaultTable()},
                             MissedFlow{"a_deuce_both_below",
                                        core::defaultTable(),
                                        "r"
                                        "rw",
                                        texts::kDraw,
                                        {},
                                        core::defaultTable()},
                             // Player 1 missed with 30, on the table; then player 2's 20 is below it.
                             MissedFlow{"missed_on_the_other_below",
                                        min30(),
                                        "r"
                                        "rr"
                                        "rrw",
                                        texts::kPlayer1Wins,
                                        {texts::kPlayer1EnterName},
                                        min30After()},
                             // Player 2's 50 pushes the 40 of the old rank 10 off, and player 1 had exactly 40.
                             MissedFlow{"the_entry_pushes_the_other_off",
                                        pushOff(),
                                        "r"
                                        "rr"
                                        "rrr"
                                        "rrrw",
                                        texts::kPlayer2Wins,
                                        {texts::kPlayer2EnterName},
                                        pushOffAfter()}),
                         [](const ::testing::TestParamInfo<MissedFlow>& flow) { return std::string(flow.param.name); });

TEST_F(GameEnd, EachGameEndAsksItsPlayersAfresh)
{
    // A two-player end that asked one player and left the other below the table...
    table.rows = min30();
    play(2,
         "r"
         "rr"
         "rrw");
    game.enterName(QStringLiteral("X"));
    ASSERT_EQ(status(), texts::kMissed);
    // ...does not count against the next game's end: its one player is asked too.
    play(1, "rrrw");  // 30, equal to the lowest row
    EXPECT_EQ(status(), texts::kPlayer1EnterName);
    EXPECT_TRUE(promptShown);
    EXPECT_EQ(highScoresShownCount, 0);
}

TEST_F(GameEnd, TheResultBlinksOneSecondShownOneHiddenUntilStartOrTheModeButton)
{
    play(2,
         "r"
         "w");  // 10 to 0
    ASSERT_EQ(resultText, texts::kPlayer1Wins);
    for (int period = 0; period < 3; ++period) {
        EXPECT_TRUE(resultShown);
        advance(999);
        EXPECT_TRUE(resultShown);
        advance(1);
        EXPECT_FALSE(resultShown);
        advance(999);
        EXPECT_FALSE(resultShown);
        advance(1);
    }
    advance(1000);  // hidden now: START shows it again, empty, and it stays
    ASSERT_FALSE(resultShown);
    startWith({1});
    EXPECT_EQ(resultText, QString());
    EXPECT_TRUE(resultShown);
    advance(3000);
    EXPECT_TRUE(resultShown);

    untilInput();
    game.press(Green);  // 0 to 0
    EXPECT_EQ(resultText, texts::kDraw);
    EXPECT_TRUE(resultShown);
    game.switchMode();  // stops it, hidden
    EXPECT_FALSE(resultShown);
    advance(5000);
    EXPECT_FALSE(resultShown);
}

TEST_F(GameEnd, AStaleReleaseDoesNotWakeTheBallsOfAnEndedGame)
{
    play(1,
         "r"
         "rr");
    advance(2200);  // round three: its second ball has just sounded and its release is pending
    ASSERT_EQ(game.phase(), Phase::Playback);
    ASSERT_TRUE(balls.bright(Red));
    ASSERT_TRUE(balls.takesPress(Green));
    game.press(Green);  // wrong, during the playback
    ASSERT_EQ(status(), texts::kPlayer1EnterName) << "30 points: the game has ended";
    advance(1000);
    EXPECT_EQ(balls.enabledCount(), 0);
    EXPECT_EQ(game.phase(), Phase::NameEntry);
}

TEST_F(GameEnd, TheSoundIsHeldForTheGameFromStartToEveryKindOfEnd)
{
    struct Case {
        const char* name;
        const char* presses;
        bool abandon;  // the mode button in the player's turn instead of a last press
    };
    for (const Case c : {Case{"missed", "w", false}, Case{"name asked", "rrw", false}, Case{"abandoned", "r", true}}) {
        SCOPED_TRACE(c.name);
        startWith({1});
        EXPECT_TRUE(playing) << "held from START, a second before the first ball sounds";
        for (const char* k = c.presses; *k; ++k) {
            untilInput();
            EXPECT_TRUE(playing) << "let go while the player thinks";
            game.press(*k == 'r' ? Red : Green);
        }
        if (c.abandon) {
            untilInput();
            game.switchMode();
        }
        EXPECT_FALSE(playing) << "still held after the game";
        if (promptShown)
            game.enterName(QString());
        EXPECT_FALSE(playing);
    }
}

}  // namespace
