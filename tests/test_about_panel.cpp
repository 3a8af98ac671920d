// The about panel on the real board: opening, every way of closing, what it freezes, the credits.
#include "board/attract.h"
#include "board/credits.h"
#include "tests/fixture.h"

using testing_support::BoardTest;

namespace {

// Where the pointer finds the question mark and, inside the panel, its parts.
const QPoint kQuestionMark{718, 36};
const QPoint kBareBoard{120, 300};

class About : public BoardTest {
protected:
    void clickQuestionMark()
    {
        // Lights the item, whose lit image takes the click. Qt drops a move to where the pointer
        // already is, so come from a pixel away.
        moveBoardAt(kQuestionMark + QPoint(0, 1));
        moveBoardAt(kQuestionMark);
        pressBoardAt(kQuestionMark);
    }
    bool panelOpen() const { return !board_->envabout->isHidden(); }
    QPoint inPanel(QPoint local) const { return board_->envabout->geometry().topLeft() + local; }
    void nextTick() { advance(board().anim->interval()); }
};

TEST_F(About, OpeningFreezesTheAnimationAndLocksStartAndHiscore)
{
    nextTick();
    nextTick();  // green bright
    board().ENVstatuslabel->setText("> 1P Mode");
    const int gap = board().anim->interval();

    clickQuestionMark();
    ASSERT_TRUE(panelOpen());
    EXPECT_EQ(board().childAt(inPanel({5, 200})), board().envabout) << "the panel lies on top";
    EXPECT_FALSE(board().playlit->isEnabled());
    EXPECT_FALSE(board().hiscorelit->isEnabled());
    EXPECT_TRUE(board().aboutlit->isEnabled());
    EXPECT_FALSE(board().anim->isEnabled());
    EXPECT_EQ(status(), "> 1P Mode") << "opening writes no status";

    advance(10000);
    EXPECT_TRUE(bright(2)) << "the ball the animation lit last stays bright";
    EXPECT_FALSE(bright(3));
    EXPECT_EQ(board().anim->interval(), gap);

    // START and HI-SCORE light under the pointer but a press on them does nothing, and it does
    // not reach the board beneath, which would close the panel.
    p.random.pushBalls({1});
    for (QPoint item : {QPoint{750, 320}, QPoint{750, 420}}) {
        moveBoardAt(item);
        pressBoardAt(item);
        EXPECT_EQ(board().childAt(item)->isEnabled(), false) << "a lit image, disabled";
    }
    EXPECT_FALSE(board().hiscorelit->isHidden());
    EXPECT_TRUE(panelOpen());
    EXPECT_FALSE(game().seqtab.has_value());
    EXPECT_EQ(status(), "> 1P Mode");
}

TEST_F(About, TheOtherControlsKeepWorkingWhileItIsOpen)
{
    clickQuestionMark();
    moveBoardAt({740, 370});
    pressBoardAt({740, 370});
    EXPECT_EQ(status(), "> 2P Mode");
    press(board().Image2, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(board().cheat->isHidden());
    EXPECT_TRUE(panelOpen()) << "neither press falls through to the board";
}

TEST_F(About, EveryWayOfClosingResumesTheAnimationWithTheNextBall)
{
    struct Case {
        const char* name;
        std::function<void()> close;
        bool writesWaiting;  // only a press on the bare board writes a status
    };
    const std::vector<Case> cases{
        {"the question mark again", [&] { clickQuestionMark(); }, false},
        {"a click on the picture", [&] { pressBoardAt(inPanel({8, 370})); }, false},
        {"a click on the picture's logo corner", [&] { pressBoardAt(inPanel({10, 10})); }, false},
        {"a click on the title", [&] { pressBoardAt(inPanel({140, 40})); }, false},
        {"a click on the credits", [&] { pressBoardAt(inPanel({120, 200})); }, false},
        {"a right click on the credits", [&] { pressBoardAt(inPanel({120, 200}), Qt::RightButton); }, false},
        {"a press on the bare board", [&] { pressBoardAt(kBareBoard); }, true},
        {"a right press on the bare board", [&] { pressBoardAt(kBareBoard, Qt::RightButton); }, true},
        {"a middle press on the bare board", [&] { pressBoardAt(kBareBoard, Qt::MiddleButton); }, true},
    };
    ASSERT_EQ(board().childAt(kBareBoard), nullptr);
    board().envabout->show();
    ASSERT_EQ(board().childAt(inPanel({140, 40})), board().aboutLabel1);
    ASSERT_EQ(board().childAt(inPanel({120, 200})), board().aboutLabel2);
    ASSERT_EQ(board().childAt(inPanel({8, 370})), board().envabout);
    ASSERT_EQ(board().childAt(inPanel({10, 10})), board().envabout);
    board().envabout->hide();

    int lastTicks = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Stop at a different point of the swing each time: quickening first, later slowing.
        for (int n = 0; n < 9; ++n, ++lastTicks)
            nextTick();
        const int lit = (lastTicks - 1) % 4 + 1;
        const int next = lit % 4 + 1;
        const int gap = board().anim->interval();
        const int step = board().attract().animstep;
        board().ENVstatuslabel->setText("> Tessala throw ...");

        clickQuestionMark();
        ASSERT_TRUE(panelOpen());
        advance(1000);
        c.close();
        EXPECT_FALSE(panelOpen());
        EXPECT_TRUE(board().playlit->isEnabled());
        EXPECT_TRUE(board().hiscorelit->isEnabled());
        EXPECT_TRUE(board().aboutlit->isEnabled());
        EXPECT_TRUE(board().anim->isEnabled());
        EXPECT_EQ(status(), c.writesWaiting ? "> Waiting ...." : "> Tessala throw ...");

        advance(gap - 1);
        EXPECT_TRUE(bright(lit));
        advance(1);
        EXPECT_FALSE(bright(lit));
        EXPECT_TRUE(bright(next));
        EXPECT_EQ(board().anim->interval(), gap + step) << "the pace and its direction are kept";
        ++lastTicks;
    }
}

TEST_F(About, APressOnTheBareBoardWithThePanelClosedChangesNothing)
{
    board().ENVstatuslabel->setText("> 1P Mode");
    pressBoardAt(kBareBoard);
    EXPECT_EQ(status(), "> 1P Mode");
    EXPECT_TRUE(board().envabout->isHidden());
    EXPECT_TRUE(board().playlit->isEnabled());
}

TEST_F(About, CannotBeOpenedDuringAGame)
{
    p.random.pushBalls({1});
    startGame();
    clickQuestionMark();
    EXPECT_FALSE(panelOpen());
}

TEST_F(About, TheCreditsAreInPlaceFromTheLoad)
{
    // Nothing has opened the panel: the load alone built the text.
    EXPECT_EQ(board().aboutLabel2->text(), board().creditstext);
    EXPECT_EQ(board().creditstext, board::buildCredits());
    EXPECT_EQ(board().aboutLabel1->text(), "Tessala v1.0");

    const QString text = board().creditstext;
    ASSERT_TRUE(text.endsWith("\r\n"));
    const QStringList lines = text.chopped(2).split("\r\n");
    ASSERT_EQ(lines.size(), 17);
    const std::vector<std::pair<int, QString>> fixed{
        {1, "Credits:" + QString(54, ' ')},
        {4, " "},
        {5, " This is our very first ware. But though"},
        {6, "the idea is simple, we tried to keep it"},
        {7, "nice looking and fun. For infos, ideas "},
        {8, "and partnership, check out our "},
        {9, "Web address .... "},
        {10, " "},
        {11, " "},
        {12, "Many thanks to :" + QString(42, ' ')},
        {15, " "},
        {16, " "},
        {17, " "},
    };
    for (const auto& [n, want] : fixed)
        EXPECT_EQ(lines[n - 1], want) << "line " << n;
    EXPECT_EQ(lines[0].size(), 62);
    EXPECT_EQ(lines[11].size(), 58);

    const QString code = "    Code . . . . . . . . .  : ";
    const QString art = "    Graphics'n Sounds : ";
    EXPECT_TRUE(lines[1].startsWith(code) && lines[1].size() > code.size()) << "a programmer is named";
    EXPECT_TRUE(lines[2].startsWith(art) && lines[2].size() > art.size()) << "an artist is named";
    for (auto [n, people] : {std::pair{13, 3}, std::pair{14, 5}}) {
        const QString& l = lines[n - 1];
        ASSERT_TRUE(l.startsWith("     ")) << "line " << n;
        EXPECT_NE(l[5], ' ') << "line " << n;
        const QStringList names = l.mid(5).split(", ");
        EXPECT_EQ(names.size(), people) << "line " << n;
        for (const QString& name : names)
            EXPECT_FALSE(name.isEmpty() || name.contains(',')) << "line " << n;
    }
}

}  // namespace
