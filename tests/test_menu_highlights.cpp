// The menu on the real board: hover highlights, presses on lit pictures and on the strips of the
// zones that lie outside them, and the places of the items.
#include "core/texts.h"
#include "tests/fixture.h"
#include "ui/aboutpanel.h"
#include "ui/layout.h"

#include <QSignalSpy>

using testing_support::BoardTest;
using ui::MenuItem;

namespace {

// In the order the bare board puts them back to their painted look.
const std::vector<MenuItem> kItems{MenuItem::Start, MenuItem::HighScores, MenuItem::Exit,
                                   MenuItem::Mode,  MenuItem::About,      MenuItem::Minimise};

const char* nameOf(MenuItem item)
{
    static const char* const names[] = {"START", "mode", "HI-SCORE", "EXIT", "about", "minimise"};
    return names[int(item)];
}

class Menu : public BoardTest {
protected:
    std::vector<bool> lit()
    {
        std::vector<bool> shown;
        for (MenuItem item : kItems)
            shown.push_back(board().menuItemLit(item));
        return shown;
    }
    bool nothingStarted() { return game().phase() == core::Phase::Idle && game().sequence().empty(); }
};

TEST_F(Menu, OnlyTheMinimiseButtonIsLitAtLoad)
{
    EXPECT_EQ(lit(), (std::vector<bool>{false, false, false, false, false, true}));
}

TEST_F(Menu, EachZoneLightsItsItemAndStartHiscoreAndExitTakeTurns)
{
    struct Case {
        MenuItem zone;
        MenuItem litBefore;  // one of START, HI-SCORE and EXIT; the other three items are lit too
        std::vector<bool> after;
    };
    using M = MenuItem;
    const std::vector<Case> cases{
        {M::Start, M::HighScores, {true, false, false, true, true, true}},
        {M::Start, M::Exit, {true, false, false, true, true, true}},
        {M::HighScores, M::Start, {false, true, false, true, true, true}},
        {M::HighScores, M::Exit, {false, true, false, true, true, true}},
        {M::Exit, M::Start, {false, false, true, true, true, true}},
        {M::Exit, M::HighScores, {false, false, true, true, true, true}},
        // The other three only light themselves: START, HI-SCORE or EXIT stays lit.
        {M::Mode, M::Exit, {false, false, true, true, true, true}},
        {M::About, M::Start, {true, false, false, true, true, true}},
        {M::Minimise, M::HighScores, {false, true, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("over ") + nameOf(c.zone) + ", " + nameOf(c.litBefore) + " lit before");
        moveBoardAt(kBareBoard);
        for (MenuItem item : {c.litBefore, MenuItem::Mode, MenuItem::About, MenuItem::Minimise})
            if (item != c.zone)
                lightItem(item);
        ASSERT_FALSE(board().menuItemLit(c.zone));
        lightItem(c.zone);
        EXPECT_EQ(lit(), c.after);
    }
}

TEST_F(Menu, TheBareBoardUnlightsEverythingAndLitPicturesDoNotReactToMoves)
{
    moveBoardAt({750, 320});  // START's zone; its lit picture appears above it
    EXPECT_TRUE(board().menuItemLit(MenuItem::Start));
    moveBoardAt({750, 322});  // now over the lit picture itself: it stays lit
    EXPECT_TRUE(board().menuItemLit(MenuItem::Start));
    lightItem(MenuItem::Mode);
    lightItem(MenuItem::About);
    moveBoardAt({400, 60});  // the bare board
    EXPECT_EQ(lit(), std::vector<bool>(6, false));
}

TEST_F(Menu, PressesReachOnlyLitEnabledPictures)
{
    p.random.pushBalls({1});
    // The top rows of START's zone lie outside its lit picture: a press there starts nothing,
    // even while START is lit.
    moveBoardAt({750, 320});
    pressBoardAt({750, 306});
    EXPECT_TRUE(nothingStarted());
    // A right- or middle-button press on the lit START does nothing either.
    pressBoardAt({750, 320}, Qt::RightButton);
    pressBoardAt({750, 320}, Qt::MiddleButton);
    EXPECT_TRUE(nothingStarted());

    // EXIT's zone reaches further right than its lit picture.
    QSignalSpy exits(&controller(), &app::BoardController::exitPressed);
    moveBoardAt({796, 520});
    EXPECT_TRUE(board().menuItemLit(MenuItem::Exit));
    pressBoardAt({796, 520});
    EXPECT_EQ(exits.count(), 0);
    pressBoardAt({780, 520});
    EXPECT_EQ(exits.count(), 1) << "the lit picture itself takes the press";

    // A disabled lit picture takes no press: START, while the about panel is open.
    pressItem(MenuItem::About);
    ASSERT_FALSE(board().menuItemEnabled(MenuItem::Start));
    pressItem(MenuItem::Start);
    EXPECT_TRUE(nothingStarted());
    pressItem(MenuItem::About);
    pressItem(MenuItem::Start);
    EXPECT_EQ(game().phase(), core::Phase::Playback);
    EXPECT_EQ(status(), core::texts::kThrowing);
}

TEST_F(Menu, ModeButtonLightsOverItsPictureAndIsPressedThroughIt)
{
    moveBoardAt({740, 370});
    EXPECT_TRUE(board().menuItemLit(MenuItem::Mode));
    pressBoardAt({740, 370});
    EXPECT_EQ(status(), "> 2P Mode");
    EXPECT_TRUE(board().menuItemLit(MenuItem::Mode)) << "pressing an item does not unlight it";
}

TEST_F(Menu, BoardWindowAndItemsStandInTheirPlaces)
{
    EXPECT_EQ(board().geometry(), QRect(0, 0, 800, 600));
    EXPECT_TRUE(board().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(board().windowTitle(), " Tessala v1.0");

    struct Place {
        MenuItem item;
        QRect zone, lit;
    };
    const Place places[] = {
        {MenuItem::Start, {704, 304, 89, 33}, {703, 310, 90, 26}},
        {MenuItem::Mode, {704, 360, 90, 27}, {704, 360, 90, 27}},
        {MenuItem::HighScores, {704, 408, 89, 25}, {704, 409, 89, 28}},
        {MenuItem::Exit, {704, 512, 97, 25}, {704, 509, 88, 28}},
        {MenuItem::About, {704, 24, 33, 33}, {699, 17, 39, 39}},
        {MenuItem::Minimise, {760, 24, 17, 25}, {756, 23, 25, 26}},
    };
    for (const Place& pl : places) {
        EXPECT_EQ(board().menuItemZone(pl.item), pl.zone) << nameOf(pl.item);
        EXPECT_EQ(board().menuItemPlace(pl.item), pl.lit) << nameOf(pl.item);
    }

    const QWidget* about = board().findChild<QWidget*>(QStringLiteral("aboutPanel"));
    ASSERT_TRUE(about);
    EXPECT_EQ(about->geometry(), QRect(254, 135, 256, 384));
    const QWidget* statusLine = board().findChild<QWidget*>(QStringLiteral("statusLine"));
    ASSERT_TRUE(statusLine);
    EXPECT_EQ(statusLine->geometry(), QRect(72, 112, 329, 17));
    EXPECT_FALSE(board().aboutShown());
    EXPECT_FALSE(board().namePromptShown());
    EXPECT_EQ(board().nameText(), "Your name ....");
    EXPECT_EQ(board().scoreText(1), "0");

    // The about panel lies above the balls.
    pressItem(MenuItem::About);
    ASSERT_TRUE(board().aboutShown());
    const layout::Rect red = layout::kBall[0];
    const QWidget* onTop = board().childAt(red.x + red.w / 2 + 30, red.y + red.h / 2);
    EXPECT_TRUE(onTop == about || about->isAncestorOf(onTop));
    const QStringList credits = board().findChild<ui::AboutPanel*>()->credits().split("\r\n");
    ASSERT_EQ(credits.size(), 19);  // seventeen lines and the keys, each ended by CR LF
    EXPECT_EQ(credits[0].size(), 62);
    EXPECT_EQ(credits[11].size(), 58);
    EXPECT_TRUE(credits[1].startsWith("    Code . . . . . . . . .  : "));
}

}  // namespace
