// What a screen reader finds on the board, through the toolkit's accessibility interfaces: the
// balls and menu items as buttons that press, the texts as labels, the status's changes sent.
#include "core/texts.h"
#include "tests/fixture.h"
#include "ui/highscorepanel.h"
#include "ui/stage.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>

#include <map>

using testing_support::BoardTest;

namespace {

namespace texts = core::texts;

// Every accessible object under a widget, depth first.
void collect(QAccessibleInterface* at, std::vector<QAccessibleInterface*>& out)
{
    if (!at)
        return;
    out.push_back(at);
    for (int i = 0; i < at->childCount(); ++i)
        collect(at->child(i), out);
}

class Accessible : public BoardTest {
protected:
    std::vector<QAccessibleInterface*> all(QWidget& w)
    {
        std::vector<QAccessibleInterface*> out;
        collect(QAccessible::queryAccessibleInterface(&w), out);
        return out;
    }
    // The board's buttons by name.
    std::map<QString, QAccessibleInterface*> buttons()
    {
        std::map<QString, QAccessibleInterface*> byName;
        for (QAccessibleInterface* a : all(board()))
            if (a->role() == QAccessible::Button)
                byName[a->text(QAccessible::Name)] = a;
        return byName;
    }
    QAccessibleInterface* button(const QString& name)
    {
        auto b = buttons();
        return b.count(name) ? b[name] : nullptr;
    }
    QAccessibleInterface* labelled(QWidget& w, const QString& name)
    {
        for (QAccessibleInterface* a : all(w))
            if (a->text(QAccessible::Name) == name)
                return a;
        return nullptr;
    }
    void pressByAction(const QString& name)
    {
        QAccessibleInterface* b = button(name);
        ASSERT_TRUE(b) << qPrintable(name);
        ASSERT_TRUE(b->actionInterface());
        b->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
};

TEST_F(Accessible, TheBallsAndMenuItemsAreButtonsNamedAsTheyReadAndTheirPressPresses)
{
    std::vector<QString> names;
    for (const auto& [name, iface] : buttons())
        names.push_back(name);
    const std::vector<QString> want{"1 PLAYER", "About Tessala",           "Blue ball, bottom right",
                                    "EXIT",     "Green ball, top right",   "HI-SCORE",
                                    "Minimise", "Red ball, top left",      "START",
                                    "Sound on", "Yellow ball, bottom left"};
    EXPECT_EQ(names, want);

    // Waiting, the balls take no press and say so.
    EXPECT_TRUE(button("Red ball, top left")->state().disabled);
    EXPECT_FALSE(button("START")->state().disabled);

    p.random.pushBalls({1, 2});
    pressByAction("START");
    EXPECT_EQ(game().phase(), core::Phase::Playback);
    EXPECT_TRUE(button("HI-SCORE")->state().disabled) << "HI-SCORE is disabled in a game";
    untilPressable();
    EXPECT_FALSE(button("Red ball, top left")->state().disabled);
    pressByAction("Green ball, top right");  // the wrong ball
    EXPECT_EQ(status(), texts::kMissed) << "the press of the action was not judged";

    // The mode item is named as it stands.
    pressByAction("1 PLAYER");
    EXPECT_EQ(game().playerCount(), 2);
    EXPECT_TRUE(button("2 PLAYERS"));
    EXPECT_FALSE(button("1 PLAYER"));
}

TEST_F(Accessible, ADisabledOrLitBallIgnoresItsAction)
{
    p.random.pushBalls({1, 1});
    pressByAction("START");
    pressByAction("Red ball, top left");  // during the playback: disabled
    EXPECT_EQ(game().inputIndex(), 0);
    EXPECT_EQ(board().scoreText(1), "0");
    untilPressable();
    pressByAction("Red ball, top left");
    EXPECT_EQ(board().scoreText(1), "10");
}

// The event each change sends is seen on the accessibility bus (tests/e2e/screenreader.sh): the
// offscreen platform has no bridge that would pass it on.
TEST_F(Accessible, TheTextsAreLabelsNamedByWhatTheyShow)
{
    EXPECT_TRUE(labelled(board(), "Player 1 score: 0"));
    EXPECT_TRUE(labelled(board(), "Player 2 score: 0"));

    p.random.pushBalls({3});
    pressByAction("START");
    QAccessibleInterface* status = labelled(board(), texts::kThrowing);
    ASSERT_TRUE(status) << "the status line is not named by its text";
    EXPECT_EQ(status->role(), QAccessible::StaticText);
    untilPressable();
    EXPECT_EQ(status->text(QAccessible::Name), texts::kPlayer1Turn);

    pressByAction("Blue ball, bottom right");
    EXPECT_TRUE(labelled(board(), "Player 1 score: 10"));
}

TEST_F(Accessible, TheTableReadsRowByRowAndTheNameBoxIsLabelledByItsPrompt)
{
    p.writeScoreFile(core::defaultTable());
    restart();
    pressByAction("HI-SCORE");
    ASSERT_TRUE(panelShown());
    const core::HighScoreTable table = core::defaultTable();
    for (int row = 0; row < core::kHighScoreRows; ++row) {
        const QString name = QStringLiteral("%1. %2, %3").arg(row + 1).arg(table[row].name).arg(table[row].score);
        EXPECT_TRUE(labelled(panel(), name)) << qPrintable(name);
    }
    pressByAction("HI-SCORE");

    // A game to a score in the table.
    p.random.pushBalls({1});
    pressByAction("START");
    for (int round = 0; round < 2; ++round) {
        untilInput();
        repeatSequence();
    }
    untilPressable();
    pressBall(2);
    ASSERT_TRUE(board().namePromptShown());
    QAccessibleInterface* box = labelled(board(), "Well done ! Player 1 , enter your name ....");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->role(), QAccessible::EditableText);
}

}  // namespace

namespace {

// On a full-screen stage the board is drawn inside the stage's own window: the stage gives its
// windows to a screen reader, and their controls press as on a board of its own.
class AccessibleStage : public testing_support::ApplicationTest { };

TEST_F(AccessibleStage, TheBoardOnTheStageIsFoundAndPlayedThroughIt)
{
    presentation = platform::Presentation::ScaledFullScreen;
    startToBoard();
    ASSERT_TRUE(application().stage());
    std::vector<QAccessibleInterface*> found;
    collect(QAccessible::queryAccessibleInterface(application().stage()), found);
    QAccessibleInterface* start = nullptr;
    int balls = 0;
    for (QAccessibleInterface* a : found) {
        if (a->role() != QAccessible::Button)
            continue;
        if (a->text(QAccessible::Name) == "START")
            start = a;
        balls += a->text(QAccessible::Name).contains(" ball, ");
    }
    EXPECT_EQ(balls, 4);
    ASSERT_TRUE(start);
    p.random.pushBalls({2});
    start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(board()->game().phase(), core::Phase::Playback);
}

}  // namespace
