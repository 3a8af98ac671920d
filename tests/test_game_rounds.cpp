// The round cycle on the real board: timeline, presses, rounds, players, the mode button, limits.
#include "tests/fixture.h"

#include <QTest>

using testing_support::BoardTest;

namespace {

class RoundCycle : public BoardTest {
protected:
    // Plays the whole current sequence back correctly, from the input phase.
    void repeatSequence()
    {
        for (const QString& e : *game().seqtab) {
            pressBall(e.toInt());
            advance(500);  // the release: all balls at rest and enabled again
        }
    }
    // Starts a game whose draws are the given balls, and waits for the input phase of round 1
    // and the release of its ball (a bright ball is hidden and cannot be pressed).
    void startWith(const std::vector<int>& draws)
    {
        p.random.pushBalls(draws);
        startGame();
        advance(1500);
    }
    // Waits until the playback is over and every ball is at rest and enabled.
    void waitForInput()
    {
        for (int i = 0; i < 3000; ++i) {
            if (!board().Timer1->isEnabled() && !board().offbut->isEnabled() && !board().launch->isEnabled())
                return;
            advance(100);
        }
        FAIL() << "the input phase never opened";
    }
    QString soundFile(int n) const { return p.services.dataFile(QString::number(n) + ".dat"); }
};

TEST_F(RoundCycle, FirstRoundTimeline)
{
    p.random.pushBalls({3});
    advance(700);  // the attract animation is running; START must put every ball to rest
    startGame();
    const std::int64_t t0 = now();
    EXPECT_EQ(status(), "> Tessala throw ...");
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(enabledBalls(), 0);
    EXPECT_EQ(game().seqlen, 1);
    EXPECT_EQ(*game().seqtab, QStringList{"3"});
    EXPECT_EQ(p.random.reseeds(), 1) << "the generator is reseeded before the draw";

    advance(999);
    EXPECT_TRUE(allAtRest());
    advance(1);  // 1000 ms: the ball turns bright, sounds, and the input phase opens
    EXPECT_TRUE(bright(3));
    ASSERT_FALSE(p.sound.played.empty());
    EXPECT_EQ(p.sound.played.back().path, soundFile(3));
    EXPECT_EQ(p.sound.played.back().at, t0 + 1000);
    EXPECT_EQ(status(), "> Player 1 , Your turn ....");
    EXPECT_EQ(enabledBalls(), 4);
    EXPECT_TRUE(game().yourturn);

    advance(499);
    EXPECT_TRUE(bright(3));
    advance(1);  // 1500 ms: the release
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(enabledBalls(), 4);
    EXPECT_FALSE(board().Timer1->isEnabled());
}

TEST_F(RoundCycle, SequenceOfNElementsSoundsOneASecondAndTheNthOpensTheInputPhase)
{
    startWith({1, 2, 4, 4});
    for (int round = 1; round < 4; ++round) {
        repeatSequence();
        waitForInput();
    }
    ASSERT_EQ(game().seqlen, 4);
    EXPECT_EQ(*game().seqtab, (QStringList{"1", "2", "4", "4"}));
    // Replay round 4 from its start and time its elements.
    p.sound.played.clear();
    repeatSequence();
    p.sound.played.clear();
    const std::int64_t completed = now() - 500;
    advance(6000);
    ASSERT_EQ(p.sound.played.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(p.sound.played[i].at, completed + 1100 + 1000 * std::int64_t(i)) << i;
    EXPECT_EQ(status(), "> Player 1 , Your turn ....");
    EXPECT_FALSE(board().Timer1->isEnabled());
}

TEST_F(RoundCycle, CorrectPressScoresAndHoldsTheOthersFor500ms)
{
    startWith({2, 1});
    pressBall(2);
    EXPECT_EQ(board().scorelabel[0]->text(), "10");
    EXPECT_EQ(game().playscore[0], 10);
    EXPECT_TRUE(bright(2));
    EXPECT_EQ(enabledBalls(), 1);
    EXPECT_EQ(p.sound.played.back().path, soundFile(2));
    advance(100);  // the round is complete: next round
    EXPECT_EQ(status(), "> Tessala throw ...");
    EXPECT_EQ(game().seqlen, 2);
    EXPECT_EQ(game().seqtab->at(0), "2") << "earlier elements stay";
    EXPECT_EQ(enabledBalls(), 0);
    advance(400);  // 500 ms after the press: the release
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(enabledBalls(), 4);
    const std::int64_t pressAt = now() - 500;
    advance(600);  // 1100 ms after the press the first element sounds
    EXPECT_EQ(p.sound.played.back().at, pressAt + 1100);
    EXPECT_TRUE(bright(2));
}

TEST_F(RoundCycle, PressesDuringPlaybackAreJudgedAndTheInputPhaseContinues)
{
    startWith({1, 3, 2});
    pressBall(1);
    advance(600);  // next round at +100, release at +500
    ASSERT_EQ(game().seqlen, 2);
    ASSERT_EQ(enabledBalls(), 4) << "from round two the balls are enabled during playback";
    pressBall(1);  // right, during playback
    EXPECT_EQ(game().clickpos, 1);
    EXPECT_EQ(game().playscore[0], 20);
    advance(2000);  // playback ends; clickpos is kept; the last ball sounded is released
    EXPECT_EQ(status(), "> Player 1 , Your turn ....");
    EXPECT_EQ(game().clickpos, 1);
    pressBall(3);
    EXPECT_EQ(game().playscore[0], 30);
    EXPECT_EQ(game().clickpos, 0);
    advance(100);
    EXPECT_EQ(game().seqlen, 3);
}

TEST_F(RoundCycle, WrongPressEndsTheGameWithoutPoints)
{
    startWith({4});
    pressBall(1);
    EXPECT_EQ(game().playscore[0], 0);
    EXPECT_EQ(board().scorelabel[0]->text(), "0");
    EXPECT_EQ(p.sound.played.back().path, soundFile(1)) << "the wrong ball still sounds";
    EXPECT_FALSE(game().yourturn);
    EXPECT_FALSE(board().Timer1->isEnabled());
    EXPECT_FALSE(board().launch->isEnabled());
    EXPECT_TRUE(board().anim->isEnabled()) << "the attract animation resumes at the game end";
    EXPECT_EQ(enabledBalls(), 0);
}

TEST_F(RoundCycle, TwoPlayersTakeAlternateRoundsOnOneSequence)
{
    press(board().lit);  // two players
    ASSERT_EQ(game().nbplayers, 2);
    startWith({1, 2, 3});
    EXPECT_EQ(status(), "> Player 1 , Your turn ....");
    repeatSequence();
    waitForInput();
    EXPECT_EQ(status(), "> Player 2 , Your turn ....");
    repeatSequence();
    EXPECT_EQ(board().scorelabel[1]->text(), "20");
    EXPECT_EQ(board().scorelabel[0]->text(), "10");
    waitForInput();
    EXPECT_EQ(status(), "> Player 1 , Your turn ....");
    EXPECT_EQ(game().seqlen, 3);
}

TEST_F(RoundCycle, ModeButtonWithoutAGameOnlySwitchesTheMode)
{
    const QImage one = board().norm->picture().toImage();
    press(board().lit);
    EXPECT_EQ(status(), "> 2P Mode");
    EXPECT_EQ(board().norm->picture().toImage(), board().twonorm->picture().toImage());
    EXPECT_EQ(board().lit->picture().toImage(), board().twolit->picture().toImage());
    press(board().lit);
    EXPECT_EQ(status(), "> 1P Mode");
    EXPECT_EQ(board().norm->picture().toImage(), one);
    press(board().lit, Qt::RightButton);
    EXPECT_EQ(game().nbplayers, 1) << "only the left button presses the mode button";
}

TEST_F(RoundCycle, ModeButtonDuringTheFirstPlaybackSwitchesAndTheGameGoesOn)
{
    p.random.pushBalls({1, 2});
    startGame();
    advance(500);
    press(board().lit);
    EXPECT_EQ(game().nbplayers, 2);
    EXPECT_TRUE(board().Timer1->isEnabled());
    advance(500);
    EXPECT_EQ(status(), "> Player 1 , Your turn ....");
    advance(500);
    pressBall(1);
    waitForInput();
    EXPECT_EQ(status(), "> Player 2 , Your turn ....") << "the turn passes from the next round on";
}

TEST_F(RoundCycle, ModeButtonInTheInputPhaseAbortsTheGameCleanly)
{
    startWith({1, 2});
    pressBall(1);
    waitForInput();  // round two's input phase
    ASSERT_TRUE(game().yourturn);
    pressBall(1);  // a release pending
    press(board().lit);
    EXPECT_EQ(status(), "> 2P Mode");
    EXPECT_EQ(board().scorelabel[0]->text(), "0");
    EXPECT_EQ(board().scorelabel[1]->text(), "0");
    EXPECT_TRUE(board().anim->isEnabled());
    EXPECT_FALSE(board().Timer1->isEnabled());
    EXPECT_FALSE(board().offbut->isEnabled());
    EXPECT_FALSE(board().launch->isEnabled());
    EXPECT_TRUE(board().aboutlit->isEnabled());
    EXPECT_TRUE(board().hiscorelit->isEnabled());
    EXPECT_EQ(enabledBalls(), 0) << "nothing of the aborted game can be pressed";
}

TEST_F(RoundCycle, StartDuringAGameBeginsANewOne)
{
    startWith({1, 4, 2});
    pressBall(1);  // completes round one; launch pending
    startGame();
    EXPECT_EQ(game().seqlen, 1) << "a pending next round does not add to the new game";
    EXPECT_EQ(*game().seqtab, QStringList{"4"});
    EXPECT_EQ(board().scorelabel[0]->text(), "0");
    EXPECT_EQ(game().curplayer, 1);
    const std::int64_t t0 = now();
    p.sound.played.clear();
    advance(2000);
    ASSERT_FALSE(p.sound.played.empty());
    EXPECT_EQ(p.sound.played.front().at, t0 + 1000);
    EXPECT_EQ(game().seqlen, 1);
}

TEST_F(RoundCycle, BallsFollowTheirThreeRules)
{
    // Before the first START every ball is disabled: a press does nothing.
    pressBall(2);
    EXPECT_TRUE(p.sound.played.empty());
    p.random.pushBalls({2});
    startGame();
    advance(1400);
    ASSERT_TRUE(bright(2));  // still bright: hidden, so the press falls on the board
    pressBoardAt(board().balls[1]->geometry().center());
    EXPECT_EQ(game().playscore[0], 0);
    EXPECT_TRUE(game().yourturn);
    advance(100);
    pressBall(2);  // one press, one event
    EXPECT_EQ(game().playscore[0], 10);
    EXPECT_EQ(p.sound.played.size(), 2u);
}

TEST_F(RoundCycle, AScoreThatWouldPassItsLimitEndsTheGameWithTheScoreReached)
{
    startWith({3, 3});
    game().playscore[0] = 32760;
    pressBall(3);
    EXPECT_EQ(game().playscore[0], 32760);
    EXPECT_FALSE(game().yourturn);
    EXPECT_FALSE(board().launch->isEnabled());
    EXPECT_EQ(enabledBalls(), 0);
}

TEST_F(RoundCycle, TheLongestSequenceEndsTheGameWhenCompleted)
{
    startWith({2});
    game().seqtab = QStringList(255, QStringLiteral("2"));
    game().seqlen = 255;
    game().clickpos = 254;
    pressBall(2);
    EXPECT_EQ(game().playscore[0], 10) << "the completing press scores";
    EXPECT_FALSE(board().launch->isEnabled());
    EXPECT_EQ(game().seqlen, 255);
    EXPECT_FALSE(game().yourturn);
}

TEST(BallDraw, MapsTheUnitIntervalOntoFourEqualParts)
{
    const std::vector<std::pair<double, int>> cases{{0.0, 1}, {0.2499, 1}, {0.25, 2}, {0.5, 3}, {0.7499, 3}, {0.75, 4}, {0.99999, 4}};
    for (auto [r, ball] : cases)
        EXPECT_EQ(game::ballForDraw(r), ball) << r;
}

}  // namespace
