// The display mode: the board's load, Resize and minimise button on a recording display; the guard
// that brings the desktop back; the mode timings; and XRandR itself on a private Xvfb when there is one.
#include "platform/linux/displayguard.h"
#include "platform/linux/platformdisplay.h"
#include "platform/linux/xrandrdisplay.h"
#include "tests/fixture.h"
#include "ui/highscorepanel.h"
#include "ui/layout.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

// Failures show layouts and presentations by what they are.
namespace platform {
void PrintTo(const DisplayLayout& layout, std::ostream* os) { *os << layout.toText(); }
void PrintTo(Presentation p, std::ostream* os)
{
    *os << (p == Presentation::SwitchedMode ? "SwitchedMode" : "ScaledFullScreen");
}
}  // namespace platform

using testing_support::BoardTest;
using ui::MenuItem;

namespace {

const QSize kDesktop{1024, 768};
const QSize kBoard{layout::kBoardWidth, layout::kBoardHeight};

class DisplayMode : public BoardTest {
protected:
    const std::vector<QSize>& switches() const { return p.display.switches; }
    void minimise() { pressItem(MenuItem::Minimise); }
    void restore() { board().showNormal(); }
    bool attractRuns() { return controller().attract().running(); }
};

TEST_F(DisplayMode, LoadSavesTheDesktopSizeAndSwitchesAndTheFirstShowSwitchesAgain)
{
    EXPECT_EQ(p.displayMode.desktopSize(), kDesktop);
    EXPECT_EQ(switches(), (std::vector<QSize>{kBoard, kBoard})) << "the load, then the first showing";
    EXPECT_EQ(p.display.size, kBoard);
}

TEST_F(DisplayMode, MinimiseRestoresTheDesktopAndRestoringSwitchesBackWhileTheTimersRun)
{
    ASSERT_TRUE(board().menuItemLit(MenuItem::Minimise)) << "the minimise button is lit from the load";
    p.display.switches.clear();
    minimise();
    EXPECT_TRUE(board().isMinimized());
    EXPECT_EQ(switches(), std::vector<QSize>{kDesktop});
    EXPECT_TRUE(attractRuns()) << "the attract animation keeps running";

    restore();
    EXPECT_FALSE(board().isMinimized());
    EXPECT_EQ(switches(), (std::vector<QSize>{kDesktop, kBoard}));

    minimise();
    restore();
    EXPECT_EQ(switches(), (std::vector<QSize>{kDesktop, kBoard, kDesktop, kBoard}));
}

TEST_F(DisplayMode, MinimiseDuringAGameKeepsThePlaybackGoing)
{
    p.random.pushBalls({2});
    startGame();
    minimise();
    EXPECT_EQ(p.display.size, kDesktop);
    const std::size_t sounds = p.sound.played.size();
    advance(1000);
    ASSERT_EQ(p.sound.played.size(), sounds + 1) << "the sequence goes on while minimised";
    EXPECT_EQ(p.sound.played.back().path, p.services.dataFile(QStringLiteral("2.dat")));
    EXPECT_EQ(game().phase(), core::Phase::Input);
    restore();
    EXPECT_EQ(p.display.size, kBoard);
}

TEST_F(DisplayMode, MinimiseHidesTheOpenPanelWhichStaysHiddenAndLeavesTheMenuAsThePanelSetIt)
{
    pressItem(MenuItem::HighScores);
    ASSERT_TRUE(panelShown());
    ASSERT_FALSE(board().menuItemEnabled(MenuItem::Start));
    ASSERT_FALSE(attractRuns());

    minimise();
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(board().isMinimized());
    restore();
    EXPECT_FALSE(panelShown()) << "restoring does not bring the panel back";
    EXPECT_FALSE(board().menuItemEnabled(MenuItem::Start));
    EXPECT_FALSE(board().menuItemEnabled(MenuItem::About));
    EXPECT_FALSE(attractRuns()) << "the attract animation stays stopped";
}

TEST_F(DisplayMode, MinimiseBeforeThePanelWasUsedLoadsItHiddenWithItsMessage)
{
    ASSERT_EQ(loadedPanel(), nullptr);
    minimise();  // the program folder has no score.dat
    ASSERT_NE(loadedPanel(), nullptr);
    EXPECT_TRUE(loadedPanel()->isHidden());
    EXPECT_EQ(p.messages.shown.size(), 1U) << "the panel's load reports the missing score file";
    EXPECT_TRUE(board().isMinimized());
    EXPECT_EQ(p.display.size, kDesktop);
}

TEST_F(DisplayMode, TheSizeSavedAtLoadOutlivesAChangeTheUserMadeWhileMinimised)
{
    minimise();
    p.display.size = QSize(1280, 1024);  // the user's own change
    restore();
    EXPECT_EQ(p.display.size, kBoard);
    minimise();
    EXPECT_EQ(p.display.size, kDesktop);
    EXPECT_EQ(p.displayMode.desktopSize(), kDesktop);
}

class DesktopAtBoardSize : public DisplayMode {
protected:
    void SetUp() override
    {
        p.display.size = kBoard;
        DisplayMode::SetUp();
    }
};

TEST_F(DesktopAtBoardSize, EverySwitchKeepsTheSameSize)
{
    minimise();
    restore();
    minimise();
    EXPECT_EQ(p.displayMode.desktopSize(), kBoard);
    ASSERT_EQ(switches().size(), 5U);
    for (const QSize& s : switches())
        EXPECT_EQ(s, kBoard);
}

// A display whose switches a test can read after the guard that owned it is gone.
struct DisplayLog {
    QSize size{1024, 768};
    std::vector<QSize> switches;
    std::vector<QSize> recorded;  // the desktops written down
};

class LoggedDisplay final : public platform::GuardedDisplay {
public:
    explicit LoggedDisplay(DisplayLog& log) : log_(log) { }
    QSize screenSize() override { return log_.size; }
    void switchTo(QSize s) override
    {
        log_.switches.push_back(s);
        if (s.width() <= 1024)  // this display cannot go beyond 1024 x 768
            log_.size = s;
    }
    std::string recordDesktop() override
    {
        log_.recorded.push_back(log_.size);
        return "desktop-of " + std::to_string(log_.size.width()) + 'x' + std::to_string(log_.size.height());
    }
    bool switchedAway() override { return !log_.recorded.empty() && log_.size != log_.recorded.back(); }

private:
    DisplayLog& log_;
};

std::unique_ptr<platform::DisplayGuard> guardOn(
    DisplayLog& log, const QString& watcher = {}, platform::DisplayGuard::Ender ender = [](int) {})
{
    return std::make_unique<platform::DisplayGuard>(std::make_unique<LoggedDisplay>(log), watcher, std::move(ender));
}

TEST(DisplayGuard, PutsTheDesktopSizeBackWhenItEndsSwitchedAndOnlyThen)
{
    DisplayLog log;
    {
        auto guard = guardOn(log);
        guard->switchTo(kBoard);
        EXPECT_TRUE(guard->switched());
        EXPECT_EQ(guard->home(), kDesktop);
    }
    EXPECT_EQ(log.switches, (std::vector<QSize>{kBoard, kDesktop}));

    log.switches.clear();
    {
        auto guard = guardOn(log);
        guard->switchTo(kBoard);
        guard->switchTo(kDesktop);  // minimised, or the quit sequence
        EXPECT_FALSE(guard->switched());
    }
    EXPECT_EQ(log.switches, (std::vector<QSize>{kBoard, kDesktop})) << "no second restore at the end";

    log.switches.clear();
    {
        auto guard = guardOn(log);
        guard->switchTo(QSize(1600, 1200));  // a size the display cannot take
        EXPECT_FALSE(guard->switched());
    }
    EXPECT_EQ(log.switches, std::vector<QSize>{QSize(1600, 1200)});
}

TEST(DisplayGuard, AnEndSignalRestoresTheDesktopThenEndsTheProgram)
{
    struct sigaction before = {};
    sigaction(SIGTERM, nullptr, &before);
    struct sigaction ignoreHup = {};
    ignoreHup.sa_handler = SIG_IGN;
    struct sigaction hupBefore = {};
    sigaction(SIGHUP, &ignoreHup, &hupBefore);

    DisplayLog log;
    int endedWith = 0;
    QSize sizeAtEnd;
    {
        auto guard = guardOn(log, {}, [&](int code) {
            endedWith = code;
            sizeAtEnd = log.size;
        });
        guard->catchEndSignals();
        struct sigaction hup = {};
        sigaction(SIGHUP, nullptr, &hup);
        EXPECT_EQ(hup.sa_handler, SIG_IGN) << "a signal the program was started with ignored stays ignored";

        guard->switchTo(kBoard);
        ASSERT_EQ(raise(SIGTERM), 0);
        for (int i = 0; i < 100 && endedWith == 0; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(endedWith, 128 + SIGTERM);
        EXPECT_EQ(sizeAtEnd, kDesktop) << "the desktop size is back before the end";
        EXPECT_FALSE(guard->switched());
        EXPECT_EQ(alarm(0), 0u) << "a signal taken up in time still ends the program a moment later";
    }
    EXPECT_EQ(log.switches, (std::vector<QSize>{kBoard, kDesktop}));
    struct sigaction after = {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the guard gives the signal back when it goes";
    sigaction(SIGHUP, &hupBefore, nullptr);
}

// The event loop never runs here, as when it is stuck: a second end signal ends the program by
// itself, and so does the first once the loop has left it unhandled for its time (whose end
// comes as SIGALRM, raised here at once).
TEST(DisplayGuardDeathTest, EndSignalsThatTheStuckLoopCannotTakeUpEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto stuck = [](const std::vector<int>& ends) {
        DisplayLog log;
        auto guard = guardOn(log, {}, [](int) { std::_Exit(3); });
        guard->catchEndSignals();
        guard->switchTo(kBoard);
        for (const int sig : ends)
            raise(sig);
        std::_Exit(0);
    };
    EXPECT_EXIT(stuck({SIGTERM, SIGINT}), ::testing::KilledBySignal(SIGINT), "");
    EXPECT_EXIT(stuck({SIGHUP, SIGHUP}), ::testing::KilledBySignal(SIGHUP), "");
    EXPECT_EXIT(stuck({SIGTERM, SIGALRM}), ::testing::KilledBySignal(SIGTERM), "");
}

// A stand-in for the watcher program: a shell script in dir.
QString writeScript(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text.toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(DisplayGuard, TheWatcherIsReadyBeforeAnySwitchDetachedAndHearsTheDesktopAndEverySwitch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString report = dir.filePath(QStringLiteral("report"));
    // It says it is ready, then writes down what it was given and what it heard.
    const QString script = writeScript(dir, QStringLiteral("watcher"),
                                       QStringLiteral("#!/bin/sh\n"
                                                      "echo ready >&0\n"
                                                      "out=$(readlink /proc/$$/fd/1)\n"
                                                      "lock=$(ls -l /proc/$$/fd | grep -c lock-held-by-the-program)\n"
                                                      "{ echo \"args $*\"\n"
                                                      "  echo \"pid $$ session $(cut -d' ' -f6 /proc/$$/stat)\"\n"
                                                      "  echo \"stdout $out\"\n"
                                                      "  echo \"lock $lock\"\n"
                                                      "  cat\n"
                                                      "} > '%1.part' && mv '%1.part' '%1'\n")
                                           .arg(report));
    ASSERT_FALSE(script.isEmpty());
    // A file the program holds open, not close-on-exec, as a lock might be.
    const int lockFd = ::open(QFile::encodeName(dir.filePath(QStringLiteral("lock-held-by-the-program"))).constData(),
                              O_CREAT | O_RDWR, 0600);
    ASSERT_GE(lockFd, 0);

    DisplayLog log;
    pid_t pid = 0;
    {
        auto guard = guardOn(log, script);
        ASSERT_TRUE(guard->startWatcher(":42", std::chrono::seconds(10)));
        pid = guard->watcherPid();
        ASSERT_GT(pid, 0);
        guard->switchTo(kDesktop);  // no change: nothing to put back
        guard->switchTo(kBoard);
        guard->switchTo(kDesktop);
        guard->switchTo(kBoard);
        guard->switchTo(kDesktop);
    }  // the program's end of the line closes here
    ::close(lockFd);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "args :42") << "the X display to watch";
    EXPECT_EQ(lines[1], QStringLiteral("pid %1 session %1").arg(pid)) << "a session of its own";
    EXPECT_EQ(lines[2], "stdout /dev/null") << "the terminal is not kept";
    EXPECT_EQ(lines[3], "lock 0") << "no file of the program stays open in the watcher";
    EXPECT_EQ(lines.mid(4, 5),
              (QStringList{"desktop desktop-of 1024x768", "switched", "restored", "switched", "restored"}));
    platform::WatcherNotes notes;
    notes.hear(lines.mid(4).join('\n').toStdString());
    EXPECT_EQ(notes.desktopToPutBack(), std::nullopt);
}

TEST(DisplayGuard, AWatcherThatIsMissingOrNeverSaysItIsReadyIsNoWatcher)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString watchers[] = {
        QStringLiteral("/nonexistent/tessala-display-guard"),
        writeScript(dir, QStringLiteral("silent"), QStringLiteral("#!/bin/sh\nexit 1\n")),
        writeScript(dir, QStringLiteral("chatty"), QStringLiteral("#!/bin/sh\necho hello >&0\ncat >/dev/null\n")),
    };
    for (const QString& watcher : watchers) {
        DisplayLog log;
        auto guard = guardOn(log, watcher);
        EXPECT_FALSE(guard->startWatcher(":42", std::chrono::seconds(10))) << qPrintable(watcher);
        EXPECT_EQ(guard->watcherPid(), 0);
    }
}

TEST(DisplayGuard, ATrialSwitchComesBackAndTheNextSwitchWritesTheDesktopDownAfresh)
{
    DisplayLog log;
    auto guard = guardOn(log);
    EXPECT_TRUE(guard->tryOut(kBoard, std::chrono::milliseconds(0)));
    EXPECT_EQ(log.switches, (std::vector<QSize>{kBoard, kDesktop}));
    EXPECT_FALSE(guard->switched());

    EXPECT_FALSE(guard->tryOut(QSize(1600, 1200), std::chrono::milliseconds(0))) << "a size the display cannot take";
    EXPECT_EQ(log.size, kDesktop);

    log.size = QSize(960, 720);  // the user's own change after the trials
    guard->switchTo(kBoard);
    guard->switchTo(*guard->home());
    EXPECT_EQ(log.size, QSize(960, 720));
    EXPECT_EQ(log.recorded, (std::vector<QSize>{kDesktop, kDesktop, QSize(960, 720)}));
}

TEST(WatcherNotes, OnlyALastWholeSwitchedWordWithADesktopWrittenDownAsksForARestore)
{
    const std::string huge = "desktop " + std::string(100000, 'x') + '\n';
    const struct {
        std::string heard;
        std::optional<std::string> putBack;
    } cases[] = {
        {"", std::nullopt},
        {"desktop A\n", std::nullopt},  // ready, never switched
        {"desktop A\nswitched\n", "A"},  // died while switched
        {"desktop A\nswitched\nrestored\n", std::nullopt},
        {"switched\n", std::nullopt},  // nothing written down to put back
        {"desktop A\nswitched\nrestored\ndesktop B\nswitched\n", "B"},
        {"desktop A\nswitched\nrestor", "A"},  // a word cut off by the end is no word
        {"desktop A\nswitched\nrestoredx\n", "A"},
        {"desktop A\nswitc", std::nullopt},
        {"desktop A\nswitched\ndesktop B", "A"},  // nor is a desktop cut off
        {"desktop A\n" + huge + "switched\n", "A"},  // a line beyond any desktop's is skipped
    };
    for (const auto& c : cases) {
        platform::WatcherNotes whole, byByte;
        whole.hear(c.heard);
        for (const char ch : c.heard)
            byByte.hear(std::string_view(&ch, 1));
        EXPECT_EQ(whole.desktopToPutBack(), c.putBack) << c.heard.substr(0, 60);
        EXPECT_EQ(byByte.desktopToPutBack(), c.putBack) << c.heard.substr(0, 60);
    }
}

TEST(DisplayLayoutText, ReadsBackWhatItWroteAndNothingElse)
{
    platform::DisplayLayout l;
    l.size = {3840, 1080};
    l.mmWidth = 1013;
    l.mmHeight = 285;
    l.primary = 78;
    l.crtcs = {{63, 94, 0, 0, 1, {78}}, {64, 95, 1920, 0, 2 | 16, {79, 80}}, {65, 0, 0, 0, 1, {}}};
    EXPECT_EQ(l.litOutputs(), 3) << "two on one CRTC count as two";
    const std::optional<platform::DisplayLayout> back = platform::DisplayLayout::fromText(l.toText());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, l);

    const char* bad[] = {
        "",
        "screen 1024 768 260 195",  // no primary
        "screen 0 768 260 195 primary 0",  // no size
        "screen 1024 768 260 195 primary 0 crtc 63 94 0 0 1 2 78",  // an output short
        "screen 1024 768 260 195 primary 0 crtc 63 94 0 0 1 1 78 extra",
        "screen 1024 768 260 195 primary 0 crtc 63 94 0 0 1 99999 78",
        "screen 1024 768 -1 195 primary 0",
    };
    for (const char* text : bad)
        EXPECT_EQ(platform::DisplayLayout::fromText(text), std::nullopt) << text;
}

TEST(ModeTimings, CvtMatchesTheReferenceModeLines)
{
    // From `cvt W H 60`.
    const struct {
        int w, h;
        unsigned long clock;
        unsigned hs, he, ht, vs, ve, vt;
    } cases[] = {
        {800, 600, 38250000, 832, 912, 1024, 603, 607, 624},
        {1024, 768, 63500000, 1072, 1176, 1328, 771, 775, 798},
        {1280, 1024, 109000000, 1368, 1496, 1712, 1027, 1034, 1063},
        {1920, 1080, 173000000, 2048, 2248, 2576, 1083, 1088, 1120},
    };
    for (const auto& c : cases) {
        const platform::ModeTimings t = platform::cvtTimings(c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.w << 'x' << c.h);
        EXPECT_EQ(t.dotClock, c.clock);
        EXPECT_EQ(t.width, unsigned(c.w));
        EXPECT_EQ(t.height, unsigned(c.h));
        EXPECT_EQ((std::array<unsigned, 6>{t.hSyncStart, t.hSyncEnd, t.hTotal, t.vSyncStart, t.vSyncEnd, t.vTotal}),
                  (std::array<unsigned, 6>{c.hs, c.he, c.ht, c.vs, c.ve, c.vt}));
        EXPECT_TRUE(t.hSyncNegative && t.vSyncPositive);
    }
}

// XRandR itself, on an Xvfb of the test's own: only RandR 1.2 can give it another size.
class PrivateXvfb : public ::testing::Test {
protected:
    // Starts the server with one screen of that size ("WxHxD"); screen_ stays empty if it cannot.
    void startServer(const QString& screen)
    {
        for (int attempt = 0; attempt < 5 && !screen_; ++attempt) {
            name_ = QStringLiteral(":%1").arg(300 + QRandomGenerator::global()->bounded(600));
            display_ = name_.toLatin1();
            const QString n = name_.mid(1);
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + n) || QFile::exists("/tmp/.X" + n + "-lock"))
                continue;
            server_.start(QStringLiteral("Xvfb"), {name_, "-screen", "0", screen, "-nolisten", "tcp"});
            if (!server_.waitForStarted(5000))
                return;
            // The server takes a moment to listen; open() tries a few times itself.
            for (int i = 0; i < 20 && !screen_ && server_.state() == QProcess::Running; ++i)
                screen_ = platform::RandrScreen::open(displayName());
            if (!screen_)
                stopServer();
        }
    }
    void TearDown() override
    {
        screen_.reset();
        stopServer();
    }
    void stopServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }
    const char* displayName() const { return display_.constData(); }
    std::unique_ptr<platform::RandrScreen> reopen() { return platform::RandrScreen::open(displayName()); }

    platform::DisplayChoice choice(QSize screen) const
    {
        platform::DisplayChoice c;
        c.platformName = QStringLiteral("xcb");
        c.screenSize = screen;
        c.xDisplay = display_;
        c.watcherProgram = QStringLiteral(TESSALA_DISPLAY_WATCHER);
        c.watcherWait = std::chrono::seconds(10);  // only a bound on "never"
        c.settle = std::chrono::milliseconds(0);
        return c;
    }

    QString name_;
    QByteArray display_;
    QProcess server_;
    std::unique_ptr<platform::RandrScreen> screen_;
};

class RandrOnXvfb : public PrivateXvfb {
protected:
    void SetUp() override
    {
        startServer(QStringLiteral("1024x768x24"));
        if (!screen_)
            GTEST_SKIP() << "no Xvfb with RandR could be started";
    }
};

// What the X server tells a client of the RandR changes from the moment this is made: each
// screen size it announced and each CRTC that changed, in order.
class RandrEvents {
public:
    explicit RandrEvents(const char* displayName) : dpy_(XOpenDisplay(displayName))
    {
        int error = 0;
        if (!dpy_ || !XRRQueryExtension(dpy_, &eventBase_, &error))
            return;
        XRRSelectInput(dpy_, DefaultRootWindow(dpy_), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
        XSync(dpy_, False);
    }
    ~RandrEvents()
    {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    RandrEvents(const RandrEvents&) = delete;
    RandrEvents& operator=(const RandrEvents&) = delete;
    bool listening() const { return dpy_ != nullptr && eventBase_ > 0; }

    // Everything the server sent since the last call.
    QStringList take()
    {
        QStringList seen;
        XSync(dpy_, False);
        while (XPending(dpy_) > 0) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (e.type == eventBase_ + RRScreenChangeNotify) {
                const auto& sc = reinterpret_cast<const XRRScreenChangeNotifyEvent&>(e);
                seen << QStringLiteral("screen %1x%2").arg(sc.width).arg(sc.height);
            } else if (e.type == eventBase_ + RRNotify
                       && reinterpret_cast<const XRRNotifyEvent&>(e).subtype == RRNotify_CrtcChange) {
                const auto& c = reinterpret_cast<const XRRCrtcChangeNotifyEvent&>(e);
                seen << QStringLiteral("crtc %1x%2").arg(c.width).arg(c.height);
            }
        }
        return seen;
    }

private:
    ::Display* dpy_;
    int eventBase_ = 0;
};

// The switched screen as it must be: the board's size, on the one monitor at the top left corner.
void expectBoardShown(platform::RandrScreen& screen)
{
    const platform::DisplayLayout now = screen.layout();
    EXPECT_EQ(now.size, (platform::ScreenSize{800, 600}));
    EXPECT_EQ(now.litOutputs(), 1);
    for (const platform::CrtcSetting& c : now.crtcs) {
        if (c.mode != 0) {
            EXPECT_EQ(std::pair(c.x, c.y), std::pair(0, 0));
        }
    }
}

TEST_F(RandrOnXvfb, SwitchesThroughAModeOfItsOwnAndPutsTheDesktopBackWithoutIt)
{
    const platform::DisplayLayout desktop = screen_->layout();
    const std::vector<platform::ScreenSize> sizes = screen_->sizeList();
    ASSERT_EQ(sizes, (std::vector<platform::ScreenSize>{{1024, 768}})) << "Xvfb lists only its start size";
    platform::XrandrDisplay display(reopen());

    display.switchTo(kBoard);
    expectBoardShown(*screen_);
    EXPECT_TRUE(display.switchedAway());
    display.switchTo(kBoard);  // already there
    EXPECT_TRUE(display.switchedAway());

    display.switchTo(kDesktop);
    EXPECT_FALSE(display.switchedAway());
    EXPECT_EQ(screen_->layout(), desktop) << "mode, place, rotation, outputs, pixels, millimetres";
    EXPECT_EQ(screen_->sizeList(), sizes) << "the mode we made is gone again";

    display.switchTo(QSize(1600, 1200));  // beyond what the screen can take
    display.switchTo(QSize(0, 600));
    EXPECT_FALSE(display.switchedAway());
    EXPECT_EQ(screen_->layout(), desktop);
}

// The desktop as the user may have it: a monitor away from the top left corner of a larger
// screen, on a mode of the user's own, and millimetres at another density than 96 dpi.
platform::DisplayLayout makeUnusualDesktop(const char* displayName, platform::RandrScreen& screen)
{
    ::Display* dpy = XOpenDisplay(displayName);
    if (!dpy)
        return {};
    const Window root = DefaultRootWindow(dpy);
    const RRMode mode = platform::createMode(dpy, root, "users-1024x768", platform::cvtTimings(1024, 768));
    platform::DisplayLayout l = screen.layout();
    for (platform::CrtcSetting& c : l.crtcs)
        if (!c.outputs.empty()) {
            XRRAddOutputMode(dpy, c.outputs.front(), mode);
            c.mode = mode;
            c.x = 100;
            c.y = 50;
        }
    XSync(dpy, False);
    XCloseDisplay(dpy);  // a mode on an output outlives the client that made it
    l.mmWidth = 400;
    l.mmHeight = 250;
    screen.apply(l);
    return screen.layout();
}

class RandrOnLargerXvfb : public PrivateXvfb {
protected:
    void SetUp() override
    {
        startServer(QStringLiteral("1280x1024x24"));
        if (!screen_)
            GTEST_SKIP() << "no Xvfb with RandR could be started";
        desktop_ = makeUnusualDesktop(displayName(), *screen_);
        ASSERT_EQ(desktop_.size, (platform::ScreenSize{1280, 1024}));
        ASSERT_EQ(std::pair(desktop_.mmWidth, desktop_.mmHeight), std::pair(400, 250));
        ASSERT_EQ(desktop_.litOutputs(), 1);
    }
    platform::DisplayLayout desktop_;
};

TEST_F(RandrOnLargerXvfb, PutsTheWholeDesktopBackAfterEverySwitchAlsoAfterTheUserChangedItMeanwhile)
{
    platform::XrandrDisplay display(reopen());
    display.recordDesktop();
    display.switchTo(kBoard);
    expectBoardShown(*screen_);
    display.switchTo(QSize(1280, 1024));
    EXPECT_EQ(screen_->layout(), desktop_);

    // Minimised, the user gives the desktop another layout; the next restore still brings back
    // the desktop written down at the start.
    platform::DisplayLayout users = desktop_;
    users.mmWidth = 338;
    users.mmHeight = 270;
    for (platform::CrtcSetting& c : users.crtcs)
        c.x = c.y = 0;
    ASSERT_TRUE(screen_->apply(users));
    display.switchTo(kBoard);
    expectBoardShown(*screen_);
    display.switchTo(QSize(1280, 1024));
    EXPECT_EQ(screen_->layout(), desktop_);
}

// The program killed outright while switched, three times over: each time its watcher puts the
// desktop back as written down, millimetres and all.
TEST_F(RandrOnLargerXvfb, TheWatcherPutsTheWholeDesktopBackWhenTheProgramIsKilled)
{
    const std::vector<platform::ScreenSize> sizes = screen_->sizeList();
    // The killed program's watcher becomes ours to wait for.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (int crash = 1; crash <= 3; ++crash) {
        SCOPED_TRACE(testing::Message() << "crash " << crash);
        int line[2];
        ASSERT_EQ(pipe(line), 0);
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            ::close(line[0]);
            platform::DisplayGuard guard(std::make_unique<platform::XrandrDisplay>(reopen()),
                                         QStringLiteral(TESSALA_DISPLAY_WATCHER));
            pid_t watcher = 0;
            if (guard.startWatcher(display_, std::chrono::seconds(10))) {
                guard.switchTo(kBoard);
                watcher = guard.switched() ? guard.watcherPid() : 0;
            }
            [[maybe_unused]] const ssize_t n = ::write(line[1], &watcher, sizeof watcher);
            ::pause();
            std::_Exit(4);
        }
        ::close(line[1]);
        pid_t watcher = 0;
        const ssize_t n = ::read(line[0], &watcher, sizeof watcher);
        ::close(line[0]);
        EXPECT_EQ(n, ssize_t(sizeof watcher));
        if (watcher > 0)
            expectBoardShown(*screen_);
        ::kill(program, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        ASSERT_GT(watcher, 0) << "the program did not switch with its watcher standing by";
        ASSERT_EQ(waitpid(watcher, &status, 0), watcher);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "the watcher reports the desktop back";
        EXPECT_EQ(screen_->layout(), desktop_) << "mode, place, rotation, outputs, pixels, millimetres";
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_EQ(screen_->sizeList(), sizes) << "no mode of ours is left";
}

TEST_F(RandrOnXvfb, OnOneMonitorAtRatioOneWithItsWatcherTheBoardSwitchesAfterATrialUndoneAtOnce)
{
    const platform::DisplayLayout desktop = screen_->layout();
    RandrEvents events(displayName());
    ASSERT_TRUE(events.listening());

    platform::PlatformDisplay chosen = platform::chooseDisplay(choice(kDesktop));
    EXPECT_EQ(chosen.presentation, platform::Presentation::SwitchedMode) << qPrintable(chosen.why);
    const QStringList seen = events.take();
    EXPECT_TRUE(seen.contains("screen 800x600")) << qPrintable(seen.join(", "));
    EXPECT_EQ(seen.filter("screen ").last(), "screen 1024x768") << "the trial is undone";
    EXPECT_EQ(screen_->layout(), desktop);

    auto* guard = dynamic_cast<platform::DisplayGuard*>(chosen.display.get());
    ASSERT_NE(guard, nullptr);
    const pid_t watcher = guard->watcherPid();
    ASSERT_GT(watcher, 0);
    EXPECT_EQ(::kill(watcher, 0), 0) << "the watcher stands by";

    chosen.display->switchTo(kBoard);  // the board's load
    expectBoardShown(*screen_);
    chosen.display.reset();  // the program's end
    EXPECT_EQ(screen_->layout(), desktop);
}

// A real monitor lists 800 x 600 among its own modes: a trial would only blank it twice.
TEST_F(RandrOnXvfb, AMonitorThatListsTheBoardSizeIsSwitchedWithoutATrial)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(displayName()));
    auto xrandr = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xrandr"), args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!xrandr({QStringLiteral("--newmode"), QStringLiteral("800x600"), QStringLiteral("40"), QStringLiteral("800"),
                 QStringLiteral("840"), QStringLiteral("968"), QStringLiteral("1056"), QStringLiteral("600"),
                 QStringLiteral("601"), QStringLiteral("605"), QStringLiteral("628")})
        || !xrandr({QStringLiteral("--addmode"), QStringLiteral("screen"), QStringLiteral("800x600")}))
        GTEST_SKIP() << "xrandr could not give the monitor an 800x600 mode";
    const platform::DisplayLayout desktop = screen_->layout();
    RandrEvents events(displayName());
    ASSERT_TRUE(events.listening());

    platform::PlatformDisplay chosen = platform::chooseDisplay(choice(kDesktop));
    EXPECT_EQ(chosen.presentation, platform::Presentation::SwitchedMode) << qPrintable(chosen.why);
    EXPECT_EQ(events.take().filter("screen "), QStringList{}) << "no trial switch";

    chosen.display->switchTo(kBoard);  // the board's load
    EXPECT_EQ(screen_->size(), (platform::ScreenSize{800, 600}));
    chosen.display.reset();  // the program's end
    EXPECT_EQ(screen_->layout(), desktop);
}

TEST_F(RandrOnXvfb, WhereItMustNotSwitchTheDisplayIsNeverTouched)
{
    const platform::DisplayLayout desktop = screen_->layout();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString silent = writeScript(dir, QStringLiteral("silent"), QStringLiteral("#!/bin/sh\nexit 0\n"));
    const struct {
        const char* what;
        QString platform;
        qreal ratio;
        QString watcher;
        const char* why;
    } cases[] = {
        {"Wayland", "wayland", 1.0, TESSALA_DISPLAY_WATCHER, "not an X11 session"},
        {"Xft.dpi 192", "xcb", 2.0, TESSALA_DISPLAY_WATCHER, "device pixel ratio"},
        {"a ratio of 1.25", "xcb", 1.25, TESSALA_DISPLAY_WATCHER, "device pixel ratio"},
        {"no watcher program", "xcb", 1.0, dir.filePath("missing"), "watcher"},
        {"a watcher that never gets ready", "xcb", 1.0, silent, "watcher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RandrEvents events(displayName());
        ASSERT_TRUE(events.listening());
        platform::DisplayChoice in = choice(kDesktop);
        in.platformName = c.platform;
        in.devicePixelRatio = c.ratio;
        in.watcherProgram = c.watcher;
        platform::PlatformDisplay chosen = platform::chooseDisplay(in);
        EXPECT_EQ(chosen.presentation, platform::Presentation::ScaledFullScreen);
        EXPECT_TRUE(chosen.why.contains(QLatin1String(c.why))) << qPrintable(chosen.why);
        EXPECT_EQ(chosen.display->screenSize(), kDesktop);
        chosen.display->switchTo(kBoard);  // the board's load does no harm either
        EXPECT_EQ(events.take(), QStringList{}) << "no switch, not even a trial";
        EXPECT_EQ(screen_->layout(), desktop);
    }
}

class RandrOnSmallXvfb : public PrivateXvfb {
protected:
    void SetUp() override
    {
        startServer(QStringLiteral("640x480x24"));
        if (!screen_)
            GTEST_SKIP() << "no Xvfb with RandR could be started";
    }
};

TEST_F(RandrOnSmallXvfb, AScreenThatCannotTakeTheBoardSizeIsScaledAndLeftAsItWas)
{
    const platform::DisplayLayout desktop = screen_->layout();
    platform::PlatformDisplay chosen = platform::chooseDisplay(choice(QSize(640, 480)));
    EXPECT_EQ(chosen.presentation, platform::Presentation::ScaledFullScreen);
    EXPECT_TRUE(chosen.why.contains(QLatin1String("did not take"))) << qPrintable(chosen.why);
    EXPECT_EQ(screen_->layout(), desktop);
}

// A desktop whose own settings daemon puts its layout back as soon as anyone switches it: the
// switch does not last, so the board is scaled, and the display is as it was.
TEST_F(RandrOnXvfb, ASwitchThatTheDesktopUndoesAtOnceCountsAsNoSwitch)
{
    const platform::DisplayLayout desktop = screen_->layout();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t daemon = fork();
    ASSERT_GE(daemon, 0);
    if (daemon == 0) {
        ::close(ready[0]);
        std::unique_ptr<platform::RandrScreen> own = reopen();
        ::Display* dpy = XOpenDisplay(displayName());
        int eventBase = 0, error = 0;
        if (!own || !dpy || !XRRQueryExtension(dpy, &eventBase, &error))
            std::_Exit(3);
        XRRSelectInput(dpy, DefaultRootWindow(dpy), RRScreenChangeNotifyMask);
        XSync(dpy, False);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
        for (;;) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == eventBase + RRScreenChangeNotify
                && reinterpret_cast<const XRRScreenChangeNotifyEvent&>(e).width != desktop.size.width) {
                own->apply(desktop);
                std::_Exit(0);
            }
        }
    }
    ::close(ready[1]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    ::close(ready[0]);

    platform::DisplayChoice in = choice(kDesktop);
    in.settle = std::chrono::seconds(1);  // far longer than the daemon takes
    platform::PlatformDisplay chosen = platform::chooseDisplay(in);
    ::kill(daemon, SIGKILL);  // in case it never saw a switch
    int status = 0;
    ASSERT_EQ(waitpid(daemon, &status, 0), daemon);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "the daemon saw the switch and undid it";
    EXPECT_EQ(chosen.presentation, platform::Presentation::ScaledFullScreen);
    EXPECT_TRUE(chosen.why.contains(QLatin1String("keep"))) << qPrintable(chosen.why);
    EXPECT_EQ(screen_->layout(), desktop);
}

}  // namespace
