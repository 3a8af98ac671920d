// The hot spot in the board's top-left corner that reveals the current sequence.
#include "game/reveal.h"
#include "tests/fixture.h"

using testing_support::BoardTest;

namespace {

const Qt::KeyboardModifiers kReveal = Qt::ControlModifier | Qt::ShiftModifier;
const QString kNoGameYet = QStringLiteral("Hey you , Cheater ?" "?!!!");

class Reveal : public BoardTest {
protected:
    void pressHotSpot(Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        press(board().Image2, button, mods, QPoint(3, 3));
    }
    bool shown() const { return !board_->cheat->isHidden(); }
    QString line() const { return board_->cheat->text(); }
    // Plays the current sequence back correctly; the next round follows.
    void repeatSequence()
    {
        for (const QString& e : *game().seqtab) {
            pressBall(e.toInt());
            advance(500);
        }
    }
    void waitForInput()
    {
        for (int i = 0; i < 3000 && (board().Timer1->isEnabled() || board().launch->isEnabled() || board().offbut->isEnabled()); ++i)
            advance(100);
    }
};

TEST_F(Reveal, TheHotSpotIsTheInvisibleTopLeftCorner)
{
    EXPECT_EQ(game::kRevealCombination, shell::kCtrl | shell::kShift);
    EXPECT_EQ(board().childAt({0, 0}), board().Image2);
    EXPECT_EQ(board().childAt({16, 8}), board().Image2);
    EXPECT_NE(board().childAt({17, 8}), board().Image2);
    EXPECT_NE(board().childAt({16, 9}), board().Image2);
    EXPECT_TRUE(board().Image2->picture().isNull());
    EXPECT_TRUE(board().cheat->isHidden());
    EXPECT_EQ(board().cheat->geometry(), QRect(16, 584, 529, 17));
}

TEST_F(Reveal, BeforeAnyGameItCallsTheCheaterAndTheNextPressHidesIt)
{
    pressHotSpot(kReveal);
    EXPECT_TRUE(shown());
    EXPECT_EQ(line(), kNoGameYet);
    EXPECT_FALSE(game().seqtab.has_value()) << "reading creates no sequence";
    pressHotSpot();
    EXPECT_FALSE(shown());
}

TEST_F(Reveal, OnlyTheExactCombinationRevealsWhileHidden)
{
    p.random.pushBalls({2});
    startGame();
    const std::vector<std::pair<const char*, Qt::KeyboardModifiers>> others{
        {"no key", Qt::NoModifier},
        {"Shift", Qt::ShiftModifier},
        {"Ctrl", Qt::ControlModifier},
        {"Alt", Qt::AltModifier},
        {"Ctrl+Alt", Qt::ControlModifier | Qt::AltModifier},
        {"Shift+Alt", Qt::ShiftModifier | Qt::AltModifier},
        {"Ctrl+Alt+Shift", Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier},
    };
    for (const auto& [name, mods] : others) {
        pressHotSpot(mods);
        EXPECT_FALSE(shown()) << name;
        pressHotSpot(mods, Qt::RightButton);
        EXPECT_FALSE(shown()) << name << ", right button";
    }
    pressHotSpot(kReveal, Qt::RightButton);
    EXPECT_TRUE(shown()) << "any button reveals with the combination";
    EXPECT_EQ(line(), "2");
}

TEST_F(Reveal, AnyPressHidesTheLine)
{
    const std::vector<std::pair<Qt::MouseButton, Qt::KeyboardModifiers>> presses{
        {Qt::LeftButton, Qt::NoModifier},
        {Qt::RightButton, Qt::NoModifier},
        {Qt::MiddleButton, Qt::NoModifier},
        {Qt::LeftButton, kReveal},
        {Qt::LeftButton, Qt::AltModifier},
    };
    for (const auto& [button, mods] : presses) {
        pressHotSpot(kReveal);
        ASSERT_TRUE(shown());
        pressHotSpot(mods, button);
        EXPECT_FALSE(shown()) << int(button) << " " << int(mods);
    }
}

TEST_F(Reveal, ShowsASnapshotOfTheSequenceAndLeavesTheGameAlone)
{
    p.random.pushBalls({3, 1, 4});
    startGame();
    advance(300);  // the first playback is under way
    const auto before = std::tuple(game().seqlen, game().playpos, game().clickpos);
    pressHotSpot(kReveal);
    EXPECT_EQ(line(), "3") << "round one: one digit";
    EXPECT_EQ(std::tuple(game().seqlen, game().playpos, game().clickpos), before);
    EXPECT_TRUE(board().Timer1->isEnabled());

    advance(1200);  // the ball sounds, the input phase opens and the ball is released
    EXPECT_EQ(status(), "> Player 1 , Your turn ....");
    repeatSequence();
    waitForInput();
    ASSERT_EQ(game().seqlen, 2);
    EXPECT_EQ(line(), "3") << "the line does not follow the sequence";
    EXPECT_TRUE(shown()) << "and stays through the rounds";

    pressHotSpot();
    const auto round2 = std::tuple(game().seqlen, game().playpos, game().clickpos);
    pressHotSpot(kReveal);
    EXPECT_EQ(line(), "31") << "round two: two digits, in order, without separators";
    EXPECT_EQ(std::tuple(game().seqlen, game().playpos, game().clickpos), round2);

    pressBall(3);  // half of round two, during the reveal: judged as usual
    EXPECT_EQ(game().clickpos, 1);
    EXPECT_EQ(game().playscore[0], 20);
}

TEST_F(Reveal, AfterTheGameEndsTheWholeSequenceStaysReadable)
{
    p.random.pushBalls({4, 2});
    startGame();
    advance(1500);
    repeatSequence();
    waitForInput();
    pressBall(4);
    advance(500);
    pressBall(1);  // wrong: the game ends
    ASSERT_FALSE(game().yourturn);
    pressHotSpot(kReveal);
    EXPECT_EQ(line(), "42");

    p.random.pushBalls({1});
    startGame();
    EXPECT_TRUE(shown());
    EXPECT_EQ(line(), "42") << "a new game leaves the line as it was";
    pressHotSpot();
    pressHotSpot(kReveal);
    EXPECT_EQ(line(), "1");
}

}  // namespace
