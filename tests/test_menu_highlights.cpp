// The menu on the real board: hover highlights, presses on lit images and on hover-zone strips.
#include "tests/fixture.h"

using testing_support::BoardTest;

namespace {

class Menu : public BoardTest {
protected:
    // The six lit images, in the order the bare board hides them.
    std::vector<QWidget*> litImages() { return {board().playlit, board().hiscorelit, board().quitlit, board().lit, board().aboutlit, board().minlit}; }
    std::vector<bool> lit()
    {
        std::vector<bool> shown;
        for (QWidget* w : litImages())
            shown.push_back(!w->isHidden());
        return shown;
    }
};

TEST_F(Menu, OnlyTheMinimiseButtonIsLitAtLoad)
{
    EXPECT_EQ(lit(), (std::vector<bool>{false, false, false, false, false, true}));
}

TEST_F(Menu, EachHoverZoneLightsItsItemAndTheGroupOfThreeUnlightsEachOther)
{
    struct Case {
        const char* name;
        QWidget* zone;
        std::vector<bool> after;
    };
    // Starting with every item lit, what each hover leaves lit.
    const std::vector<Case> cases{
        {"play", board().play, {true, false, false, true, true, true}},
        {"hiscore", board().hiscore, {false, true, false, true, true, true}},
        {"quit", board().quit, {false, false, true, true, true, true}},
        {"norm", board().norm, {true, true, true, true, true, true}},
        {"aboutnorm", board().aboutnorm, {true, true, true, true, true, true}},
        {"minnorm", board().minnorm, {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        for (QWidget* w : litImages())
            w->show();
        hover(c.zone);
        EXPECT_EQ(lit(), c.after) << c.name;
    }
}

TEST_F(Menu, TheBareBoardUnlightsEverythingAndLitImagesDoNotReactToMoves)
{
    moveBoardAt({750, 320});  // START's zone; START's lit image appears above it
    EXPECT_FALSE(board().playlit->isHidden());
    moveBoardAt({750, 322});  // now over the lit image itself: it stays lit
    EXPECT_FALSE(board().playlit->isHidden());
    moveBoardAt({400, 60});   // the bare board
    EXPECT_EQ(lit(), (std::vector<bool>(6, false)));
}

TEST_F(Menu, PressesReachOnlyLitEnabledImages)
{
    p.random.pushBalls({1});
    // The top rows of START's zone lie outside its lit image: a press there starts nothing.
    moveBoardAt({750, 320});
    pressBoardAt({750, 306});
    EXPECT_FALSE(game().seqtab.has_value());
    // A right-button press on the lit START does nothing either.
    pressBoardAt({750, 320}, Qt::RightButton);
    EXPECT_FALSE(game().seqtab.has_value());
    // EXIT's zone reaches further right than its lit image.
    moveBoardAt({796, 520});
    EXPECT_FALSE(board().quitlit->isHidden());
    EXPECT_EQ(board().childAt({796, 520}), board().quit);
    // A disabled lit image takes no press: START disabled by the about panel.
    board().playlit->setEnabled(false);
    pressBoardAt({750, 320});
    EXPECT_FALSE(game().seqtab.has_value());
    board().playlit->setEnabled(true);
    moveBoardAt({750, 320});
    pressBoardAt({750, 320});
    EXPECT_TRUE(game().seqtab.has_value());
    EXPECT_EQ(status(), "> Tessala throw ...");
}

TEST_F(Menu, ModeButtonLightsOverItsPictureAndIsPressedThroughIt)
{
    moveBoardAt({740, 370});
    EXPECT_FALSE(board().lit->isHidden());
    pressBoardAt({740, 370});
    EXPECT_EQ(status(), "> 2P Mode");
    EXPECT_FALSE(board().lit->isHidden()) << "pressing an item does not unlight it";
}

TEST_F(Menu, BoardWindowAndControlsStandInTheirPlaces)
{
    EXPECT_EQ(board().geometry().size(), QSize(800, 600));
    EXPECT_TRUE(board().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(board().windowTitle(), " Tessala v1.0");
    EXPECT_EQ(board().playlit->geometry(), QRect(703, 310, 90, 26));
    EXPECT_EQ(board().norm->geometry(), QRect(704, 360, 90, 27));
    EXPECT_EQ(board().envabout->geometry(), QRect(254, 135, 256, 384));
    EXPECT_EQ(board().ENVstatuslabel->geometry(), QRect(72, 112, 329, 17));
    EXPECT_TRUE(board().envabout->isHidden());
    EXPECT_TRUE(board().scoreget->isHidden());
    EXPECT_EQ(board().scoreget->text(), "Your name ....");
    EXPECT_EQ(board().scorelabel[0]->text(), "0");
    // The about panel lies above the balls.
    board().envabout->show();
    EXPECT_NE(board().childAt(board().bouler->geometry().center() + QPoint(30, 0)), board().bouler);
    const QStringList credits = board().aboutLabel2->text().split("\r\n");
    ASSERT_EQ(credits.size(), 18);  // seventeen lines, each ended by CR LF
    EXPECT_EQ(credits[0].size(), 62);
    EXPECT_EQ(credits[11].size(), 58);
    EXPECT_TRUE(credits[1].startsWith("    Code . . . . . . . . .  : "));
}

}  // namespace
