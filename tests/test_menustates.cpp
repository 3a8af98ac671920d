// Which menu items are enabled, and whether the attract animation runs, after each event that changes them.
#include "tests/fixture.h"

using testing_support::BoardTest;

namespace {

class MenuStates;

struct Expected {
    bool playlit, hiscorelit, aboutlit, anim;
    friend bool operator==(const Expected&, const Expected&) = default;
    friend void PrintTo(const Expected& e, std::ostream* os)
    {
        *os << "START " << e.playlit << ", HI-SCORE " << e.hiscorelit << ", about " << e.aboutlit << ", anim " << e.anim;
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
    using BoardTest::pressBoardAt;

    Expected now()
    {
        return {board().playlit->isEnabled(), board().hiscorelit->isEnabled(), board().aboutlit->isEnabled(),
                board().anim->isEnabled()};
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
    {"about_opened", MenuStates::nothing, [](MenuStates& t) { t.pressQuestionMark(); }, {false, false, true, false}},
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
    {"board_press_with_no_panel_during_a_game", [](MenuStates& t) { t.startAndReachTheInputPhase(); },
     [](MenuStates& t) { t.pressBareBoard(); }, {true, false, false, false}},
};

INSTANTIATE_TEST_SUITE_P(Rows, MenuStates, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
