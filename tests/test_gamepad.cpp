// Playing with a gamepad: each button presses its key on the real board, only while the game has
// the keyboard; and SDL's game controllers read through a virtual pad, plugged in and out while the
// board shows.
#include "app/padkeys.h"
#include "core/texts.h"
#include "platform/linux/sdlgamepads.h"
#include "tests/fixture.h"
#include "ui/highscorepanel.h"
#include "ui/stage.h"

#include <QApplication>

#include <SDL.h>

using core::Ball;
using platform::PadButton;
using testing_support::ApplicationTest;
using testing_support::BoardTest;
using ui::MenuItem;

namespace {

namespace texts = core::texts;

// Pads as a test plays them.
class ScriptedPads final : public platform::Gamepads {
public:
    using Gamepads::report;
    using Gamepads::unplugged;
};

class Pad : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        p.writeScoreFile(core::defaultTable());  // lowest score 20
        keys.listenTo(pads);
        activate(&board());
    }
    static void activate(QWidget* window)
    {
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
    }
    // Between two buttons the event loop runs, as it does between two reads of a pad.
    void down(PadButton b, int pad = 1)
    {
        QCoreApplication::processEvents();
        pads.report(pad, b, true);
    }
    void up(PadButton b, int pad = 1)
    {
        QCoreApplication::processEvents();
        pads.report(pad, b, false);
    }
    void tap(PadButton b, int pad = 1)
    {
        down(b, pad);
        up(b, pad);
    }
    std::vector<QString> soundsSince(std::size_t from) const
    {
        std::vector<QString> paths;
        for (std::size_t i = from; i < p.sound.played.size(); ++i)
            paths.push_back(p.sound.played[i].path);
        return paths;
    }
    // A one-player game on red balls started by Start, two rounds repeated with B, then a miss
    // with A (green): 30 points, a place in the table.
    void playToAPrompt()
    {
        p.random.pushBalls({1});
        tap(PadButton::Start);
        for (int round = 1; round <= 2; ++round) {
            untilInput();
            for (int i = 0; i < round; ++i) {
                advance(core::MemoryGame::kReleaseMs);
                tap(PadButton::B);
            }
        }
        untilPressable();
        tap(PadButton::A);
    }

    ScriptedPads pads;
    app::PadKeys keys;
};

TEST_F(Pad, EachButtonPressesWhatItsKeyPresses)
{
    // The menu's buttons, idle: Back the mode, the right shoulder the credits, the left the table.
    tap(PadButton::Back);
    EXPECT_EQ(status(), texts::kTwoPlayerMode);
    EXPECT_EQ(game().playerCount(), 2);
    tap(PadButton::Back);
    EXPECT_EQ(game().playerCount(), 1);
    tap(PadButton::RightShoulder);
    EXPECT_TRUE(board().aboutShown());
    tap(PadButton::RightShoulder);
    EXPECT_FALSE(board().aboutShown());
    tap(PadButton::LeftShoulder);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(status(), texts::kShowingHighScores);
    tap(PadButton::LeftShoulder);  // the panel has the keyboard now, and closes as H closes it
    EXPECT_FALSE(panelShown());
    tap(PadButton::Guide);  // the desktop's
    EXPECT_EQ(game().phase(), core::Phase::Idle);

    // Start, then the face buttons by colour and the D-pad by side, each judged as its key is.
    const std::vector<int> balls{2, 1, 3, 4, 2, 1, 3, 4};
    const PadButton buttons[] = {PadButton::A,     PadButton::B,  PadButton::X,    PadButton::Y,
                                 PadButton::Right, PadButton::Up, PadButton::Down, PadButton::Left};
    p.random.pushBalls(balls);
    tap(PadButton::Start);
    EXPECT_EQ(status(), texts::kThrowing);
    for (std::size_t round = 1; round <= balls.size(); ++round) {
        untilInput();
        const std::size_t before = p.sound.played.size();
        std::vector<QString> want;
        for (std::size_t i = 0; i < round; ++i) {
            advance(core::MemoryGame::kReleaseMs);
            tap(buttons[i]);
            want.push_back(soundFile(balls[i]));
        }
        ASSERT_EQ(soundsSince(before), want) << "round " << round;
    }
    EXPECT_EQ(board().scoreText(1), QString::number(10 * 8 * 9 / 2));
}

TEST_F(Pad, AHeldButtonPressesOnceAndLightsItsItemUntilLetGo)
{
    moveBoardAt(kBareBoard);
    keys.button(1, PadButton::Back, true);
    EXPECT_EQ(game().playerCount(), 2);
    EXPECT_TRUE(board().menuItemLit(MenuItem::Mode));
    advance(5000);
    keys.button(1, PadButton::Back, true);  // told again while held
    EXPECT_EQ(game().playerCount(), 2) << "pressed once";
    EXPECT_TRUE(board().menuItemLit(MenuItem::Mode));
    keys.button(1, PadButton::Back, false);
    EXPECT_FALSE(board().menuItemLit(MenuItem::Mode));
    tap(PadButton::Back);
    ASSERT_EQ(game().playerCount(), 1);

    // Held on one pad, the same button on another is a press of its own; B and the D-pad's up,
    // both red, are two buttons.
    p.random.pushBalls({1, 1});
    tap(PadButton::Start);
    untilInput();
    advance(core::MemoryGame::kReleaseMs);
    down(PadButton::B, 1);
    EXPECT_EQ(board().scoreText(1), "10");
    untilPressable();
    down(PadButton::B, 2);
    EXPECT_EQ(board().scoreText(1), "20");
    untilPressable();
    down(PadButton::Up, 1);
    EXPECT_EQ(board().scoreText(1), "30");
    EXPECT_EQ(pads.held(), 3u);
}

TEST_F(Pad, NothingWhileAnotherProgramHasTheKeyboard)
{
    activate(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    for (PadButton b : {PadButton::Start, PadButton::Back, PadButton::LeftShoulder, PadButton::RightShoulder})
        tap(b);
    EXPECT_EQ(game().phase(), core::Phase::Idle);
    EXPECT_EQ(game().playerCount(), 1);
    EXPECT_FALSE(board().aboutShown());
    EXPECT_FALSE(panelShown());

    // A button held as the keyboard goes elsewhere is let go where it was pressed: its item does
    // not stay lit, and the next press counts.
    activate(&board());
    moveBoardAt(kBareBoard);
    down(PadButton::Back);
    EXPECT_TRUE(board().menuItemLit(MenuItem::Mode));
    activate(nullptr);
    up(PadButton::Back);
    EXPECT_FALSE(board().menuItemLit(MenuItem::Mode));
    activate(&board());
    tap(PadButton::Back);
    EXPECT_EQ(game().playerCount(), 1) << "two presses, back to one player";

    // A pad unplugged with a button down lets it go.
    down(PadButton::RightShoulder);
    EXPECT_TRUE(board().menuItemLit(MenuItem::About));
    pads.unplugged(1);
    EXPECT_FALSE(board().menuItemLit(MenuItem::About));
    EXPECT_EQ(pads.held(), 0u);
}

TEST_F(Pad, TheNameBoxTakesAAsEnterAndTypesNothing)
{
    playToAPrompt();
    ASSERT_TRUE(board().namePromptShown());
    const QString asItStands = board().nameText();
    const core::Phase phase = game().phase();
    for (PadButton b : {PadButton::X, PadButton::Y, PadButton::Up, PadButton::Start, PadButton::Back,
                        PadButton::LeftShoulder, PadButton::RightShoulder, PadButton::B})
        tap(b);
    EXPECT_TRUE(board().namePromptShown());
    EXPECT_EQ(board().nameText(), asItStands) << "a pad has no letters";
    EXPECT_EQ(game().phase(), phase);
    EXPECT_EQ(game().playerCount(), 1);
    EXPECT_FALSE(board().aboutShown());

    // A keyboard still types; A enters the name as it stands, and the table opens.
    type(QStringLiteral("Io"));
    const QString typed = board().nameText();
    tap(PadButton::A);
    EXPECT_FALSE(board().namePromptShown());
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(status(), texts::kWaitingAfterEntry);
    bool kept = false;
    for (int row = 0; row < 10; ++row)
        kept = kept || (panel().nameAt(row) == typed && panel().scoreAt(row) == QStringLiteral("30"));
    EXPECT_TRUE(kept) << typed.toStdString();
    // The table has the keyboard: the left shoulder closes it, and Start plays again.
    tap(PadButton::LeftShoulder);
    EXPECT_FALSE(panelShown());
    tap(PadButton::Start);
    EXPECT_EQ(game().phase(), core::Phase::Playback);
}

// On the scaled board the window with the keyboard is the stage, which hands the keys to the
// window placed on it that takes them.
class ScaledPad : public ApplicationTest {
protected:
    void SetUp() override
    {
        presentation = platform::ScreenFill::ScaledFullScreen;
        p.writeScoreFile(core::HighScoreTable{});  // every score reaches the table
    }
    void tap(PadButton b)
    {
        QCoreApplication::processEvents();
        pads.report(1, b, true);
        pads.report(1, b, false);
    }
    ScriptedPads pads;
    app::PadKeys keys{pads};
};

TEST_F(ScaledPad, TheButtonsReachTheBoardOnTheStage)
{
    startToBoard();
    ASSERT_TRUE(application().presentation()->stage());
    QApplication::setActiveWindow(application().presentation()->stage());
    tap(PadButton::Back);
    EXPECT_EQ(board()->game().playerCount(), 2);
    tap(PadButton::LeftShoulder);
    EXPECT_TRUE(board()->highScores().panelShown());
    tap(PadButton::LeftShoulder);
    EXPECT_FALSE(board()->highScores().panelShown());
    tap(PadButton::Back);
    p.random.pushBalls({4});
    tap(PadButton::Start);
    EXPECT_EQ(board()->game().phase(), core::Phase::Playback);

    // The name box, on the stage too, takes A as Enter and types nothing.
    p.clock.advance(3000);
    tap(PadButton::Y);
    p.clock.advance(4000);
    tap(PadButton::A);  // green, where yellow comes
    ui::BoardWindow& window = board()->window();
    ASSERT_TRUE(window.namePromptShown());
    const QString asItStands = window.nameText();
    tap(PadButton::X);
    tap(PadButton::Start);
    EXPECT_EQ(window.nameText(), asItStands);
    tap(PadButton::A);
    EXPECT_FALSE(window.namePromptShown());
    EXPECT_TRUE(board()->highScores().panelShown());
}

// SDL's controllers, through a virtual pad with the controller's layout.
class SdlPad : public Pad {
protected:
    void SetUp() override
    {
        Pad::SetUp();
        lines.clear();
        sdl = platform::SdlGamepads::open(p.clock, note);
        ASSERT_TRUE(sdl) << lines.join('\n').toStdString();
        sdl->onButton([this](int pad, PadButton b, bool down) {
            told.push_back({b, down});
            keys.button(pad, b, down);
        });
    }
    void TearDown() override
    {
        if (joystick)
            SDL_JoystickClose(joystick);
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        sdl.reset();
        Pad::TearDown();
    }
    void plugIn(const char* name = "Test Pad")
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    void unplug()
    {
        SDL_JoystickClose(std::exchange(joystick, nullptr));
        SDL_JoystickDetachVirtual(std::exchange(index, -1));
    }
    // The pad's button as SDL reads it at the next poll.
    void set(SDL_GameControllerButton b, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick, b, down ? SDL_PRESSED : SDL_RELEASED);
        advance(platform::SdlGamepads::kPollMs);
    }
    static void note(const char* line) { lines.append(QString::fromUtf8(line)); }

    inline static QStringList lines;
    std::unique_ptr<platform::SdlGamepads> sdl;
    std::vector<std::pair<PadButton, bool>> told;
    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(SdlPad, APadPluggedInAndOutWhileTheBoardShows)
{
    EXPECT_EQ(sdl->padsOpen(), 0);
    EXPECT_FALSE(sdl->polling()) << "no pad, no wake-ups";
    advance(10000);
    EXPECT_TRUE(lines.isEmpty());

    plugIn();
    sdl->check();  // as a new device in /dev/input makes it
    EXPECT_EQ(sdl->padsOpen(), 1);
    EXPECT_TRUE(sdl->polling());
    EXPECT_EQ(lines, QStringList{QStringLiteral("gamepad connected: Test Pad")});

    // Each button in order, as the table names them. (Not Guide, which presses nothing: SDL lets
    // it go a quarter of a second after it is let go, by the wall clock.)
    const std::pair<SDL_GameControllerButton, PadButton> table[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::A},
        {SDL_CONTROLLER_BUTTON_B, PadButton::B},
        {SDL_CONTROLLER_BUTTON_X, PadButton::X},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
        {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right},
    };
    // Read with the panels closed again: the right shoulder opens the credits, the left the table.
    std::vector<std::pair<PadButton, bool>> want;
    for (const auto& [sdlButton, button] : table) {
        set(sdlButton, true);
        set(sdlButton, false);
        want.push_back({button, true});
        want.push_back({button, false});
    }
    EXPECT_EQ(told, want);
    // The sticks' buttons press nothing.
    told.clear();
    set(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
    set(SDL_CONTROLLER_BUTTON_LEFTSTICK, false);
    EXPECT_TRUE(told.empty());

    // Start on the pad starts a game on the board; held, it presses once.
    if (panelShown())
        tap(PadButton::LeftShoulder);
    if (board().aboutShown())
        tap(PadButton::RightShoulder);
    if (game().playerCount() == 2)
        tap(PadButton::Back);
    p.random.pushBalls({3, 3});
    set(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(game().phase(), core::Phase::Playback);
    untilInput();
    advance(core::MemoryGame::kReleaseMs);
    set(SDL_CONTROLLER_BUTTON_X, true);  // blue
    EXPECT_EQ(board().scoreText(1), "10");
    advance(3000);
    EXPECT_EQ(board().scoreText(1), "10") << "held, Start did not start again, nor X press again";

    // Unplugged with buttons down: let go, told once, and no more wake-ups.
    told.clear();
    unplug();
    sdl->check();
    EXPECT_EQ(sdl->padsOpen(), 0);
    EXPECT_FALSE(sdl->polling());
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.value(1), QStringLiteral("gamepad disconnected: Test Pad"));
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(sdl->held(), 0u);
    EXPECT_FALSE(board().menuItemLit(MenuItem::Start));

    // Plugged in again: a pad of its own, that plays on. Its name makes no line of its own.
    plugIn("Fake\ntessala: forged");
    sdl->check();
    EXPECT_EQ(sdl->padsOpen(), 1);
    EXPECT_EQ(lines.value(2), QStringLiteral("gamepad connected: Fake?tessala: forged"));
    untilPressable();
    set(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_EQ(board().scoreText(1), "20");
}

TEST_F(SdlPad, PressesWhileTheGameHasNotTheKeyboardDoNothing)
{
    plugIn();
    sdl->check();
    activate(nullptr);
    set(SDL_CONTROLLER_BUTTON_START, true);
    set(SDL_CONTROLLER_BUTTON_START, false);
    set(SDL_CONTROLLER_BUTTON_BACK, true);
    set(SDL_CONTROLLER_BUTTON_BACK, false);
    EXPECT_EQ(told.size(), 4u) << "SDL reads the pad whatever has the keyboard";
    EXPECT_EQ(game().phase(), core::Phase::Idle);
    EXPECT_EQ(game().playerCount(), 1);

    // Away, the pad is read seldom; back, at once and then often again.
    sdl->setAway(true);
    told.clear();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
    advance(platform::SdlGamepads::kAwayPollMs - 1);
    EXPECT_TRUE(told.empty());
    advance(1);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(game().phase(), core::Phase::Idle);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    activate(&board());
    sdl->setAway(false);
    EXPECT_EQ(game().phase(), core::Phase::Playback) << "read as the game came back";
    set(SDL_CONTROLLER_BUTTON_START, false);
    set(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(game().playerCount(), 2);
}

TEST(SdlPads, WithoutSdlTheGameTakesNoPadAndSaysSo)
{
    core::VirtualClock clock;
    static QStringList said;
    said.clear();
    EXPECT_EQ(platform::SdlGamepads::open(
                  clock, [](const char* line) { said.append(QString::fromUtf8(line)); }, "libtessala-no-such-sdl.so.0"),
              nullptr);
    EXPECT_EQ(said, QStringList{QStringLiteral("SDL could not be loaded; the game takes no gamepad")});
}

}  // namespace
