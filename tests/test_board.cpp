// The board as the player sees it: the window's widgets follow the game, the menu and the table.
#include "tests/fixture.h"

using testing_support::BoardTest;
using ui::MenuItem;

namespace {

TEST_F(BoardTest, AtLoadTheBallsRestDisabledAndOnlyTheMinimiseButtonIsLit)
{
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(enabledBalls(), 0);
    for (MenuItem item : {MenuItem::Start, MenuItem::Mode, MenuItem::HighScores, MenuItem::Exit, MenuItem::About})
        EXPECT_FALSE(board().menuItemLit(item));
    EXPECT_TRUE(board().menuItemLit(MenuItem::Minimise));
    EXPECT_EQ(board().scoreText(1), "0");
    EXPECT_EQ(board().scoreText(2), "0");
    EXPECT_TRUE(board().resultText().isEmpty());
    EXPECT_FALSE(board().namePromptShown());
    EXPECT_FALSE(board().aboutShown());
    EXPECT_FALSE(board().revealShown());
    EXPECT_EQ(p.display.switches, (std::vector<QSize>{{800, 600}, {800, 600}}))
        << "the load switches the display, and the first showing switches it again";
}

}  // namespace
