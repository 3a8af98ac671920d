// Playing from the keyboard: every key asks for what a click asks for, through the real window
// and the virtual clock, beside the mouse; and the key map on its own.
#include "core/texts.h"
#include "tests/fixture.h"
#include "ui/boardkeys.h"
#include "ui/exitpage.h"
#include "ui/heldkeys.h"
#include "ui/highscorepanel.h"
#include "ui/layout.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using core::Ball;
using testing_support::ApplicationTest;
using testing_support::BoardTest;
using testing_support::MenuSeen;
using testing_support::OpenPanel;
using ui::MenuItem;

namespace ui {
inline void PrintTo(const KeyIntent& intent, std::ostream* os)
{
    static const char* const items[] = {"START", "mode", "HI-SCORE", "EXIT", "about", "minimise"};
    if (const auto* ball = std::get_if<core::Ball>(&intent))
        *os << "ball " << core::numberOf(*ball);
    else if (const auto* item = std::get_if<MenuItem>(&intent))
        *os << items[int(*item)];
    else if (std::holds_alternative<ClosePanel>(intent))
        *os << "close the panel";
    else if (std::holds_alternative<ToggleMute>(intent))
        *os << "mute";
    else
        *os << "nothing";
}
}  // namespace ui

namespace {

namespace texts = core::texts;

TEST(KeyMap, WhatEachKeyAsksFor)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier, shift = Qt::ShiftModifier,
                                ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        ui::KeyIntent want;
    };
    const Case cases[] = {
        {"1", Qt::Key_1, none, Ball::Red},
        {"2", Qt::Key_2, none, Ball::Green},
        {"3", Qt::Key_3, none, Ball::Blue},
        {"4", Qt::Key_4, none, Ball::Yellow},
        {"5", Qt::Key_5, none, {}},
        {"0", Qt::Key_0, none, {}},
        {"Shift+1, as layouts that type digits with Shift give it", Qt::Key_1, shift, Ball::Red},
        // The keypad by place: 7 top left, 9 top right, 3 bottom right, 1 bottom left.
        {"keypad 7", Qt::Key_7, pad, Ball::Red},
        {"keypad 9", Qt::Key_9, pad, Ball::Green},
        {"keypad 3", Qt::Key_3, pad, Ball::Blue},
        {"keypad 1", Qt::Key_1, pad, Ball::Yellow},
        {"keypad 7, Num Lock off", Qt::Key_Home, pad, Ball::Red},
        {"keypad 9, Num Lock off", Qt::Key_PageUp, pad, Ball::Green},
        {"keypad 3, Num Lock off", Qt::Key_PageDown, pad, Ball::Blue},
        {"keypad 1, Num Lock off", Qt::Key_End, pad, Ball::Yellow},
        {"keypad 2", Qt::Key_2, pad, {}},
        {"keypad 4", Qt::Key_4, pad, {}},
        {"Home of the arrow block", Qt::Key_Home, none, {}},
        {"Space", Qt::Key_Space, none, MenuItem::Start},
        {"Tab", Qt::Key_Tab, none, MenuItem::Mode},
        {"Shift+Tab", Qt::Key_Backtab, shift, MenuItem::Mode},
        {"H", Qt::Key_H, none, MenuItem::HighScores},
        {"Shift+H", Qt::Key_H, shift, MenuItem::HighScores},
        {"F1", Qt::Key_F1, none, MenuItem::About},
        {"Escape", Qt::Key_Escape, none, ui::ClosePanel{}},
        {"M", Qt::Key_M, none, ui::ToggleMute{}},
        {"Shift+M", Qt::Key_M, shift, ui::ToggleMute{}},
        {"Ctrl+M", Qt::Key_M, ctrl, {}},
        {"Ctrl+Q", Qt::Key_Q, ctrl, MenuItem::Exit},
        {"Ctrl+Shift+Q", Qt::Key_Q, ctrl | shift, MenuItem::Exit},
        {"Q", Qt::Key_Q, none, {}},
        {"Alt+Q", Qt::Key_Q, alt, {}},
        {"Ctrl+Alt+Q", Qt::Key_Q, ctrl | alt, {}},
        {"Ctrl+1", Qt::Key_1, ctrl, {}},
        {"Ctrl+Shift+2, the reveal's modifiers", Qt::Key_2, ctrl | shift, {}},
        {"Alt+H", Qt::Key_H, alt, {}},
        {"Ctrl+Tab", Qt::Key_Tab, ctrl, {}},
        {"Meta+Space", Qt::Key_Space, Qt::MetaModifier, {}},
        {"Enter", Qt::Key_Return, none, {}},
        {"keypad Enter", Qt::Key_Enter, pad, {}},
        {"Ctrl itself", Qt::Key_Control, ctrl, {}},
        {"Shift itself", Qt::Key_Shift, shift, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::keyIntent(c.key, c.modifiers), c.want) << c.what;
}

class Keys : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        p.writeScoreFile(core::defaultTable());  // lowest score 20
    }
    // Ball n's key: its digit, or its place on the keypad.
    void ballKey(int n, bool keypad = false)
    {
        static constexpr Qt::Key kByPlace[] = {Qt::Key_7, Qt::Key_9, Qt::Key_3, Qt::Key_1};
        if (keypad)
            key(kByPlace[n - 1], Qt::KeypadModifier);
        else
            key(Qt::Key(Qt::Key_0 + n));
    }
    // The sequence repeated by keys, digits and keypad in turn, each once the balls take presses.
    void repeatByKeys()
    {
        const std::vector<Ball> sequence = game().sequence();
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            advance(core::MemoryGame::kReleaseMs);
            ballKey(core::numberOf(sequence[i]), i % 2 == 1);
        }
    }
    // A one-player game on red balls started by Space: n rounds repeated by keys, then a miss.
    void playToAPrompt(int rounds)
    {
        p.random.pushBalls({1});
        key(Qt::Key_Space);
        for (int r = 0; r < rounds; ++r) {
            untilInput();
            repeatByKeys();
        }
        untilPressable();
        ballKey(2);
    }
    // Replaces the name box's text by keys, as a player would.
    void typeName(const QString& name)
    {
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        type(name);
    }
    bool anyItemLit()
    {
        for (MenuItem item : {MenuItem::Start, MenuItem::Mode, MenuItem::HighScores, MenuItem::Exit, MenuItem::About})
            if (board().menuItemLit(item))
                return true;
        return false;
    }
    QWidget* activeWindow()
    {
        QCoreApplication::processEvents();
        return QApplication::activeWindow();
    }
};

TEST_F(Keys, AWholeGameFromStartToTheTableWithoutTheMouse)
{
    p.random.pushBalls({2, 4, 1, 3});
    key(Qt::Key_Space);
    EXPECT_EQ(status(), texts::kThrowing);
    EXPECT_EQ(menuSeen(), (MenuSeen{true, false, false, false}));

    // Round one: the key presses the ball as a click does, light, sound and score.
    untilInput();
    advance(core::MemoryGame::kReleaseMs);
    const std::size_t sounded = p.sound.played.size();
    ballKey(2);
    EXPECT_TRUE(bright(2));
    EXPECT_EQ(enabledBalls(), 1) << "the other three are disabled";
    ASSERT_EQ(p.sound.played.size(), sounded + 1);
    EXPECT_EQ(p.sound.played.back().path, soundFile(2));
    EXPECT_EQ(p.sound.played.back().at, now());
    EXPECT_EQ(board().scoreText(1), "10");

    // Round two: the first press is held lit for 500 ms, then every ball takes presses again.
    untilInput();
    advance(core::MemoryGame::kReleaseMs);
    ballKey(2, true);  // keypad 9, top right
    advance(core::MemoryGame::kReleaseMs - 1);
    EXPECT_TRUE(bright(2));
    EXPECT_EQ(enabledBalls(), 1);
    advance(1);
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(enabledBalls(), 4);
    ballKey(4);
    EXPECT_EQ(board().scoreText(1), "30");

    untilInput();
    ASSERT_EQ(game().sequence(), (std::vector<Ball>{Ball::Green, Ball::Yellow, Ball::Red}));
    repeatByKeys();
    EXPECT_EQ(board().scoreText(1), "60");

    // Round four: a wrong key ends the game; 60 points reach the table.
    untilPressable();
    ballKey(1, true);  // keypad 7 is red, the fourth round begins with green
    ASSERT_TRUE(board().namePromptShown());
    EXPECT_EQ(status(), texts::kPlayer1EnterName);
    typeName("Kim");
    key(Qt::Key_Return);
    EXPECT_EQ(status(), texts::kWaitingAfterEntry);
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(panel().nameAt(7), "Kim");
    EXPECT_EQ(panel().scoreAt(7), "60");

    // The panel is a window of its own and has the keyboard now; the board's keys work there.
    EXPECT_EQ(activeWindow(), &panel());
    key(Qt::Key_H);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(status(), texts::kWaitingAfterMenu) << "as HI-SCORE closes it";
    EXPECT_EQ(activeWindow(), &board()) << "the board takes the keyboard back";

    key(Qt::Key_Space);
    EXPECT_EQ(status(), texts::kThrowing);
    EXPECT_EQ(game().phase(), core::Phase::Playback);
    EXPECT_EQ(board().scoreText(1), "0");
}

TEST_F(Keys, DuringAPlaybackBallKeysAreJudgedAndALitOrDisabledBallTakesNone)
{
    p.random.pushBalls({2, 2});
    key(Qt::Key_Space);

    // The first playback: every ball is disabled.
    advance(500);
    for (int n = 1; n <= 4; ++n)
        ballKey(n);
    EXPECT_EQ(game().phase(), core::Phase::Playback);
    EXPECT_TRUE(p.sound.played.empty());
    EXPECT_EQ(board().scoreText(1), "0");

    untilInput();
    advance(core::MemoryGame::kReleaseMs);
    ballKey(2);
    const std::int64_t completed = now();

    // The next playback lights green at +1100 ms; the release of the completing press has
    // enabled every ball by then. Lit, green takes no key, and the key is no wrong press either.
    advance(1100);
    ASSERT_TRUE(bright(2));
    ASSERT_EQ(game().phase(), core::Phase::Playback);
    const std::size_t sounded = p.sound.played.size();
    ballKey(2);
    EXPECT_EQ(p.sound.played.size(), sounded) << "the game takes no press on a lit ball";
    EXPECT_EQ(game().inputIndex(), 0);
    EXPECT_EQ(board().scoreText(1), "10");

    // At rest again, green's key is judged against the first element, during the playback.
    advance(core::MemoryGame::kReleaseMs);
    ballKey(2);
    EXPECT_EQ(board().scoreText(1), "20");
    EXPECT_EQ(game().inputIndex(), 1);
    EXPECT_EQ(game().phase(), core::Phase::Playback);
    EXPECT_EQ(now() - completed, 1600);

    // The input phase goes on where the keys left off; a wrong key ends the game at once.
    untilPressable();
    ballKey(3);
    EXPECT_EQ(status(), texts::kPlayer1EnterName) << "20 points reach the table";
}

// What the board shows after one key.
struct Seen {
    MenuSeen menu;
    QString status;
    core::Phase phase;
    int players;
    friend bool operator==(const Seen&, const Seen&) = default;
    friend void PrintTo(const Seen& s, std::ostream* os)
    {
        PrintTo(s.menu, os);
        *os << ", \"" << s.status.toStdString() << "\", phase " << int(s.phase) << ", " << s.players << " player(s)";
    }
};

class MenuKeys;

struct MenuKeyRow {
    const char* name;
    void (*before)(MenuKeys&);
    Qt::Key key;
    MenuSeen menu;
    const QString* status;  // null: as before the key
    core::Phase phase;
    int players;
    friend void PrintTo(const MenuKeyRow& row, std::ostream* os) { *os << row.name; }
};

class MenuKeys : public Keys, public ::testing::WithParamInterface<MenuKeyRow> {
public:
    using Keys::pressItem;
    using Keys::untilInput;
    void startToInput()
    {
        p.random.pushBalls({3});
        pressItem(MenuItem::Start);
        untilInput();
    }
    Seen seen() { return {menuSeen(), status(), game().phase(), game().playerCount()}; }
};

TEST_P(MenuKeys, AsTheMouseWouldPressTheItem)
{
    const MenuKeyRow& row = GetParam();
    row.before(*this);
    const QString before = status();
    key(row.key);
    EXPECT_EQ(seen(), (Seen{row.menu, row.status ? *row.status : before, row.phase, row.players}));
}

void idle(MenuKeys&) { }
void inInput(MenuKeys& t) { t.startToInput(); }
void aboutOpen(MenuKeys& t) { t.pressItem(MenuItem::About); }
void scoresOpen(MenuKeys& t) { t.pressItem(MenuItem::HighScores); }

using core::Phase;
const MenuSeen kIdle{true, true, true, true};
const MenuSeen kInGame{true, false, false, false};
const MenuSeen kAbout{false, false, true, false, OpenPanel::About};
const MenuSeen kScores{false, true, false, false, OpenPanel::HighScores};

const MenuKeyRow kMenuKeyRows[] = {
    {"idle_space_starts", idle, Qt::Key_Space, kInGame, &texts::kThrowing, Phase::Playback, 1},
    {"idle_tab_switches_the_mode", idle, Qt::Key_Tab, kIdle, &texts::kTwoPlayerMode, Phase::Idle, 2},
    {"idle_h_opens_the_table", idle, Qt::Key_H, kScores, &texts::kShowingHighScores, Phase::Idle, 1},
    {"idle_f1_opens_the_about_panel", idle, Qt::Key_F1, kAbout, nullptr, Phase::Idle, 1},
    {"idle_escape_does_nothing", idle, Qt::Key_Escape, kIdle, nullptr, Phase::Idle, 1},
    // During a game START stays usable, HI-SCORE and the about item are disabled.
    {"input_space_starts_again", inInput, Qt::Key_Space, kInGame, &texts::kThrowing, Phase::Playback, 1},
    {"input_tab_aborts", inInput, Qt::Key_Tab, kIdle, &texts::kTwoPlayerMode, Phase::Idle, 2},
    {"input_h_disabled", inInput, Qt::Key_H, kInGame, nullptr, Phase::Input, 1},
    {"input_f1_disabled", inInput, Qt::Key_F1, kInGame, nullptr, Phase::Input, 1},
    // The about panel disables START and HI-SCORE; F1 and Escape close it without a message.
    {"about_space_disabled", aboutOpen, Qt::Key_Space, kAbout, nullptr, Phase::Idle, 1},
    {"about_h_disabled", aboutOpen, Qt::Key_H, kAbout, nullptr, Phase::Idle, 1},
    {"about_f1_closes", aboutOpen, Qt::Key_F1, kIdle, nullptr, Phase::Idle, 1},
    {"about_escape_closes", aboutOpen, Qt::Key_Escape, kIdle, nullptr, Phase::Idle, 1},
    {"about_tab_switches_the_mode", aboutOpen, Qt::Key_Tab, kAbout, &texts::kTwoPlayerMode, Phase::Idle, 2},
    // The table opened by HI-SCORE disables START and the about item. The panel has the
    // keyboard: these keys reach the board through it.
    {"scores_space_disabled", scoresOpen, Qt::Key_Space, kScores, nullptr, Phase::Idle, 1},
    {"scores_f1_disabled", scoresOpen, Qt::Key_F1, kScores, nullptr, Phase::Idle, 1},
    {"scores_h_closes", scoresOpen, Qt::Key_H, kIdle, &texts::kWaitingAfterMenu, Phase::Idle, 1},
    {"scores_escape_closes_as_a_press_on_it", scoresOpen, Qt::Key_Escape, kIdle, &texts::kWaitingAfterPress,
     Phase::Idle, 1},
    {"scores_tab_switches_the_mode", scoresOpen, Qt::Key_Tab, kScores, &texts::kTwoPlayerMode, Phase::Idle, 2},
};

INSTANTIATE_TEST_SUITE_P(Rows, MenuKeys, ::testing::ValuesIn(kMenuKeyRows),
                         [](const ::testing::TestParamInfo<MenuKeyRow>& row) { return std::string(row.param.name); });

TEST_F(Keys, EachMenuKeyLightsItsItemWhileHeldEnabledOrNot)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        MenuItem item;
    };
    const Case cases[] = {
        {Qt::Key_Space, Qt::NoModifier, MenuItem::Start},  {Qt::Key_Tab, Qt::NoModifier, MenuItem::Mode},
        {Qt::Key_H, Qt::NoModifier, MenuItem::HighScores}, {Qt::Key_F1, Qt::NoModifier, MenuItem::About},
        {Qt::Key_Q, Qt::ControlModifier, MenuItem::Exit},
    };
    // HI-SCORE and the about item are disabled during a game, and stay lit while their key is held.
    for (bool inGame : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "item " << int(c.item) << (inGame ? " during a game" : " idle"));
            restart();
            if (inGame) {
                p.random.pushBalls({1});
                pressItem(MenuItem::Start);
            }
            moveBoardAt(kBareBoard);
            ASSERT_FALSE(anyItemLit());
            keyDown(c.key, c.modifiers);
            EXPECT_TRUE(board().menuItemLit(c.item));
            advance(2000);  // however long it is held
            EXPECT_TRUE(board().menuItemLit(c.item));
            // Let go wherever the keyboard is now (H opens the table, a window of its own).
            keyUp(c.key, c.modifiers);
            EXPECT_FALSE(anyItemLit());
        }
    }

    // An item the pointer lit stays lit after its key, before or while the key is held.
    restart();
    lightItem(MenuItem::Mode);
    key(Qt::Key_Tab);
    EXPECT_TRUE(board().menuItemLit(MenuItem::Mode));
    moveBoardAt(kBareBoard);
    keyDown(Qt::Key_F1);
    lightItem(MenuItem::About);
    keyUp(Qt::Key_F1);
    EXPECT_TRUE(board().menuItemLit(MenuItem::About));
}

TEST_F(Keys, AKeyHeldDownDoesNotRepeat)
{
    // The window system repeats a held key as releases and presses marked as repeats.
    auto repeat = [this](Qt::Key k, int times) {
        for (int i = 0; i < times; ++i) {
            keyUp(k, Qt::NoModifier, true);
            keyDown(k, Qt::NoModifier, true);
        }
    };

    // A ball: the repeats come after the release has put it back at rest.
    p.random.pushBalls({1, 1});
    key(Qt::Key_Space);
    untilInput();
    repeatByKeys();
    untilPressable();
    keyDown(Qt::Key_1);
    advance(core::MemoryGame::kReleaseMs);
    ASSERT_TRUE(allAtRest());
    repeat(Qt::Key_1, 3);
    keyUp(Qt::Key_1);
    EXPECT_EQ(board().scoreText(1), "20");
    EXPECT_EQ(game().inputIndex(), 1);

    // START: the game it started goes on.
    keyDown(Qt::Key_Space);
    advance(1000);
    ASSERT_EQ(game().phase(), core::Phase::Input);
    repeat(Qt::Key_Space, 3);
    EXPECT_EQ(game().phase(), core::Phase::Input);
    EXPECT_TRUE(board().menuItemLit(MenuItem::Start)) << "lit through the repeats";
    keyUp(Qt::Key_Space);
    EXPECT_FALSE(board().menuItemLit(MenuItem::Start));

    // The mode button switches once.
    keyDown(Qt::Key_Tab);
    repeat(Qt::Key_Tab, 3);
    keyUp(Qt::Key_Tab);
    EXPECT_EQ(game().playerCount(), 2);
}

TEST_F(Keys, ThePromptKeepsEveryKeyWhileShownAlsoWithTheTableInFront)
{
    playToAPrompt(2);  // 30 points
    ASSERT_TRUE(board().namePromptShown());
    ASSERT_EQ(board().nameText(), texts::kNamePrompt);
    QSignalSpy exits(&board(), &ui::BoardWindow::exitPressed);

    // The box takes them all: the menu, the mode, the panels and the balls stay as they are.
    for (Qt::Key k : {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_H, Qt::Key_F1, Qt::Key_Escape})
        key(k);
    key(Qt::Key_Q, Qt::ControlModifier);
    key(Qt::Key_1);
    key(Qt::Key_7, Qt::KeypadModifier);
    EXPECT_TRUE(board().namePromptShown());
    EXPECT_EQ(keyTarget()->objectName(), "nameBox") << "Tab moved the focus";
    EXPECT_EQ(status(), texts::kPlayer1EnterName);
    EXPECT_EQ(menuSeen(), (MenuSeen{true, true, true, true}));
    EXPECT_EQ(game().playerCount(), 1);
    EXPECT_EQ(exits.count(), 0);
    EXPECT_FALSE(anyItemLit());
    EXPECT_EQ(board().nameText(), texts::kNamePrompt + " h17");

    // HI-SCORE is usable during a prompt; its panel takes the keyboard, and the keys still go
    // to the box.
    pressItem(MenuItem::HighScores);
    moveBoardAt(kBareBoard);
    ASSERT_EQ(activeWindow(), &panel());
    typeName("Jo");
    key(Qt::Key_H);
    key(Qt::Key_Escape);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(board().nameText(), "Joh");
    key(Qt::Key_Return);
    EXPECT_FALSE(board().namePromptShown());
    EXPECT_EQ(panel().nameAt(9), "Joh");
    EXPECT_EQ(panel().scoreAt(9), "30");

    // The box is gone: the keys are the board's again.
    key(Qt::Key_Escape);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(status(), texts::kWaitingAfterPress);
}

TEST_F(Keys, EscapeClosesThePanelInFrontAsAClickOnItWould)
{
    // Nothing open: Escape does not even load the table, where a press on the board would.
    QFile::remove(p.scoreFile());
    restart();
    key(Qt::Key_Escape);
    EXPECT_EQ(loadedPanel(), nullptr);
    EXPECT_TRUE(p.messages.shown.empty());
    p.writeScoreFile(core::defaultTable());
    restart();

    // A name entry leaves the table open and the about item usable: the table, a window above
    // the board, closes first.
    playToAPrompt(2);
    key(Qt::Key_Return);
    ASSERT_TRUE(panelShown());
    key(Qt::Key_F1);
    ASSERT_EQ(menuSeen().open, OpenPanel::Both);
    key(Qt::Key_Escape);
    EXPECT_EQ(menuSeen().open, OpenPanel::About);
    EXPECT_EQ(status(), texts::kWaitingAfterPress);
    key(Qt::Key_Escape);
    EXPECT_EQ(menuSeen(), (MenuSeen{true, true, true, true}));

    // A table left open by a game's end stays open into the next game, where HI-SCORE is
    // disabled: Escape still closes it.
    playToAPrompt(2);
    key(Qt::Key_Return);
    p.random.pushBalls({1});
    key(Qt::Key_Space);
    ASSERT_TRUE(panelShown());
    key(Qt::Key_H);
    EXPECT_TRUE(panelShown());
    key(Qt::Key_Escape);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(game().phase(), core::Phase::Playback) << "the game goes on";
}

TEST_F(Keys, TheRevealStillWantsCtrlShiftHeldWithAPressOnItsSpot)
{
    p.random.pushBalls({3, 1});
    key(Qt::Key_Space);
    untilPressable();
    const QPoint spot = ui::toQRect(layout::kRevealHotSpot).center();
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;

    // Ctrl and Shift go down as keys on the board: they ask for nothing themselves.
    keyDown(Qt::Key_Control, Qt::ControlModifier);
    keyDown(Qt::Key_Shift, both);
    key(Qt::Key_3, both);
    EXPECT_EQ(game().inputIndex(), 0) << "a ball key with Ctrl held is no press";
    pressBoardAt(spot, Qt::LeftButton, both);
    keyUp(Qt::Key_Shift, Qt::ControlModifier);
    keyUp(Qt::Key_Control);
    ASSERT_TRUE(board().revealShown());
    EXPECT_EQ(board().revealText(), core::revealText(game().sequence()));
    EXPECT_EQ(status(), texts::kPlayer1Turn);
    EXPECT_FALSE(anyItemLit());
    pressBoardAt(spot);
    EXPECT_FALSE(board().revealShown());

    // Ctrl alone is not the combination.
    keyDown(Qt::Key_Control, Qt::ControlModifier);
    pressBoardAt(spot, Qt::LeftButton, Qt::ControlModifier);
    keyUp(Qt::Key_Control);
    EXPECT_FALSE(board().revealShown());
    ballKey(3);
    EXPECT_EQ(board().scoreText(1), "10") << "the ball keys work as before";
}

// Ctrl+Q runs EXIT's sequence from the board of a whole run.
using ExitKey = ApplicationTest;

TEST_F(ExitKey, CtrlQEndsTheBoardAsExitDoes)
{
    startToBoard();
    p.random.pushBalls({2});
    testing_support::pressItem(board()->window(), MenuItem::Start);
    p.clock.advance(500);
    QTest::keyClick(&board()->window(), Qt::Key_Q);
    ASSERT_TRUE(board()) << "Q alone is no key of the board";
    QTest::keyClick(&board()->window(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(board(), nullptr);
    ASSERT_TRUE(application().exitPage());
    EXPECT_TRUE(application().exitPage()->isVisible());
    EXPECT_EQ(p.display.size, QSize(1024, 768)) << "the desktop has its size back";
    const std::size_t sounded = p.sound.played.size();
    p.clock.advance(5000);
    EXPECT_EQ(p.sound.played.size(), sounded) << "the game's timers stopped";
}

// Every key of the board's table, typed as the window system types it (to the focused widget of
// the window that has the keyboard), on both presentations: the board in a window of its own on
// the switched display, and the board scaled on the stage, which holds every window in one.
class EveryKey : public ApplicationTest, public ::testing::WithParamInterface<platform::ScreenFill> {
protected:
    void SetUp() override { presentation = GetParam(); }
    // A press and its release as the window system delivers them: to the focused widget of the
    // window that has the keyboard (the release where the keyboard is once the press is handled),
    // each with a time stamp of its own, as a press stamped as its key's last release would be a
    // held key's repeat.
    void type(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { type(k, mods, k, mods); }
    // The release as another key: a modifier let go first changes the key it reports.
    void type(Qt::Key k, Qt::KeyboardModifiers mods, Qt::Key releasedAs, Qt::KeyboardModifiers releasedWith)
    {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            if (type == QEvent::KeyRelease) {
                k = releasedAs;
                mods = releasedWith;
            }
            QCoreApplication::processEvents();
            QWidget* active = QApplication::activeWindow();
            if (!active && type == QEvent::KeyRelease)
                return;  // the press closed the last window
            ASSERT_TRUE(active) << "no window has the keyboard for key " << k;
            QWidget* to = active->focusWidget() ? active->focusWidget() : active;
            QKeyEvent e(type, k, mods);
            e.setTimestamp(stamp_ += 20);
            QApplication::sendEvent(to, &e);
        }
    }
    // Advances until every ball takes presses in the input phase; fails after a minute.
    void untilPressable()
    {
        auto pressable = [this] {
            if (board()->game().phase() != core::Phase::Input)
                return false;
            for (Ball b : core::kBalls)
                if (!board()->window().ballTakesPresses(b))
                    return false;
            return true;
        };
        for (int i = 0; i < 1200 && !pressable(); ++i)
            p.clock.advance(50);
        ASSERT_TRUE(pressable());
    }

private:
    ulong stamp_ = 1000;
};

TEST_P(EveryKey, DoesWhatItsClickDoes)
{
    startToBoard();
    app::BoardController& b = *board();

    type(Qt::Key_Tab);
    EXPECT_EQ(b.game().playerCount(), 2) << "Tab";
    EXPECT_EQ(b.window().status(), texts::kTwoPlayerMode);
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(b.game().playerCount(), 1) << "Shift+Tab";
    EXPECT_FALSE(b.window().menuItemLit(MenuItem::Mode)) << "the key's light stays on";
    type(Qt::Key_Backtab, Qt::ShiftModifier, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(b.game().playerCount(), 2) << "Shift+Tab, Shift let go first";
    EXPECT_FALSE(b.window().menuItemLit(MenuItem::Mode)) << "the key's light stays on";
    type(Qt::Key_Tab);

    type(Qt::Key_H);
    EXPECT_TRUE(b.highScores().panelShown()) << "H opens the table";
    type(Qt::Key_H);
    EXPECT_FALSE(b.highScores().panelShown()) << "H closes it";
    type(Qt::Key_H);
    type(Qt::Key_Escape);
    EXPECT_FALSE(b.highScores().panelShown()) << "Esc closes it";

    type(Qt::Key_F1);
    EXPECT_TRUE(b.window().aboutShown()) << "F1 opens the credits";
    type(Qt::Key_F1);
    EXPECT_FALSE(b.window().aboutShown()) << "F1 closes them";
    type(Qt::Key_F1);
    type(Qt::Key_Escape);
    EXPECT_FALSE(b.window().aboutShown()) << "Esc closes them";

    type(Qt::Key_M);
    EXPECT_TRUE(p.sound.muted()) << "M mutes";
    EXPECT_TRUE(b.window().mutedMarkShown());
    type(Qt::Key_M);
    EXPECT_FALSE(p.sound.muted()) << "M gives the sound back";
    EXPECT_FALSE(b.window().mutedMarkShown());

    // Space starts; the rounds are repeated by the digits, the fourth by the keypad's places.
    p.random.pushBalls({1, 2, 3, 4, 1});
    type(Qt::Key_Space);
    EXPECT_EQ(b.game().phase(), core::Phase::Playback) << "Space";
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
    const Qt::Key keypad[] = {Qt::Key_7, Qt::Key_9, Qt::Key_3, Qt::Key_1};  // top left, clockwise
    int presses = 0;
    for (int round = 1; round <= 5; ++round) {
        untilPressable();
        const std::vector<Ball> sequence = b.game().sequence();
        ASSERT_EQ(int(sequence.size()), round);
        for (Ball ball : sequence) {
            untilPressable();
            const int i = core::indexOf(ball);
            SCOPED_TRACE(testing::Message() << "round " << round << ", ball " << i + 1);
            if (round == 4)
                type(keypad[i], Qt::KeypadModifier);
            else
                type(digits[i]);
            ++presses;
            EXPECT_EQ(b.window().scoreText(1), QString::number(10 * presses));
            ASSERT_FALSE(p.sound.played.empty());
            EXPECT_EQ(p.sound.played.back().path, p.services.dataFile(QStringLiteral("%1.dat").arg(i + 1)));
        }
    }

    // Ctrl+Q is EXIT. The exit page has the keyboard: Tab and Shift+Tab move between "Quitter" and
    // the link, Esc presses "Quitter".
    type(Qt::Key_Q, Qt::ControlModifier);
    testing_support::runDeferredDeletes();
    EXPECT_EQ(board(), nullptr) << "Ctrl+Q";
    ui::ExitPage* page = application().exitPage();
    ASSERT_TRUE(page);
    auto* link = page->findChild<QLabel*>(QStringLiteral("link"));
    auto* quit = page->findChild<QPushButton*>(QStringLiteral("quit"));
    EXPECT_EQ(page->focusWidget(), quit);
    type(Qt::Key_Tab);
    EXPECT_EQ(page->focusWidget(), link);
    type(Qt::Key_Tab);
    EXPECT_EQ(page->focusWidget(), quit);
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(page->focusWidget(), link);
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(page->focusWidget(), quit);
    type(Qt::Key_Escape);
    EXPECT_EQ(p.end.ended, 1);
    EXPECT_TRUE(p.launcher.launched.empty());
}

INSTANTIATE_TEST_SUITE_P(Presentations, EveryKey,
                         ::testing::Values(platform::ScreenFill::SwitchedMode, platform::ScreenFill::ScaledFullScreen),
                         [](const ::testing::TestParamInfo<platform::ScreenFill>& kind) {
                             return std::string(kind.param == platform::ScreenFill::ScaledFullScreen ? "Scaled"
                                                                                                     : "Switched");
                         });

}  // namespace

namespace {

// A held ball key on a busy X server: each repeat comes as a release and a press with one time
// stamp, neither marked as a repeat, because the toolkit read the release before the press came.
TEST_F(Keys, AHeldKeyCountsOnceWhereTheRepeatsComeUnmarked)
{
    auto send = [this](QEvent::Type type, Qt::Key k, quint64 at) {
        QKeyEvent e(type, k, Qt::NoModifier, QString(), false);
        e.setTimestamp(at);
        QApplication::sendEvent(keyTarget(), &e);
    };
    p.random.pushBalls({1, 1});
    key(Qt::Key_Space);
    untilInput();
    repeatByKeys();
    untilPressable();

    quint64 t = 100000;
    send(QEvent::KeyPress, Qt::Key_1, t);
    advance(core::MemoryGame::kReleaseMs);
    ASSERT_TRUE(allAtRest());
    for (int i = 0; i < 5; ++i) {
        t += 33;
        send(QEvent::KeyRelease, Qt::Key_1, t);
        send(QEvent::KeyPress, Qt::Key_1, t);
    }
    // And presses with no release between them, as the server sends them when it reports repeats.
    for (int i = 0; i < 3; ++i)
        send(QEvent::KeyPress, Qt::Key_1, t += 33);
    send(QEvent::KeyRelease, Qt::Key_1, t += 40);
    EXPECT_EQ(board().scoreText(1), "20") << "the held key pressed more than once";
    EXPECT_EQ(game().inputIndex(), 1);

    // Let go and pressed again, even soon after: that is a press.
    send(QEvent::KeyPress, Qt::Key_1, t += 60);
    EXPECT_EQ(board().scoreText(1), "30");

    // A key whose release went to another window does not stay held for good: pressed again
    // after a silence longer than any repeat's, it counts.
    restart();
    send(QEvent::KeyPress, Qt::Key_Tab, t += 10);
    ASSERT_EQ(game().playerCount(), 2);
    send(QEvent::KeyPress, Qt::Key_Tab, t += 30);
    EXPECT_EQ(game().playerCount(), 2) << "a repeat switched the mode";
    send(QEvent::KeyPress, Qt::Key_Tab, t += ui::HeldKeys::kSilentLetGoMs + 1);
    EXPECT_EQ(game().playerCount(), 1);
}

}  // namespace
