// The about panel on the real board: opening, every way of closing, what it freezes, the credits.
#include "core/texts.h"
#include "tests/fixture.h"
#include "ui/aboutpanel.h"

#include <QFontMetrics>
#include <QLabel>

#include <functional>

using testing_support::BoardTest;
using ui::MenuItem;

namespace {

// The gap before the next step of the attract animation once it has taken `steps` steps: 400 ms
// after the first, then 10 ms less a step down to 50 ms, then 5 ms more a step back up to 400 ms,
// every 105 steps.
int gapAfter(int steps)
{
    // Zero or one step taken both give the slowest gap, 400 ms.
    if (steps <= 1)
        return 400;
    // Each cycle of 105 steps quickens over positions 0 to 35 (400 down to 50 ms), then slows over
    // 70 more (50 back up to 395 ms) before it starts again at 400. For example, steps 10 gives
    // position 9 and a gap of 310 ms; steps 40 gives position 39 and a gap of 70 ms.
    const int sinceSlowest = (steps - 1) % 105;
    return sinceSlowest <= 35 ? 400 - 10 * sinceSlowest : 50 + 5 * (sinceSlowest - 35);
}

class About : public BoardTest {
protected:
    void clickQuestionMark() { pressItem(MenuItem::About); }
    bool panelOpen() { return board().aboutShown(); }
    const QWidget* aboutPanel() { return board().findChild<ui::AboutPanel*>(); }
    // Advances by exactly the current interval, which is one animation step.
    void nextStep() { advance(controller().attract().interval()); }
    // A status that no panel writes, from the mode button.
    QString modeStatus()
    {
        // Each call switches the player mode, so the status alternates between calls. Tests only
        // compare it with itself, to check that no panel has rewritten it.
        pressItem(MenuItem::Mode);
        return status();
    }
};

TEST_F(About, OpeningFreezesTheAnimationAndLocksStartAndHiscore)
{
    nextStep();
    nextStep();  // green bright
    const QString before = modeStatus();
    // The gap is kept, to show that the freeze leaves the pace untouched.
    const int gap = controller().attract().interval();

    clickQuestionMark();
    ASSERT_TRUE(panelOpen());
    // A point inside the panel that resolves to the panel itself shows that nothing lies above it.
    const QWidget* onTop = board().childAt(inAboutPanel({5, 200}));
    EXPECT_EQ(onTop, aboutPanel()) << "the panel lies on top";
    EXPECT_EQ(menuSeen(), (testing_support::MenuSeen{false, false, true, false, testing_support::OpenPanel::About}));
    EXPECT_EQ(status(), before) << "opening writes no status";

    // Ten seconds is far longer than the longest gap of 400 ms, so a running animation would
    // certainly have moved on.
    advance(10000);
    EXPECT_TRUE(bright(2)) << "the ball the animation lit last stays bright";
    EXPECT_FALSE(bright(3));
    EXPECT_EQ(controller().attract().interval(), gap);

    // START and HI-SCORE light under the pointer, but a press on them does nothing, and does
    // not reach the board beneath, which would close the panel and load the high-score table.
    p.random.pushBalls({1});
    for (MenuItem item : {MenuItem::Start, MenuItem::HighScores}) {
        pressItem(item);
        EXPECT_TRUE(board().menuItemLit(item));
    }
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(loadedPanel(), nullptr);
    EXPECT_TRUE(game().sequence().empty());
    EXPECT_EQ(game().phase(), core::Phase::Idle);
    EXPECT_EQ(status(), before);
}

TEST_F(About, TheOtherControlsKeepWorkingWhileItIsOpen)
{
    clickQuestionMark();
    pressItem(MenuItem::Mode);
    EXPECT_EQ(status(), "> 2P Mode");
    // A press with Control and Shift on the board, at (3, 3), shows the reveal.
    pressBoardAt({3, 3}, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(board().revealShown());
    clickStatusLine();
    EXPECT_EQ(status(),
              "> So what , you like my text ?"
              "?!...");
    clickScoreBox(2);
    EXPECT_EQ(status(), "> Eh you , don't click anywhere...");
    EXPECT_TRUE(panelOpen()) << "no press falls through to the board";
    EXPECT_EQ(menuSeen(), (testing_support::MenuSeen{false, false, true, false, testing_support::OpenPanel::About}))
        << "the status line and the score boxes only talk while the high-score panel is hidden";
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
        {"a click on the picture",
         [&] {
             pressBoardAt(inAboutPanel({8, 370}));
         },
         false},
        {"a click on the picture's logo corner",
         [&] {
             pressBoardAt(inAboutPanel({10, 10}));
         },
         false},
        {"a click on the title",
         [&] {
             pressBoardAt(inAboutPanel({140, 40}));
         },
         false},
        {"a click on the credits",
         [&] {
             pressBoardAt(inAboutPanel({120, 200}));
         },
         false},
        {"a right click on the credits",
         [&] {
             pressBoardAt(inAboutPanel({120, 200}), Qt::RightButton);
         },
         false},
        {"a press on the bare board", [&] { pressBareBoard(); }, true},
        {"a right press on the bare board", [&] { pressBareBoard(Qt::RightButton); }, true},
        {"a middle press on the bare board", [&] { pressBareBoard(Qt::MiddleButton); }, true},
    };
    // Where the presses land.
    ASSERT_EQ(board().childAt(kBareBoard), nullptr);
    clickQuestionMark();
    const auto* title = qobject_cast<const QLabel*>(board().childAt(inAboutPanel({140, 40})));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Tessala v1.0");
    const auto* credits = qobject_cast<const QLabel*>(board().childAt(inAboutPanel({120, 200})));
    ASSERT_TRUE(credits);
    EXPECT_EQ(credits->text(), core::texts::credits());
    EXPECT_EQ(board().childAt(inAboutPanel({8, 370})), aboutPanel());
    EXPECT_EQ(board().childAt(inAboutPanel({10, 10})), aboutPanel());
    // Closes the panel opened for the checks above, so the loop starts with it shut.
    clickQuestionMark();
    ASSERT_FALSE(panelOpen());

    // Counts the animation steps taken since the start, across all cases.
    int steps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stop at a different point of the swing each time: quickening first, later slowing.
        for (int n = 0; n < 9; ++n, ++steps)
            nextStep();
        // The lit ball follows the step count: steps 9 gives ball 1 with ball 2 next; steps 19
        // gives ball 3 with ball 4 next.
        const int lit = (steps - 1) % 4 + 1;
        const int next = lit % 4 + 1;
        const int gap = controller().attract().interval();
        ASSERT_EQ(gap, gapAfter(steps));
        ASSERT_TRUE(bright(lit));
        const QString before = modeStatus();

        clickQuestionMark();
        ASSERT_TRUE(panelOpen());
        // Waits longer than any gap while the panel is open, so a step not frozen would have
        // shown.
        advance(1000);
        c.close();
        EXPECT_FALSE(panelOpen());
        EXPECT_EQ(menuSeen(), (testing_support::MenuSeen{true, true, true, true}));
        EXPECT_EQ(status(), c.writesWaiting ? "> Waiting ...." : before);

        // The ball stays lit until the full gap after closing has passed and changes on its last
        // millisecond. So the frozen time does not count toward the step.
        advance(gap - 1);
        EXPECT_TRUE(bright(lit));
        advance(1);
        EXPECT_FALSE(bright(lit));
        EXPECT_TRUE(bright(next));
        ++steps;
        EXPECT_EQ(controller().attract().interval(), gapAfter(steps)) << "the pace and its direction are kept";
    }
    // The final count of 90 is well past the 36 steps of quickening.
    EXPECT_GT(steps, 36) << "the cases cover the quickening and the slowing half of the swing";
}

TEST_F(About, APressOnTheBareBoardWithThePanelClosedChangesNothing)
{
    const QString before = modeStatus();
    pressBareBoard();
    EXPECT_EQ(status(), before);
    EXPECT_EQ(menuSeen(), (testing_support::MenuSeen{true, true, true, true}));
}

TEST_F(About, CannotBeOpenedDuringAGame)
{
    p.random.pushBalls({1});
    // A game under way disables the question mark, so the press below has no effect.
    startGame();
    clickQuestionMark();
    EXPECT_FALSE(panelOpen());
    EXPECT_FALSE(board().menuItemEnabled(MenuItem::About));
}

TEST_F(About, TheCreditsAreInPlaceFromTheLoad)
{
    // Nothing has opened the panel: the load alone put the text there.
    const auto* panel = board().findChild<ui::AboutPanel*>();
    ASSERT_TRUE(panel);
    ASSERT_FALSE(panelOpen());
    const QString text = panel->credits();
    EXPECT_EQ(text, core::texts::credits());
    bool titled = false;
    for (const QLabel* label : panel->findChildren<QLabel*>())
        titled = titled || label->text() == "Tessala v1.0";
    EXPECT_TRUE(titled);

    ASSERT_TRUE(text.endsWith("\r\n"));
    // The trailing CRLF is checked and dropped first, so the split gives no empty last line.
    const QStringList lines = text.chopped(2).split("\r\n");
    ASSERT_EQ(lines.size(), 18);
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
        {18, core::texts::kKeysLine},
    };
    // The numbers in `fixed` count from 1, so each one indexes lines at n - 1.
    for (const auto& [n, want] : fixed)
        EXPECT_EQ(lines[n - 1], want) << "line " << n;
    // The padded headings: "Credits:" has 8 characters plus 54 spaces, making 62; "Many thanks to
    // :" has 16 plus 42, making 58.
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

    // The keys' line names every key of the board.
    for (const char* key : {"1 2 3 4", "keypad 7 9 3 1", "Space", "Tab", "H", "F1", "Esc", "M", "Ctrl+Q"})
        EXPECT_TRUE(lines[17].contains(QString::fromLatin1(key) + QChar(u' '))
                    || lines[17].contains(QString::fromLatin1(key) + QChar(0x00A0)))
            << key;

    // All of it fits the label, wrapped at its width the way the label wraps it.
    const auto* label = panel->findChild<QLabel*>("credits");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->size(), QSize(209, 273));
    // Measures the text word-wrapped inside the label's contents rect, so the height counts the
    // wrapped lines.
    const QRect need = QFontMetrics(label->font())
                           .boundingRect(label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, text);
    EXPECT_LE(need.width(), 209);
    EXPECT_LE(need.height(), 273);
}

}  // namespace
