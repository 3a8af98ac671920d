// Which menu items take presses, and whether the attract animation runs: each event on its own,
// then the events as games and panels bring them about.
#include "core/menustate.h"
#include "tests/game_fixture.h"

namespace {

using core::MenuEvent;
using core::MenuState;
using testing_support::GameTest;

//                              START  HI-SCORE about  attract
constexpr MenuState kAllOn{true, true, true, true};
constexpr MenuState kAllOff{false, false, false, false};

struct Change {
    const char* name;
    MenuState from;
    MenuEvent event;
    bool gameUnderWay;
    MenuState to;
    friend void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }
};

class MenuChange : public ::testing::TestWithParam<Change> { };

TEST_P(MenuChange, SetsItsItemsAndLeavesTheOthers)
{
    const Change& c = GetParam();
    EXPECT_EQ(core::after(c.from, c.event, c.gameUnderWay), c.to);
}

// Each event from every item on and from every item off: what it sets shows in both, what it
// leaves alone stays as it was.
const Change kChanges[] = {
    {"start_takes_the_panels_and_stops_the_animation",
     kAllOn,
     MenuEvent::GameStarted,
     false,
     {true, false, false, false}},
    {"start_leaves_start_as_it_was", kAllOff, MenuEvent::GameStarted, false, kAllOff},
    // The mode button ends a game as cleanly as a game end does: both panels' items come back.
    {"abandoned_game_gives_the_panels_back", kAllOff, MenuEvent::GameAborted, false, {false, true, true, true}},
    {"abandoned_game_from_all_on", kAllOn, MenuEvent::GameAborted, false, kAllOn},
    {"game_end_without_a_name_gives_everything_back", kAllOff, MenuEvent::GameEndedMissed, false, kAllOn},
    {"name_prompt_gives_the_panels_back", kAllOff, MenuEvent::NamePromptOpened, false, {false, true, true, true}},
    {"name_prompt_from_all_on", kAllOn, MenuEvent::NamePromptOpened, false, kAllOn},
    {"name_stored_gives_the_panels_back", kAllOff, MenuEvent::NameStored, false, {false, true, true, true}},
    {"name_stored_from_all_on", kAllOn, MenuEvent::NameStored, false, kAllOn},
    {"about_opened", kAllOn, MenuEvent::AboutOpened, false, {false, false, true, false}},
    {"about_opened_leaves_the_about_item", kAllOff, MenuEvent::AboutOpened, false, kAllOff},
    {"about_closed", kAllOff, MenuEvent::AboutClosed, false, {true, true, false, true}},
    {"about_closed_from_all_on", kAllOn, MenuEvent::AboutClosed, false, kAllOn},
    {"scores_opened_from_the_menu", kAllOn, MenuEvent::ScoresOpenedFromMenu, false, {false, true, false, false}},
    {"scores_opened_leaves_hi_score", kAllOff, MenuEvent::ScoresOpenedFromMenu, false, kAllOff},
    {"scores_closed_from_the_menu", kAllOff, MenuEvent::ScoresClosedFromMenu, false, {true, false, true, true}},
    {"scores_closed_from_the_menu_from_all_on", kAllOn, MenuEvent::ScoresClosedFromMenu, false, kAllOn},
    {"scores_closed_by_a_press", kAllOff, MenuEvent::ScoresClosed, false, {true, false, true, true}},
    {"scores_closed_by_a_press_from_all_on", kAllOn, MenuEvent::ScoresClosed, false, kAllOn},
    // A panel left open by the last game's end and closed during the next game: START comes
    // back, the rest stays as the game set it.
    {"scores_closed_by_a_press_during_a_game",
     {true, false, false, false},
     MenuEvent::ScoresClosed,
     true,
     {true, false, false, false}},
    {"scores_closed_by_a_press_during_a_game_from_all_off",
     kAllOff,
     MenuEvent::ScoresClosed,
     true,
     {true, false, false, false}},
    {"scores_closed_by_a_score_box", kAllOff, MenuEvent::ScoresClosedByScoreBox, false, {false, false, false, true}},
    {"scores_closed_by_a_score_box_from_all_on", kAllOn, MenuEvent::ScoresClosedByScoreBox, false, kAllOn},
    {"scores_closed_by_a_score_box_during_a_game", kAllOff, MenuEvent::ScoresClosedByScoreBox, true, kAllOff},
};

INSTANTIATE_TEST_SUITE_P(Events, MenuChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& change) { return std::string(change.param.name); });

TEST(MenuState, EverythingIsOnAtTheStart) { EXPECT_EQ(MenuState{}, kAllOn); }

// The same events as the game and the panels bring them about, on the game and the attract
// animation with no window.
class MenuStates;

struct Steps {
    const char* name;
    void (*before)(MenuStates&);  // brings the game to where the event can happen
    void (*event)(MenuStates&);
    MenuState after;
    friend void PrintTo(const Steps& c, std::ostream* os) { *os << c.name; }
};

class MenuStates : public GameTest, public ::testing::WithParamInterface<Steps> {
public:
    using GameTest::advance;
    using GameTest::apply;
    using GameTest::game;
    using GameTest::play;
    using GameTest::promptShown;
    using GameTest::startWith;
    using GameTest::untilInput;

    void startAndReachThePlayersTurn()
    {
        startWith({1, 2});
        untilInput();
        ASSERT_TRUE(game.playerTurnOpened());
    }
    // A one-player game ended with 30 points and a name asked for.
    void reachTheNamePrompt()
    {
        play(1, "rrrw");
        ASSERT_TRUE(promptShown);
    }
    // The table shown by the end of a one-player name entry, and a new game started under it.
    void newGameUnderTheTableShownByTheEntry()
    {
        reachTheNamePrompt();
        game.enterName(QStringLiteral("Ann"));
        ASSERT_EQ(highScoresShownCount, 1);
        startWith({1});
    }

    static void nothing(MenuStates&) { }
};

TEST_P(MenuStates, AfterTheEvent)
{
    const Steps& row = GetParam();
    row.before(*this);
    ASSERT_FALSE(HasFatalFailure());
    row.event(*this);
    EXPECT_EQ(menu, row.after);
    EXPECT_EQ(attract.running(), row.after.attract) << "the animation runs as the menu says";
}

const Steps kSteps[] = {
    {"start_of_the_program", MenuStates::nothing, MenuStates::nothing, kAllOn},
    {"start", MenuStates::nothing, [](MenuStates& t) { t.startWith({1}); }, {true, false, false, false}},
    {"start_during_a_game",
     [](MenuStates& t) { t.startAndReachThePlayersTurn(); },
     [](MenuStates& t) { t.startWith({1}); },
     {true, false, false, false}},
    {"mode_button_abandons_the_game", [](MenuStates& t) { t.startAndReachThePlayersTurn(); },
     [](MenuStates& t) { t.game.switchMode(); }, kAllOn},
    {"mode_button_during_the_first_playback",
     [](MenuStates& t) {
         t.startWith({1});
         t.advance(500);
     },
     [](MenuStates& t) { t.game.switchMode(); },
     {true, false, false, false}},
    {"game_end_score_too_low", [](MenuStates& t) { t.startAndReachThePlayersTurn(); },
     [](MenuStates& t) { t.game.press(core::Ball::Green); }, kAllOn},
    {"game_end_a_player_is_asked_for_a_name", [](MenuStates& t) { t.play(1, "rrr"); },
     [](MenuStates& t) {
         t.untilInput();
         t.game.press(core::Ball::Green);
     },
     kAllOn},
    {"name_entered_and_stored_one_player", [](MenuStates& t) { t.reachTheNamePrompt(); },
     [](MenuStates& t) { t.game.enterName(QStringLiteral("Ann")); }, kAllOn},
    // Both players on the table: the first name is stored, the second one ends the entry and
    // the table is shown over a menu that stays usable.
    {"name_entry_ends_two_players",
     [](MenuStates& t) {
         t.play(2, "rrrrrrrrrrw");  // player 1 40 points, player 2 60
         t.game.enterName(QStringLiteral("Bo"));
         ASSERT_TRUE(t.promptShown) << "the second player is asked too";
     },
     [](MenuStates& t) { t.game.enterName(QStringLiteral("Cy")); }, kAllOn},
    {"about_opened",
     MenuStates::nothing,
     [](MenuStates& t) { t.apply(MenuEvent::AboutOpened); },
     {false, false, true, false}},
    {"about_closed", [](MenuStates& t) { t.apply(MenuEvent::AboutOpened); },
     [](MenuStates& t) { t.apply(MenuEvent::AboutClosed); }, kAllOn},
    {"about_opened_during_the_name_prompt",
     [](MenuStates& t) { t.reachTheNamePrompt(); },
     [](MenuStates& t) { t.apply(MenuEvent::AboutOpened); },
     {false, false, true, false}},
    {"hiscore_opened",
     MenuStates::nothing,
     [](MenuStates& t) { t.apply(MenuEvent::ScoresOpenedFromMenu); },
     {false, true, false, false}},
    {"hiscore_closed_by_hiscore", [](MenuStates& t) { t.apply(MenuEvent::ScoresOpenedFromMenu); },
     [](MenuStates& t) { t.apply(MenuEvent::ScoresClosedFromMenu); }, kAllOn},
    {"hiscore_closed_by_a_press", [](MenuStates& t) { t.apply(MenuEvent::ScoresOpenedFromMenu); },
     [](MenuStates& t) { t.apply(MenuEvent::ScoresClosed); }, kAllOn},
    {"hiscore_closed_by_a_score_box",
     [](MenuStates& t) { t.apply(MenuEvent::ScoresOpenedFromMenu); },
     [](MenuStates& t) { t.apply(MenuEvent::ScoresClosedByScoreBox); },
     {false, true, false, true}},
    {"hiscore_opened_during_the_name_prompt_then_the_name_entered",
     [](MenuStates& t) {
         t.reachTheNamePrompt();
         t.apply(MenuEvent::ScoresOpenedFromMenu);
     },
     [](MenuStates& t) { t.game.enterName(QStringLiteral("Ann")); },
     {false, true, true, true}},
    {"table_from_the_entry_closed_by_a_press_during_the_next_game",
     [](MenuStates& t) { t.newGameUnderTheTableShownByTheEntry(); },
     [](MenuStates& t) { t.apply(MenuEvent::ScoresClosed); },
     {true, false, false, false}},
    {"table_from_the_entry_closed_by_a_score_box_during_the_next_game",
     [](MenuStates& t) { t.newGameUnderTheTableShownByTheEntry(); },
     [](MenuStates& t) { t.apply(MenuEvent::ScoresClosedByScoreBox); },
     {true, false, false, false}},
    {"table_from_the_entry_closed_during_the_next_game_which_then_ends",
     [](MenuStates& t) {
         t.newGameUnderTheTableShownByTheEntry();
         t.apply(MenuEvent::ScoresClosed);
         t.untilInput();
     },
     [](MenuStates& t) { t.game.press(core::Ball::Green); }, kAllOn},
};

INSTANTIATE_TEST_SUITE_P(Rows, MenuStates, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Steps>& row) { return std::string(row.param.name); });

using GameMenuEvents = GameTest;

TEST_F(GameMenuEvents, AModeSwitchWithoutAnAbandonedGameChangesNothing)
{
    startWith({1});
    advance(500);
    game.switchMode();
    EXPECT_EQ(menuEvents, std::vector<MenuEvent>{MenuEvent::GameStarted});
}

TEST_F(GameMenuEvents, TheTableShownAtTheEndOfATwoPlayerEntryChangesNothing)
{
    play(2, "rrrrrrrrrrw");  // player 1 40 points, player 2 60: both on the table
    game.enterName(QStringLiteral("Bo"));
    game.enterName(QStringLiteral("Cy"));
    ASSERT_EQ(highScoresShownCount, 1);
    EXPECT_EQ(menuEvents,
              (std::vector<MenuEvent>{MenuEvent::GameStarted, MenuEvent::NamePromptOpened, MenuEvent::NameStored,
                                      MenuEvent::NamePromptOpened, MenuEvent::NameStored}));
}

}  // namespace
