// The start of a run: the splash window, its two timers, the hand-over to the board and the refused
// second copy. The lock file behind that refusal is tested in test_instance_lock.
#include "app/latesound.h"
#include "app/runparameters.h"
#include "tests/fixture.h"
#include "ui/boardwindow.h"
#include "ui/splashwindow.h"
#include "ui/stage.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QGraphicsProxyWidget>

using testing_support::ApplicationTest;
using testing_support::PlayedSound;
using testing_support::RecordingSound;

namespace {

bool anyWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->isHidden())
            return true;
    return false;
}

using Start = ApplicationTest;

TEST_F(Start, SplashIsAFixedBorderlessBoxOutOfTheTaskbar)
{
    p.display.size = {1600, 1200};  // not centred: the place is fixed whatever the screen
    start();
    ui::SplashWindow* w = application().splash();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(w->geometry(), QRect(211, 170, 400, 300));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->windowType(), Qt::Tool) << "tool windows stay out of the taskbar";
    EXPECT_TRUE(w->windowTitle().isEmpty());
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(w->autoFillBackground());
    EXPECT_FALSE(w->logoShown());
    EXPECT_EQ(lock.asked, 1);
    EXPECT_EQ(board(), nullptr);
}

TEST_F(Start, StartupSoundStartsAtOnceWithoutDefaultSound)
{
    start();
    ASSERT_EQ(p.sound.played.size(), 1u);
    EXPECT_EQ(p.sound.played[0].path, p.folder.path() + "/ZedaviRodiz1.dat");
    EXPECT_TRUE(p.sound.played[0].noDefault);
    EXPECT_EQ(p.sound.played[0].at, 0);
    p.clock.advance(3500);
    EXPECT_EQ(p.sound.played.size(), 1u) << "nothing stops or replays the start-up sound at the hand-over";
}

TEST_F(Start, PlainBoxUntil300msThenTheLogoUntilTheBoardComesAt3000ms)
{
    start();
    ui::SplashWindow* w = application().splash();
    ASSERT_TRUE(w);
    p.clock.advance(299);
    EXPECT_FALSE(w->logoShown());
    p.clock.advance(1);
    EXPECT_TRUE(w->logoShown());
    const auto* logo = w->findChild<ui::PictureBox*>();
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->geometry(), QRect(0, 0, 400, 300));
    EXPECT_TRUE(logo->isVisible()) << "the whole box";

    // The logo stays up, the board not yet built, the display untouched, until 3000 ms.
    for (int t = 400; t < 3000; t += 100) {
        p.clock.advanceTo(t);
        ASSERT_TRUE(w->logoShown()) << "at " << t << " ms";
        ASSERT_EQ(board(), nullptr) << "at " << t << " ms";
    }
    p.clock.advanceTo(2999);
    EXPECT_EQ(board(), nullptr);
    EXPECT_TRUE(p.display.switches.empty());

    p.clock.advanceTo(3000);
    app::BoardController* shown = board();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->window().isHidden());
    ASSERT_FALSE(p.display.switches.empty()) << "the board's load switches the display";
    EXPECT_EQ(p.display.switches.front(), QSize(800, 600));
    EXPECT_TRUE(w->isHidden()) << "the splash closes once the board is shown";

    testing_support::runDeferredDeletes();
    EXPECT_EQ(application().splash(), nullptr) << "the closed splash is let go of";
    EXPECT_EQ(board(), shown);
    const std::size_t switches = p.display.switches.size();
    p.clock.advance(10000);
    EXPECT_EQ(board(), shown) << "the splash plays no further part";
    EXPECT_EQ(p.display.switches.size(), switches);
}

// The splash comes first; the choice of presentation goes on only once it is up (drawn, or after
// 250 ms at the latest), and the audio device opens after that. The board still comes at 3 s.
TEST_F(Start, SplashIsUpBeforeTheChoiceGoesOnAndTheBoardComesAtItsTime)
{
    choice.later = true;
    bool splashUpAtChoice = false;
    choice.onStart = [&] {
        splashUpAtChoice = application().splash() && !application().splash()->isHidden();
        EXPECT_TRUE(p.display.switches.empty());
    };
    int choiceStartedAtSplashUp = -1;
    start();
    QObject::connect(&application(), &app::Application::splashUp, [&] { choiceStartedAtSplashUp = choice.started; });
    EXPECT_EQ(choice.asked, 1) << "what is certain is asked at once";
    EXPECT_EQ(choice.started, 0) << "the rest waits until the splash is up";
    p.clock.advance(app::Application::kHoldLatestMs);
    EXPECT_EQ(choice.started, 1);
    EXPECT_TRUE(splashUpAtChoice);
    EXPECT_EQ(choiceStartedAtSplashUp, 1) << "the audio device opens after the choice started";

    p.clock.advanceTo(1200);
    choice.finish();
    EXPECT_EQ(board(), nullptr) << "the board waits for its time";
    p.clock.advanceTo(2999);
    EXPECT_EQ(board(), nullptr);
    p.clock.advanceTo(3000);
    ASSERT_TRUE(board());
    EXPECT_EQ(application().presentation()->stage(), nullptr);
    ASSERT_FALSE(p.display.switches.empty());
    EXPECT_EQ(p.display.switches.front(), QSize(800, 600));
    EXPECT_EQ(choice.started, 1) << "the choice runs once";
}

// A choice that falls to the scaled board after the splash showed as a window of its own (the
// display seen to be unfit): the board comes at its time, scaled on a full-screen stage, and the
// display is never switched. A choice that is not in at 3 s delays the board until it is, and no
// longer.
TEST_F(Start, BoardComesInThePresentationChosenLate)
{
    struct Case {
        const char* what;
        std::int64_t choiceIn;
        platform::ScreenFill chosen;
        std::int64_t boardAt;
    };
    const Case cases[] = {
        {"scaled, during the hold", 2000, platform::ScreenFill::ScaledFullScreen, 3000},
        {"scaled, after the hold", 3400, platform::ScreenFill::ScaledFullScreen, 3400},
        {"switched, after the hold", 3400, platform::ScreenFill::SwitchedMode, 3400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choice = {};
        choice.quick = platform::ScreenFill::SwitchedMode;
        choice.result = c.chosen;
        choice.later = true;
        p.display.switches.clear();
        const std::int64_t t0 = p.clock.nowMs();
        start();
        ui::SplashWindow* splash = application().splash();
        ASSERT_TRUE(splash);
        EXPECT_EQ(application().presentation()->stage(), nullptr)
            << "the splash is a window of its own while the choice runs";
        p.clock.advanceTo(t0 + c.choiceIn);
        EXPECT_EQ(board(), nullptr) << "no board before the choice is in";
        ASSERT_TRUE(choice.running());
        choice.finish();
        if (c.boardAt > c.choiceIn) {
            p.clock.advanceTo(t0 + c.boardAt - 1);
            EXPECT_EQ(board(), nullptr);
            p.clock.advanceTo(t0 + c.boardAt);
        }
        ASSERT_TRUE(board()) << "the board comes at " << c.boardAt << " ms";
        EXPECT_FALSE(board()->window().isHidden());
        const bool scaled = c.chosen == platform::ScreenFill::ScaledFullScreen;
        EXPECT_EQ(application().presentation()->kind(), c.chosen);
        EXPECT_EQ(application().presentation()->stage() != nullptr, scaled);
        if (scaled) {
            EXPECT_TRUE(p.display.switches.empty());
            EXPECT_TRUE(board()->window().graphicsProxyWidget()) << "the board stands on the stage";
            EXPECT_FALSE(application().presentation()->stage()->isHidden());
        } else {
            EXPECT_FALSE(p.display.switches.empty());
        }
        EXPECT_TRUE(splash->isHidden()) << "the splash goes once the board is shown";
    }
}

// The display is switched once, when the board comes: that switch is the trial. One that holds
// keeps the board switched; one the display refuses, or the desktop undoes within a moment (back
// to its own size), sends the board to the scaled stage, and the desktop keeps (or gets back) its
// own layout. Another mode set at once is the player's: the board stays switched.
TEST_F(Start, TheSwitchWhenTheBoardComesIsTheOnlyOneAndOneThatDoesNotHoldScalesTheBoard)
{
    const QSize desktop(1024, 768), board800(800, 600);
    struct Case {
        const char* what;
        bool refuses;
        std::int64_t changedAt;  // 0: never
        QSize changedTo;
        bool scaled;
        std::vector<QSize> switches;
    };
    const std::int64_t late = 3000 + app::Application::kSwitchSettleMs + 1;
    const Case cases[] = {
        {"the switch holds", false, 0, {}, false, {board800}},
        {"the display refuses it", true, 0, {}, true, {}},
        {"the desktop undoes it at once", false, 3100, desktop, true, {board800, desktop}},
        {"the desktop undoes it much later", false, late, desktop, false, {board800}},
        {"the player sets another mode at once", false, 3100, QSize(1920, 1080), false, {board800}},
        {"the player minimises the board at once", false, 3100, QSize(), false, {board800, desktop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choice = {};
        p.display = testing_support::RecordingDisplay(desktop);
        p.display.refuses = c.refuses;
        const std::int64_t t0 = p.clock.nowMs();
        start();
        p.clock.advanceTo(t0 + 2999);
        EXPECT_TRUE(p.display.switches.empty()) << "no change of mode before the board";
        p.clock.advanceTo(t0 + 3000);
        ASSERT_TRUE(board());
        if (c.changedAt) {
            p.clock.advanceTo(t0 + c.changedAt);
            if (c.changedTo.isValid())
                p.display.size = c.changedTo;  // the desktop's own settings daemon, or the player
            else
                board()->frame().showMinimized();  // which gives the desktop its size back
        }
        p.clock.advanceTo(t0 + 3000 + app::Application::kSwitchSettleMs + 10);
        ASSERT_TRUE(board());
        EXPECT_EQ(application().presentation()->stage() != nullptr, c.scaled);
        EXPECT_EQ(application().presentation()->kind(),
                  c.scaled ? platform::ScreenFill::ScaledFullScreen : platform::ScreenFill::SwitchedMode);
        EXPECT_FALSE(board()->window().isHidden());
        EXPECT_EQ(board()->frame().isMinimized(), c.changedAt && !c.changedTo.isValid());
        if (c.scaled) {
            EXPECT_TRUE(board()->window().graphicsProxyWidget()) << "the board stands on the stage";
        }
        EXPECT_EQ(p.display.switches, c.switches);
        EXPECT_EQ(p.display.refused, c.refuses ? 1 : 0);
    }
}

TEST_F(Start, SecondCopyShowsOnlyTheMessageAndEnds)
{
    lock.taken = true;
    // However long the message stays up, nothing else of this copy happens meanwhile.
    bool seenWhileShown = false;
    p.messages.whileShown = [&] {
        p.clock.advance(60000);
        seenWhileShown = anyWindowShown() || !p.sound.played.empty() || !p.display.switches.empty();
    };
    start();
    EXPECT_FALSE(seenWhileShown);
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, "Tessala is already running un your computer .....");
    EXPECT_EQ(p.messages.shown[0].title, "Check out !");
    EXPECT_EQ(p.end.ended, 1);
    EXPECT_TRUE(application().refused());
    EXPECT_TRUE(p.sound.played.empty());
    EXPECT_EQ(application().splash(), nullptr);
    EXPECT_FALSE(anyWindowShown());

    // Even where ending returns, nothing of this copy runs later.
    p.clock.advance(5000);
    EXPECT_EQ(board(), nullptr);
    EXPECT_FALSE(anyWindowShown());
    EXPECT_TRUE(p.display.switches.empty());
    EXPECT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(choice.asked + choice.started, 0) << "a refused copy does not look at the display";
}

// The audio device opens late (once the splash is drawn): what the run asked of the sound before
// then is carried out as it opens, on the clock's time of the opening.
TEST(LateSound, WhatWasAskedBeforeTheDeviceOpensHappensWhenItOpens)
{
    core::VirtualClock clock;
    RecordingSound* device = nullptr;
    int opened = 0;
    app::LateSound sound([&] {
        ++opened;
        auto made = std::make_unique<RecordingSound>(clock);
        device = made.get();
        return made;
    });
    sound.play(QStringLiteral("first.dat"));
    sound.play(QStringLiteral("start.dat"), true);  // a later request takes the place of the first
    sound.setInPlay(true);
    clock.advance(250);
    EXPECT_EQ(opened, 0) << "nothing opens the device before the run says so";
    sound.open();
    ASSERT_TRUE(device);
    ASSERT_EQ(device->played.size(), 1u);
    EXPECT_EQ(device->played[0].path, "start.dat");
    EXPECT_TRUE(device->played[0].noDefault);
    EXPECT_EQ(device->played[0].at, 250);
    EXPECT_TRUE(device->inPlay);

    // Open, everything goes straight through, and the device opens once.
    sound.play(QStringLiteral("1.dat"));
    sound.setInPlay(false);
    sound.stop();
    sound.open();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(device->played.size(), 2u);
    EXPECT_EQ(device->played[1].path, "1.dat");
    EXPECT_FALSE(device->inPlay);
    EXPECT_EQ(device->stopped, 1);
}

// A request that was stopped or muted before the device opened never plays.
TEST(LateSound, AStoppedOrMutedRequestDoesNotWaitForTheDevice)
{
    struct Case {
        const char* name;
        bool mutedFirst;
        std::function<void(app::LateSound&)> meanwhile;
    };
    const Case cases[] = {
        {"stopped", false, [](app::LateSound& s) { s.stop(); }},
        {"muted after the request", false, [](app::LateSound& s) { s.setMuted(true); }},
        {"muted at the request, unmuted after", true, [](app::LateSound& s) { s.setMuted(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::VirtualClock clock;
        RecordingSound* device = nullptr;
        app::LateSound sound([&] {
            auto made = std::make_unique<RecordingSound>(clock);
            device = made.get();
            return made;
        });
        sound.setMuted(c.mutedFirst);
        sound.play(QStringLiteral("start.dat"), true);
        c.meanwhile(sound);
        sound.open();
        ASSERT_TRUE(device);
        EXPECT_TRUE(device->played.empty());
    }
}

// No device at all: the run goes on in silence.
TEST(LateSound, ADeviceThatCannotOpenLeavesSilence)
{
    app::LateSound sound([] { return std::unique_ptr<platform::Sound>(); });
    sound.play(QStringLiteral("start.dat"), true);
    sound.open();
    EXPECT_TRUE(sound.opened());
    sound.play(QStringLiteral("1.dat"));
    sound.stop();
}

// TESSALA_PRESENTATION: "scaled" scales the board on any desktop; unset or empty the platform
// chooses; any other value is said to be not understood, and the platform chooses.
TEST(RunParameters, PresentationVariable)
{
    struct Case {
        QByteArray value;
        bool scaled, noted;
    };
    const Case cases[] = {
        {"", false, false},       {"scaled", true, false},   {"Scaled", false, true},
        {"scaled ", false, true}, {"switched", false, true}, {"1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.constData());
        const app::PresentationParameter read = app::presentationParameter(c.value);
        EXPECT_EQ(read.scaled, c.scaled);
        EXPECT_EQ(!read.note.isEmpty(), c.noted);
        if (c.noted) {
            EXPECT_TRUE(read.note.contains(QStringLiteral("TESSALA_PRESENTATION=") + QString::fromLatin1(c.value)));
        }
    }
}

}  // namespace
