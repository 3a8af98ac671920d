// Which menu items are enabled, and whether the attract animation runs, after each event that changes them.
#include "scores/scorefile.h"
#include "scores/scoretable.h"
#include "tests/fixture.h"

#include <QFile>
#include <QTest>

using testing_support::BoardTest;

namespace {

class MenuStates;

enum class Panel { none, about, scores, both };  // which panel is open

struct Expected {
    bool playlit, hiscorelit, aboutlit, anim;
    Panel open = Panel::none;
    friend bool operator==(const Expected&, const Expected&) = default;
    friend void PrintTo(const Expected& e, std::ostream* os)
    {
        *os << "START " << e.playlit << ", HI-SCORE " << e.hiscorelit << ", about " << e.aboutlit << ", anim " << e.anim
            << ", open panel " << int(e.open);
    }
};

struct Row {
    const char* name;
    void (*before)(MenuStates&);  // brings the board to where the event can happen
    void (*event)(MenuStates&);
    Expected after;
};

class MenuStates : public BoardTest, public ::testing::WithParamInterface<Row> {
public:
    using BoardTest::advance;
    using BoardTest::p;
    using BoardTest::board;
    using BoardTest::press;
    using BoardTest::pressBall;
    using BoardTest::pressBoardAt;

    void SetUp() override
    {
        BoardTest::SetUp();
        // The usual table, lowest score 20, so the panel loads without a message.
        QFile f(p.folder.path() + QStringLiteral("/score.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(scores::writeScoreFile(scores::defaultTable()));
    }

    Expected now()
    {
        const bool about = !board().envabout->isHidden();
        const bool scores = board().loadedScoretable() && !board().loadedScoretable()->isHidden();
        return {board().playlit->isEnabled(), board().hiscorelit->isEnabled(), board().aboutlit->isEnabled(),
                board().anim->isEnabled(), about && scores ? Panel::both : about ? Panel::about : scores ? Panel::scores : Panel::none};
    }
    void pressItem(QPoint at)
    {
        // Qt drops a move to where the pointer already is, so come from a pixel away.
        moveBoardAt(at + QPoint(0, 1));
        moveBoardAt(at);
        pressBoardAt(at);
    }
    void pressStart() { pressItem({750, 320}); }
    void pressQuestionMark() { pressItem({718, 36}); }
    void pressModeButton() { pressItem({740, 370}); }
    void pressBareBoard() { pressBoardAt({120, 300}); }
    void startAndReachTheInputPhase()
    {
        p.random.pushBalls({1, 2});
        pressStart();
        advance(1500);
        ASSERT_TRUE(game().yourturn);
    }
    QPoint inAbout(QPoint local) const { return board_->envabout->geometry().topLeft() + local; }
    void pressHiscore() { pressItem({750, 420}); }
    scores::scoretable& panel() { return board().scoretable(); }
    void waitForInput()
    {
        for (int i = 0; i < 300 && (board().Timer1->isEnabled() || board().offbut->isEnabled() || board().launch->isEnabled()); ++i)
            advance(100);
        ASSERT_TRUE(game().yourturn);
    }
    // A game on red balls only: 'r' presses red (right), 'w' presses green (wrong, the end).
    void play(int players, const std::string& presses)
    {
        if (game().nbplayers != players)
            pressModeButton();
        p.random.pushBalls(std::vector<int>(presses.size(), 1));
        pressStart();
        for (char c : presses) {
            waitForInput();
            pressBall(c == 'r' ? 1 : 2);
        }
    }
    // Player 1 ends a one-player game with 30 points and is asked for a name.
    void reachTheNamePrompt()
    {
        play(1, "rrrw");
        ASSERT_FALSE(board().scoreget->isHidden());
    }
    void enterName() { QTest::keyClick(board().scoreget, Qt::Key_Return); }

    static void nothing(MenuStates&) {}
};

TEST_P(MenuStates, AfterTheEvent)
{
    const Row& row = GetParam();
    row.before(*this);
    row.event(*this);
    EXPECT_EQ(now(), row.after);
}

// All three items and the animation as the load leaves them, and each event from there.
const Row kRows[] = {
    {"load", MenuStates::nothing, MenuStates::nothing, {true, true, true, true}},
    {"START", MenuStates::nothing, [](MenuStates& t) { t.pressStart(); }, {true, false, false, false}},
    {"START_during_a_game", [](MenuStates& t) { t.startAndReachTheInputPhase(); }, [](MenuStates& t) { t.pressStart(); },
     {true, false, false, false}},
    // The abort ends the game as cleanly as a game end does, so it gives back the two items too.
    {"mode_button_aborts_the_game", [](MenuStates& t) { t.startAndReachTheInputPhase(); },
     [](MenuStates& t) { t.pressModeButton(); }, {true, true, true, true}},
    {"mode_button_during_the_first_playback",
     [](MenuStates& t) {
         t.p.random.pushBalls({1});
         t.pressStart();
         t.advance(500);
     },
     [](MenuStates& t) { t.pressModeButton(); }, {true, false, false, false}},
    {"about_opened", MenuStates::nothing, [](MenuStates& t) { t.pressQuestionMark(); }, {false, false, true, false, Panel::about}},
    {"about_closed_by_the_question_mark", [](MenuStates& t) { t.pressQuestionMark(); },
     [](MenuStates& t) { t.pressQuestionMark(); }, {true, true, true, true}},
    {"about_closed_by_its_picture", [](MenuStates& t) { t.pressQuestionMark(); },
     [](MenuStates& t) { t.pressBoardAt(t.inAbout({8, 370})); }, {true, true, true, true}},
    {"about_closed_by_its_title", [](MenuStates& t) { t.pressQuestionMark(); },
     [](MenuStates& t) { t.pressBoardAt(t.inAbout({140, 40})); }, {true, true, true, true}},
    {"about_closed_by_its_credits", [](MenuStates& t) { t.pressQuestionMark(); },
     [](MenuStates& t) { t.pressBoardAt(t.inAbout({120, 200})); }, {true, true, true, true}},
    {"about_closed_by_a_press_on_the_board", [](MenuStates& t) { t.pressQuestionMark(); },
     [](MenuStates& t) { t.pressBareBoard(); }, {true, true, true, true}},
    {"game_end_score_too_low", [](MenuStates& t) { t.startAndReachTheInputPhase(); },
     [](MenuStates& t) { t.pressBall(2); }, {true, true, true, true}},
    {"game_end_a_player_is_asked_for_a_name", [](MenuStates& t) { t.play(1, "rrr"); },
     [](MenuStates& t) {
         t.waitForInput();
         t.pressBall(2);
     },
     {true, true, true, true}},
    {"name_entered_and_stored_one_player", [](MenuStates& t) { t.reachTheNamePrompt(); },
     [](MenuStates& t) { t.enterName(); }, {true, true, true, true, Panel::scores}},
    // Both players on the table: the first name is stored, the second one ends the entry and
    // the panel is shown over a menu that stays usable.
    {"name_entry_ends_and_shows_the_panel_two_players",
     [](MenuStates& t) {
         t.play(2, "rrrrrrrrrrw");  // player 1 40 points, player 2 60
         t.enterName();
         ASSERT_FALSE(t.board().scoreget->isHidden()) << "the second player is asked too";
     },
     [](MenuStates& t) { t.enterName(); }, {true, true, true, true, Panel::scores}},
    {"hiscore_opened", MenuStates::nothing, [](MenuStates& t) { t.pressHiscore(); }, {false, true, false, false, Panel::scores}},
    {"hiscore_closed_by_hiscore", [](MenuStates& t) { t.pressHiscore(); }, [](MenuStates& t) { t.pressHiscore(); },
     {true, true, true, true}},
    {"hiscore_closed_by_a_press_in_the_panel", [](MenuStates& t) { t.pressHiscore(); },
     [](MenuStates& t) { t.press(&t.panel(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }, {true, true, true, true}},
    {"hiscore_closed_by_a_click_on_a_name", [](MenuStates& t) { t.pressHiscore(); },
     [](MenuStates& t) { t.press(t.panel().Label[0]); }, {true, true, true, true}},
    {"hiscore_closed_by_a_click_on_a_score", [](MenuStates& t) { t.pressHiscore(); },
     [](MenuStates& t) { t.press(t.panel().Label1[9]); }, {true, true, true, true}},
    {"hiscore_closed_by_a_click_on_the_status_line", [](MenuStates& t) { t.pressHiscore(); },
     [](MenuStates& t) { t.pressBoardAt({100, 118}); }, {true, true, true, true}},
    {"hiscore_closed_by_a_press_on_the_board", [](MenuStates& t) { t.pressHiscore(); },
     [](MenuStates& t) { t.pressBareBoard(); }, {true, true, true, true}},
    {"hiscore_closed_by_a_click_on_a_score_box", [](MenuStates& t) { t.pressHiscore(); },
     [](MenuStates& t) { t.pressBoardAt(t.board().scorelabel[0]->geometry().center()); }, {false, true, false, true}},
    // The minimise button hides the high-score panel and takes none of the steps of its closing.
    {"minimise_with_the_hiscore_panel_open", [](MenuStates& t) { t.pressHiscore(); },
     [](MenuStates& t) { t.pressItem({768, 36}); }, {false, true, false, false}},
    {"minimise_with_the_about_panel_open", [](MenuStates& t) { t.pressQuestionMark(); },
     [](MenuStates& t) { t.pressItem({768, 36}); }, {false, false, true, false, Panel::about}},
    {"board_press_with_no_panel_during_a_game", [](MenuStates& t) { t.startAndReachTheInputPhase(); },
     [](MenuStates& t) { t.pressBareBoard(); }, {true, false, false, false}},
};

INSTANTIATE_TEST_SUITE_P(Rows, MenuStates, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
