// The hot spot in the board's top-left corner that reveals the current sequence.
#include "tests/fixture.h"
#include "ui/art.h"

#include <QLabel>

#include <tuple>

using testing_support::BoardTest;

namespace {

// Exactly Ctrl and Shift reveal the sequence; Ctrl+Alt+Shift does not, per
// OnlyTheExactCombinationRevealsWhileHidden.
const Qt::KeyboardModifiers kReveal = Qt::ControlModifier | Qt::ShiftModifier;
// The line shown when no game has started yet.
const QString kNoGameYet = QStringLiteral("Hey you , Cheater ?"
                                          "?!!!");

class Reveal : public BoardTest {
protected:
    // By default this is a plain left press at (3,3), inside the 17 x 9 spot. A plain press hides
    // the line rather than revealing it.
    void pressHotSpot(Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton,
                      QPoint at = {3, 3})
    {
        pressBoardAt(at, button, mods);
    }
    bool shown() { return board().revealShown(); }
    QString line() { return board().revealText(); }
    // Where the game stands: the sequence's length, the next element to sound and to press.
    std::tuple<std::size_t, int, int> gameState()
    {
        // Taken before and after a reveal, so the tests can show that reading the sequence moves
        // neither index.
        return {game().sequence().size(), game().playbackIndex(), game().inputIndex()};
    }
};

TEST_F(Reveal, TheHotSpotIsTheInvisibleTopLeftCorner)
{
    EXPECT_FALSE(shown());
    // Its corners reveal; one pixel beyond them is the bare board.
    for (QPoint corner : {QPoint{0, 0}, QPoint{16, 0}, QPoint{0, 8}, QPoint{16, 8}}) {
        // The inclusive corners (0,0) to (16,8) make the spot 17 pixels wide and 9 high.
        pressHotSpot(kReveal, Qt::LeftButton, corner);
        EXPECT_TRUE(shown()) << corner.x() << "," << corner.y();
        // Hides the line again before the next corner, so each corner is tested from the hidden
        // state.
        pressHotSpot();
        ASSERT_FALSE(shown());
    }
    // Each point lies one pixel past the right or the bottom edge.
    for (QPoint beyond : {QPoint{17, 8}, QPoint{16, 9}}) {
        pressHotSpot(kReveal, Qt::LeftButton, beyond);
        EXPECT_FALSE(shown()) << beyond.x() << "," << beyond.y();
    }
    // Nothing of it is drawn: the board's own picture shows there.
    const QImage spot = board().grab(QRect(0, 0, 17, 9)).toImage().convertToFormat(QImage::Format_RGB32);
    // The board art at scale 1, cut to the same 17 x 9 rectangle. Both images are converted to
    // RGB32 so that a difference in pixel format alone cannot fail the comparison.
    EXPECT_EQ(spot, ui::artImage(QStringLiteral("board"), 1).copy(0, 0, 17, 9).convertToFormat(QImage::Format_RGB32));

    pressHotSpot(kReveal);
    // The point (20,590) lies inside the label's rectangle, which spans x 16 to 544 and y 584 to
    // 600.
    const auto* revealLine = qobject_cast<const QLabel*>(board().childAt(20, 590));
    ASSERT_TRUE(revealLine);
    EXPECT_EQ(revealLine->text(), kNoGameYet);
    EXPECT_EQ(revealLine->geometry(), QRect(16, 584, 529, 17));
}

TEST_F(Reveal, BeforeAnyGameItCallsTheCheaterAndTheNextPressHidesIt)
{
    pressHotSpot(kReveal);
    EXPECT_TRUE(shown());
    EXPECT_EQ(line(), kNoGameYet);
    EXPECT_TRUE(game().sequence().empty()) << "reading creates no sequence";
    pressHotSpot();
    EXPECT_FALSE(shown());
}

TEST_F(Reveal, OnlyTheExactCombinationRevealsWhileHidden)
{
    // A one-ball sequence, so any reveal in this test would read "2".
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
    // Each wrong combination is tried with both the left and the right button.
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
        {Qt::LeftButton, Qt::NoModifier}, {Qt::RightButton, Qt::NoModifier}, {Qt::MiddleButton, Qt::NoModifier},
        {Qt::LeftButton, kReveal},        {Qt::LeftButton, Qt::AltModifier},
    };
    // Each round reveals first, so a Ctrl+Shift press while the line is shown must hide it rather
    // than reveal it again.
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
    const auto before = gameState();
    pressHotSpot(kReveal);
    EXPECT_EQ(line(), "3") << "round one: one digit";
    EXPECT_EQ(gameState(), before);
    EXPECT_EQ(game().phase(), core::Phase::Playback);

    advance(1200);  // the ball sounds, the input phase opens and the ball is released
    EXPECT_EQ(status(), "> Player 1 , Your turn ....");
    repeatSequence();
    untilInput();
    ASSERT_EQ(game().sequence().size(), 2u);
    // The line is a snapshot: the sequence has grown to 2, but the line still shows round one.
    EXPECT_EQ(line(), "3") << "the line does not follow the sequence";
    EXPECT_TRUE(shown()) << "and stays through the rounds";

    // Hiding and revealing again takes a fresh snapshot, which reads "31".
    pressHotSpot();
    const auto round2 = gameState();
    pressHotSpot(kReveal);
    EXPECT_EQ(line(), "31") << "round two: two digits, in order, without separators";
    EXPECT_EQ(gameState(), round2);

    advance(core::MemoryGame::kReleaseMs);
    // 3 is the first element of "31", so the input index moves to 1.
    pressBall(3);  // half of round two, during the reveal: judged as usual
    EXPECT_EQ(game().inputIndex(), 1);
    EXPECT_EQ(board().scoreText(1), "20");
}

TEST_F(Reveal, AfterTheGameEndsTheWholeSequenceStaysReadable)
{
    p.random.pushBalls({4, 2});
    startGame();
    untilInput();
    repeatSequence();
    untilInput();
    // Each press waits kReleaseMs first, so the earlier ball has been released.
    advance(core::MemoryGame::kReleaseMs);
    pressBall(4);
    advance(core::MemoryGame::kReleaseMs);
    // The second element is 2, so pressing 1 ends the game.
    pressBall(1);  // wrong: the game ends
    ASSERT_FALSE(game().underWay());
    pressHotSpot(kReveal);
    EXPECT_EQ(line(), "42");

    p.random.pushBalls({1});
    startGame();
    EXPECT_TRUE(shown());
    EXPECT_EQ(line(), "42") << "a new game leaves the line as it was";
    // A plain press hides the old line; the reveal that follows shows the new game's sequence.
    pressHotSpot();
    pressHotSpot(kReveal);
    EXPECT_EQ(line(), "1");
}

}  // namespace
