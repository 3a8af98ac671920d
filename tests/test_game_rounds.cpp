// The rounds of a game: the playback's timeline, the presses, the next round, the two players'
// turns, the mode button, a new START and the game's limits.
#include "core/texts.h"
#include "tests/game_fixture.h"

namespace {

using core::Phase;
using testing_support::GameTest;
using testing_support::Sounded;
using enum core::Ball;
namespace texts = core::texts;

using GameRounds = GameTest;

TEST_F(GameRounds, FirstRoundTimeline)
{
    advance(700);  // the attract animation has lit a ball; START must put every ball to rest
    ASSERT_FALSE(balls.allAtRest());
    startWith({3});
    const std::int64_t t0 = now();
    EXPECT_EQ(status(), texts::kThrowing);
    EXPECT_TRUE(balls.allAtRest());
    EXPECT_EQ(balls.enabledCount(), 0);
    EXPECT_EQ(game.sequence(), std::vector<core::Ball>{Blue});
    EXPECT_EQ(random.reseeds(), 1) << "the generator is reseeded before the draw";
    EXPECT_EQ(game.phase(), Phase::Playback);

    advance(999);
    EXPECT_TRUE(balls.allAtRest());
    EXPECT_TRUE(sounded.empty());
    advance(1);  // 1000 ms: the ball turns bright, sounds, and the player's turn opens
    EXPECT_TRUE(balls.bright(Blue));
    EXPECT_EQ(sounded, (std::vector<Sounded>{{Blue, t0 + 1000}}));
    EXPECT_EQ(status(), texts::kPlayer1Turn);
    EXPECT_EQ(game.phase(), Phase::Input);
    EXPECT_TRUE(game.playerTurnOpened());
    EXPECT_EQ(balls.enabledCount(), 4);
    for (core::Ball b : {Red, Green, Yellow})
        EXPECT_TRUE(balls.takesPress(b)) << "the other three can be pressed at once";

    advance(499);
    EXPECT_TRUE(balls.bright(Blue));
    EXPECT_FALSE(balls.takesPress(Blue)) << "a lit ball takes no press";
    advance(1);  // 1500 ms: the release
    EXPECT_TRUE(balls.allAtRest());
    EXPECT_EQ(balls.enabledCount(), 4);

    advance(5000);
    EXPECT_EQ(sounded.size(), 1u) << "the playback stops at the player's turn";
    EXPECT_EQ(status(), texts::kPlayer1Turn);
}

TEST_F(GameRounds, SequenceOfNElementsSoundsOneASecondAndTheNthOpensThePlayersTurn)
{
    startWith({1, 2, 4, 4});
    untilInput();
    for (int round = 1; round < 4; ++round) {
        repeatSequence();
        untilInput();
    }
    ASSERT_EQ(game.sequence(), (std::vector<core::Ball>{Red, Green, Yellow, Yellow}));
    EXPECT_EQ(random.reseeds(), 4) << "one reseed before each draw";

    // Round four repeated: the fifth round plays its five balls one a second from 1100 ms after
    // the completing press, and the fifth opens the player's turn.
    repeatSequence();
    const std::int64_t completed = now() - core::MemoryGame::kReleaseMs;
    sounded.clear();
    clock.advanceTo(completed + 5099);
    EXPECT_EQ(game.phase(), Phase::Playback);
    advance(1);
    const std::vector<core::Ball> expected{Red, Green, Yellow, Yellow, Yellow};
    ASSERT_EQ(sounded.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(sounded[i], (Sounded{expected[i], completed + 1100 + 1000 * std::int64_t(i)})) << i;
    EXPECT_EQ(game.sequence(), expected) << "the earlier elements stay";
    EXPECT_EQ(status(), texts::kPlayer1Turn);
    EXPECT_EQ(game.phase(), Phase::Input);
}

TEST_F(GameRounds, RightPressScoresAndHoldsTheOtherBallsFor500ms)
{
    startWith({2, 1});
    untilInput();
    game.press(Green);  // completes round one
    EXPECT_EQ(game.score(1), 10);
    EXPECT_EQ(shownScores, (std::array<qint16, 2>{10, 0}));
    EXPECT_EQ(sounded.back(), (Sounded{Green, now()}));
    EXPECT_TRUE(balls.bright(Green));
    EXPECT_EQ(balls.enabledCount(), 1) << "the other three are disabled";
    EXPECT_EQ(game.phase(), Phase::BetweenRounds);

    advance(99);
    EXPECT_EQ(game.sequence().size(), 1u);
    advance(1);  // 100 ms after the completing press: the next round
    EXPECT_EQ(status(), texts::kThrowing);
    EXPECT_EQ(game.sequence(), (std::vector<core::Ball>{Green, Red}));
    EXPECT_EQ(balls.enabledCount(), 0);
    EXPECT_EQ(game.phase(), Phase::Playback);
    advance(399);
    EXPECT_TRUE(balls.bright(Green));
    advance(1);  // 500 ms after the press: the release
    EXPECT_TRUE(balls.allAtRest());
    EXPECT_EQ(balls.enabledCount(), 4);
    const std::int64_t pressedAt = now() - 500;
    advance(600);  // 1100 ms after the press the first element sounds
    EXPECT_EQ(sounded.back(), (Sounded{Green, pressedAt + 1100}));
    EXPECT_TRUE(balls.bright(Green));

    // A press that does not complete the sequence holds the balls as long and starts no round.
    untilInput();
    game.press(Green);
    EXPECT_EQ(shownScores, (std::array<qint16, 2>{20, 0}));
    advance(499);
    EXPECT_TRUE(balls.bright(Green));
    EXPECT_EQ(balls.enabledCount(), 1);
    advance(1);
    EXPECT_TRUE(balls.allAtRest());
    EXPECT_EQ(balls.enabledCount(), 4);
    EXPECT_EQ(game.phase(), Phase::Input);
    EXPECT_EQ(game.inputIndex(), 1);
    EXPECT_EQ(game.sequence().size(), 2u);
}

TEST_F(GameRounds, PressesDuringPlaybackAreJudgedAndThePlayersTurnGoesOnFromThere)
{
    startWith({1, 3, 2});
    untilInput();
    game.press(Red);
    advance(600);  // the next round at +100, the release at +500
    ASSERT_EQ(game.sequence().size(), 2u);
    ASSERT_EQ(game.phase(), Phase::Playback);
    ASSERT_EQ(balls.enabledCount(), 4) << "from round two the balls are enabled during the playback";
    game.press(Red);  // right, during the playback
    EXPECT_EQ(game.inputIndex(), 1);
    EXPECT_EQ(game.score(1), 20);
    advance(2000);  // the playback ends; the player goes on from the second element
    EXPECT_EQ(status(), texts::kPlayer1Turn);
    EXPECT_EQ(game.inputIndex(), 1);
    game.press(Blue);
    EXPECT_EQ(game.score(1), 30);
    EXPECT_EQ(game.inputIndex(), 0);
    advance(100);
    EXPECT_EQ(game.sequence().size(), 3u);
}

TEST_F(GameRounds, ASequenceCompletedDuringThePlaybackStartsTheNextRoundFromItsFirstBall)
{
    startWith({1, 3, 2});
    untilInput();
    game.press(Red);  // completes round one
    const std::int64_t t = now();
    advance(600);
    game.press(Red);
    advance(500);  // round two's first ball sounds and the release frees the balls
    ASSERT_EQ(sounded.back(), (Sounded{Red, t + 1100}));
    ASSERT_EQ(game.phase(), Phase::Playback);
    game.press(Blue);  // completes round two while its playback still runs
    advance(100);
    ASSERT_EQ(game.sequence(), (std::vector<core::Ball>{Red, Blue, Green}));
    EXPECT_EQ(status(), texts::kThrowing);

    // The playback goes on at its own pace, from the first ball of the longer sequence.
    sounded.clear();
    advance(3000);
    EXPECT_EQ(sounded, (std::vector<Sounded>{{Red, t + 2100}, {Blue, t + 3100}, {Green, t + 4100}}));
    EXPECT_EQ(status(), texts::kPlayer1Turn);
    EXPECT_EQ(game.phase(), Phase::Input);
    EXPECT_EQ(game.score(1), 30);
}

TEST_F(GameRounds, WrongPressEndsTheGameWithoutPoints)
{
    startWith({4});
    untilInput();
    game.press(Red);
    EXPECT_EQ(game.score(1), 0);
    EXPECT_EQ(shownScores, (std::array<qint16, 2>{0, 0}));
    EXPECT_EQ(sounded.back(), (Sounded{Red, now()})) << "the wrong ball still sounds";
    EXPECT_FALSE(game.playerTurnOpened());
    EXPECT_FALSE(game.underWay());
    EXPECT_TRUE(attract.running()) << "the attract animation resumes at the game end";
    EXPECT_EQ(balls.enabledCount(), 0);

    const std::size_t soundedAtEnd = sounded.size();
    advance(5000);
    EXPECT_EQ(sounded.size(), soundedAtEnd) << "no playback after the end";
    EXPECT_EQ(game.sequence().size(), 1u) << "no next round";
    EXPECT_EQ(balls.enabledCount(), 0);
}

TEST_F(GameRounds, TwoPlayersTakeAlternateRoundsOnOneSequence)
{
    game.switchMode();
    ASSERT_EQ(game.playerCount(), 2);
    startWith({1, 2, 3});
    untilInput();
    EXPECT_EQ(status(), texts::kPlayer1Turn);
    repeatSequence();
    untilInput();
    EXPECT_EQ(status(), texts::kPlayer2Turn);
    EXPECT_EQ(game.currentPlayer(), 2);
    repeatSequence();
    EXPECT_EQ(shownScores, (std::array<qint16, 2>{10, 20})) << "player 2's presses score for player 2";
    untilInput();
    EXPECT_EQ(status(), texts::kPlayer1Turn);
    EXPECT_EQ(game.sequence(), (std::vector<core::Ball>{Red, Green, Blue})) << "one sequence for both";
}

TEST_F(GameRounds, ModeButtonWithoutAGameOnlySwitchesTheMode)
{
    game.switchMode();
    EXPECT_EQ(status(), texts::kTwoPlayerMode);
    EXPECT_EQ(shownPlayers, 2);
    game.switchMode();
    EXPECT_EQ(status(), texts::kOnePlayerMode);
    EXPECT_EQ(shownPlayers, 1);
    EXPECT_EQ(game.playerCount(), 1);
    EXPECT_TRUE(menuEvents.empty());
    EXPECT_TRUE(attract.running());
}

TEST_F(GameRounds, ModeButtonDuringTheFirstPlaybackSwitchesAndTheGameGoesOn)
{
    startWith({1, 2});
    advance(500);
    game.switchMode();
    EXPECT_EQ(game.playerCount(), 2);
    EXPECT_EQ(game.phase(), Phase::Playback);
    advance(500);
    EXPECT_EQ(status(), texts::kPlayer1Turn);
    untilInput();
    game.press(Red);
    untilInput();
    EXPECT_EQ(status(), texts::kPlayer2Turn) << "the turn passes from the next round on";
}

TEST_F(GameRounds, ModeButtonAfterAPlayersTurnAbandonsTheGameCleanly)
{
    struct Case {
        const char* name;
        bool completeTheSequence;  // else one right press of two, a release pending
    };
    for (const Case c : {Case{"in the player's turn", false}, Case{"before the next round", true}}) {
        SCOPED_TRACE(c.name);
        startWith({1, 2});
        untilInput();
        game.press(Red);
        untilInput();  // round two's turn
        ASSERT_TRUE(game.playerTurnOpened());
        game.press(Red);
        if (c.completeTheSequence) {
            advance(500);
            game.press(Green);  // the release and the next round pending
            ASSERT_EQ(game.phase(), Phase::BetweenRounds);
        }
        const int playersBefore = game.playerCount();
        game.switchMode();
        EXPECT_EQ(status(), playersBefore == 1 ? texts::kTwoPlayerMode : texts::kOnePlayerMode);
        EXPECT_NE(game.playerCount(), playersBefore);
        EXPECT_EQ(shownScores, (std::array<qint16, 2>{0, 0}));
        EXPECT_EQ(game.score(1), 0);
        EXPECT_EQ(game.phase(), Phase::Idle);
        EXPECT_FALSE(game.playerTurnOpened());
        EXPECT_EQ(menuEvents.back(), core::MenuEvent::GameAborted);
        EXPECT_TRUE(attract.running());
        EXPECT_TRUE(menu.about && menu.highScores);
        EXPECT_FALSE(playing);
        EXPECT_EQ(balls.enabledCount(), 0) << "nothing of the abandoned game can be pressed";

        const std::size_t soundedAtAbort = sounded.size();
        advance(5000);
        EXPECT_EQ(sounded.size(), soundedAtAbort) << "no playback";
        EXPECT_EQ(game.sequence().size(), 2u) << "no next round";
        EXPECT_EQ(balls.enabledCount(), 0) << "no release";
        EXPECT_EQ(game.phase(), Phase::Idle);
    }
}

TEST_F(GameRounds, StartDuringAGameBeginsANewOne)
{
    startWith({1, 4, 2});
    untilInput();
    game.press(Red);  // completes round one; the next round is 100 ms away
    game.start();  // draws the next ball of the script: yellow
    const std::int64_t t0 = now();
    EXPECT_EQ(game.sequence(), std::vector<core::Ball>{Yellow}) << "a pending next round does not add to the new game";
    EXPECT_EQ(shownScores, (std::array<qint16, 2>{0, 0}));
    EXPECT_EQ(game.currentPlayer(), 1);
    sounded.clear();
    advance(2000);
    EXPECT_EQ(sounded, (std::vector<Sounded>{{Yellow, t0 + 1000}})) << "the first ball sounds a second after START";
    EXPECT_EQ(game.sequence().size(), 1u);
}

TEST_F(GameRounds, APlayersTurnOutlivesANewStartSoTheModeButtonThenAbandonsIt)
{
    startWith({1});
    untilInput();  // a player's turn has opened
    startWith({2});
    sounded.clear();
    advance(500);  // the new game's first playback
    game.switchMode();
    EXPECT_EQ(game.phase(), Phase::Idle) << "abandoned, as the turn of the game before had opened";
    EXPECT_EQ(menuEvents.back(), core::MenuEvent::GameAborted);
    advance(2000);
    EXPECT_TRUE(sounded.empty());
}

TEST_F(GameRounds, OnlyAnEnabledBallAtRestTakesAPress)
{
    game.press(Green);  // before the first START every ball is disabled
    EXPECT_TRUE(sounded.empty());
    EXPECT_TRUE(statuses.empty());

    startWith({2});
    advance(1400);
    ASSERT_TRUE(balls.bright(Green));  // still lit from the playback: the press falls on the board
    game.press(Green);
    EXPECT_EQ(game.score(1), 0);
    EXPECT_TRUE(game.playerTurnOpened());
    EXPECT_EQ(sounded.size(), 1u);
    advance(100);
    game.press(Green);
    EXPECT_EQ(game.score(1), 10);
    EXPECT_EQ(sounded.size(), 2u) << "one press, one sound";
    game.press(Red);  // disabled while green is held: nothing, not a wrong press
    EXPECT_EQ(sounded.size(), 2u);
    EXPECT_EQ(game.phase(), Phase::BetweenRounds);
}

// Every right press scores 10, so one player's score after round r is 5 r (r + 1): the 37th
// right press of round 81 would pass the highest score. In two-player mode player 2 scores the
// even rounds and would pass it with the 85th right press of round 114. Both come long before
// the longest sequence.
TEST_F(GameRounds, AScoreThatWouldPassItsLimitEndsTheGameWithTheScoreReached)
{
    struct Case {
        int players;
        int round;
        int pressesBefore;  // right presses of that round that still score
        int player;
    };
    for (const Case c : {Case{1, 81, 36, 1}, Case{2, 114, 84, 2}}) {
        SCOPED_TRACE(c.players);
        if (game.playerCount() != c.players)
            game.switchMode();
        startWith({3});
        playUntilLength(c.round);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(game.currentPlayer(), c.player);
        for (int i = 0; i < c.pressesBefore; ++i) {
            game.press(Blue);
            advance(core::MemoryGame::kReleaseMs);
        }
        ASSERT_EQ(game.score(c.player), 32760);
        ASSERT_EQ(game.phase(), Phase::Input);
        const std::size_t soundedBefore = sounded.size();

        game.press(Blue);  // right, but 32770 would not fit
        EXPECT_EQ(game.score(c.player), 32760);
        EXPECT_EQ(shownScores[std::size_t(c.player - 1)], 32760);
        EXPECT_EQ(sounded.size(), soundedBefore + 1);
        EXPECT_FALSE(game.underWay());
        EXPECT_EQ(status(), c.player == 1 ? texts::kPlayer1EnterName : texts::kPlayer2EnterName);
        EXPECT_EQ(balls.enabledCount(), 0);
        EXPECT_LT(int(game.sequence().size()), core::MemoryGame::kLongestSequence);
        advance(3000);
        EXPECT_EQ(game.sequence().size(), std::size_t(c.round)) << "no next round";
        game.enterName(QStringLiteral("Max"));
        EXPECT_EQ(table.rows[0], (core::HighScoreRow{QStringLiteral("Max"), 32760}));
    }
}

TEST(BallDraw, MapsTheUnitIntervalOntoFourEqualParts)
{
    const std::vector<std::pair<double, core::Ball>> cases{
        {0.0, Red}, {0.2499, Red}, {0.25, Green}, {0.5, Blue}, {0.7499, Blue}, {0.75, Yellow}, {0.99999, Yellow}};
    for (auto [r, ball] : cases)
        EXPECT_EQ(core::ballForDraw(r), ball) << r;
}

}  // namespace
