// The display mode: the board's load, Resize and minimise button on a recording display; the guard
// that brings the desktop back; the mode timings; and XRandR itself on a private Xvfb when there is one.
#include "platform/linux/backgroundchoice.h"
#include "platform/linux/displayguard.h"
#include "platform/linux/platformdisplay.h"
#include "platform/linux/savedlayout.h"
#include "platform/linux/xrandrdisplay.h"
#include "tests/fixture.h"
#include "ui/highscorepanel.h"
#include "ui/layout.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>

// Failures show layouts and presentations by what they are.
namespace platform {
void PrintTo(const DisplayLayout& layout, std::ostream* os) { *os << layout.toText(); }
void PrintTo(ScreenFill p, std::ostream* os)
{
    *os << (p == ScreenFill::SwitchedMode ? "SwitchedMode" : "ScaledFullScreen");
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

TEST_F(DisplayMode, LoadSavesTheDesktopSizeAndSwitchesOnce)
{
    EXPECT_EQ(p.display.saved, kDesktop);
    EXPECT_EQ(switches(), (std::vector<QSize>{kBoard})) << "one switch on the way in";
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
    EXPECT_EQ(p.display.saved, kDesktop);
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
    EXPECT_FALSE(switches().empty());
    for (const QSize& s : switches())
        EXPECT_EQ(s, kBoard);
    EXPECT_EQ(p.display.size, kBoard);
}

// A screen whose layout a test sets and reads, also after the guard that owned it is gone: one
// monitor (CRTC 1, output 100) at the desktop's size, a dark CRTC 2. It shows sizes up to
// 1024 x 768 through a mode of its own (99).
struct ScreenState {
    static platform::DisplayLayout desktopLayout(QSize size)
    {
        platform::DisplayLayout l;
        l.size = {size.width(), size.height()};
        l.mmWidth = size.width() / 4;
        l.mmHeight = size.height() / 4;
        l.primary = 100;
        l.crtcs = {{1, 10, 0, 0, 1, {100}, size.width(), size.height()}, {2, 0, 0, 0, 1, {}, 0, 0}};
        return l;
    }
    QSize size() const { return {layout.size.width, layout.size.height}; }

    platform::DisplayLayout layout = desktopLayout(kDesktop);
    int ownModes = 0;
};

class FakeScreen final : public platform::LayoutScreen {
public:
    explicit FakeScreen(ScreenState& state) : s_(state) { }
    std::string displayName() const override { return ":42"; }
    platform::ScreenSize size() override { return s_.layout.size; }
    platform::DisplayLayout layout() override { return s_.layout; }
    bool showOnOneMonitor(platform::ScreenSize t) override
    {
        if (s_.layout.litOutputs() != 1 || t.width > 1024)
            return false;
        for (platform::CrtcSetting& c : s_.layout.crtcs)
            if (c.lit())
                c = {c.crtc, 99, 0, 0, c.rotation, c.outputs, t.width, t.height};
        s_.layout.size = t;
        s_.ownModes = 1;
        return true;
    }
    bool apply(const platform::DisplayLayout& wanted) override
    {
        s_.layout = wanted;
        return true;
    }
    void removeOwnModes() override
    {
        const bool shown = std::any_of(s_.layout.crtcs.begin(), s_.layout.crtcs.end(),
                                       [](const platform::CrtcSetting& c) { return c.mode == 99; });
        s_.ownModes = shown ? s_.ownModes : 0;
    }

private:
    ScreenState& s_;
};

class Guard : public ::testing::Test {
protected:
    std::unique_ptr<platform::DisplayGuard> guardOn(const QString& watcher = {})
    {
        return std::make_unique<platform::DisplayGuard>(std::make_unique<FakeScreen>(screen_), watcher, layoutPath());
    }
    std::string layoutPath() const { return dir_.filePath(QStringLiteral("layout")).toStdString(); }
    platform::LayoutFile::Contents layoutFile() const { return platform::LayoutFile(layoutPath()).read(); }
    bool layoutFileExists() const { return QFile::exists(QString::fromStdString(layoutPath())); }

    QTemporaryDir dir_;
    ScreenState screen_;
    const platform::DisplayLayout desktop_ = screen_.layout;
};

TEST_F(Guard, EnterSavesTheLayoutToItsFileBeforeTheSwitchAndLeaveGivesItBackAndRemovesTheFile)
{
    ASSERT_TRUE(dir_.isValid());
    {
        auto guard = guardOn();
        guard->enter(kBoard);
        EXPECT_TRUE(guard->switched());
        EXPECT_EQ(screen_.size(), kBoard);
        const platform::LayoutFile::Contents saved = layoutFile();
        ASSERT_EQ(saved.state, platform::LayoutFile::State::Present);
        EXPECT_EQ(saved.saved->layout, desktop_);
        EXPECT_EQ(saved.saved->owner, long(getpid()));
        EXPECT_EQ(saved.saved->crtc, 1u) << "the CRTC the switch changes";
        EXPECT_EQ(saved.saved->display, ":42");
        guard->enter(kBoard);  // the board's first showing: already there

        guard->leave();  // minimised
        EXPECT_FALSE(guard->switched());
        EXPECT_EQ(screen_.layout, desktop_);
        EXPECT_EQ(screen_.ownModes, 0) << "no mode of ours is left";
        EXPECT_FALSE(layoutFileExists());
        guard->leave();  // nothing to give back
        EXPECT_EQ(screen_.layout, desktop_);

        // The user changes the desktop while the board is minimised; the board's return and the
        // next leave give back the layout saved at the first switch.
        screen_.layout = ScreenState::desktopLayout(QSize(960, 720));
        guard->enter(kBoard);
        EXPECT_EQ(layoutFile().saved->layout, desktop_);
        guard->leave();
        EXPECT_EQ(screen_.layout, desktop_);
        guard->enter(kBoard);
    }  // the guard goes while switched: the program's end
    EXPECT_EQ(screen_.layout, desktop_);
    EXPECT_FALSE(layoutFileExists());

    {
        auto guard = guardOn();
        guard->enter(QSize(1600, 1200));  // a size the display cannot take
        EXPECT_FALSE(guard->switched());
        EXPECT_FALSE(layoutFileExists());
    }
    EXPECT_EQ(screen_.layout, desktop_);
}

TEST_F(Guard, WithoutAPlaceForTheLayoutFileTheDisplayIsNotSwitched)
{
    auto guard = std::make_unique<platform::DisplayGuard>(std::make_unique<FakeScreen>(screen_), QString(),
                                                          "/nonexistent/folder/layout");
    guard->enter(kBoard);
    EXPECT_FALSE(guard->switched());
    EXPECT_EQ(screen_.layout, desktop_);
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

TEST_F(Guard, TheWatcherIsReadyBeforeAnySwitchDetachedAndToldWhereTheLayoutIsKept)
{
    const QString report = dir_.filePath(QStringLiteral("report"));
    // It says it is ready, then writes down what it was given.
    const QString script = writeScript(dir_, QStringLiteral("watcher"),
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
    const int lockFd = ::open(QFile::encodeName(dir_.filePath(QStringLiteral("lock-held-by-the-program"))).constData(),
                              O_CREAT | O_RDWR, 0600);
    ASSERT_GE(lockFd, 0);

    pid_t pid = 0;
    {
        auto guard = guardOn(script);
        ASSERT_TRUE(guard->startWatcher(":42", std::chrono::seconds(10)));
        pid = guard->watcherPid();
        ASSERT_GT(pid, 0);
        guard->enter(kBoard);
        guard->leave();
    }  // the program's end of the line closes here
    ::close(lockFd);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("args :42 %1").arg(QString::fromStdString(layoutPath())))
        << "the X display to watch and the layout file";
    EXPECT_EQ(lines[1], QStringLiteral("pid %1 session %1").arg(pid)) << "a session of its own";
    EXPECT_EQ(lines[2], "stdout /dev/null") << "the terminal is not kept";
    EXPECT_EQ(lines[3], "lock 0") << "no file of the program stays open in the watcher";
}

TEST_F(Guard, AWatcherThatIsMissingOrNeverSaysItIsReadyIsNoWatcher)
{
    const QString watchers[] = {
        QStringLiteral("/nonexistent/tessala-display-guard"),
        writeScript(dir_, QStringLiteral("silent"), QStringLiteral("#!/bin/sh\nexit 1\n")),
        writeScript(dir_, QStringLiteral("chatty"), QStringLiteral("#!/bin/sh\necho hello >&0\ncat >/dev/null\n")),
    };
    for (const QString& watcher : watchers) {
        auto guard = guardOn(watcher);
        EXPECT_FALSE(guard->startWatcher(":42", std::chrono::seconds(10))) << qPrintable(watcher);
        EXPECT_EQ(guard->watcherPid(), 0);
    }
}

// Runs the event loop until `done` (10 s at most, a bound on "never").
bool processEventsUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

TEST_F(Guard, AWatcherThatDiesIsReplacedAndWithoutANewOneTheLayoutComesBackAtOnce)
{
    // It stands by until its line closes; once the file "broken" exists it cannot start, and
    // while "held" exists it waits before it says it is ready.
    const QString broken = dir_.filePath(QStringLiteral("broken"));
    const QString held = dir_.filePath(QStringLiteral("held"));
    const QString script = writeScript(dir_, QStringLiteral("watcher"),
                                       QStringLiteral("#!/bin/sh\n[ -e '%1' ] && exit 1\n"
                                                      "while [ -e '%2' ]; do sleep 0.05; done\n"
                                                      "echo ready >&0\nexec cat >/dev/null\n")
                                           .arg(broken, held));
    auto guard = guardOn(script);
    ASSERT_TRUE(guard->startWatcher(":42", std::chrono::seconds(10)));
    guard->enter(kBoard);
    ASSERT_TRUE(guard->switched());

    // The new watcher is awaited through the event loop: the loop goes on while it is not ready.
    QFile(held).open(QIODevice::WriteOnly);
    const pid_t first = guard->watcherPid();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(processEventsUntil([&] { return guard->watcherPid() != first && guard->watcherPid() != 0; }))
        << "a new watcher starts";
    EXPECT_FALSE(guard->watcherReady()) << "the loop ran while the new watcher was not ready yet";
    QFile::remove(held);
    ASSERT_TRUE(processEventsUntil([&] { return guard->watcherReady(); })) << "a new watcher stands by";
    EXPECT_TRUE(guard->switched()) << "the board stays switched";
    EXPECT_EQ(screen_.size(), kBoard);
    EXPECT_TRUE(guard->watched());

    QFile(broken).open(QIODevice::WriteOnly);
    ASSERT_EQ(::kill(guard->watcherPid(), SIGKILL), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !guard->watched(); }));
    EXPECT_FALSE(guard->switched());
    EXPECT_EQ(screen_.layout, desktop_) << "given back at once";
    EXPECT_FALSE(layoutFileExists());
    guard->enter(kBoard);  // the board restored from the taskbar
    EXPECT_EQ(screen_.layout, desktop_) << "no switch without a watcher";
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
    std::string layoutPath() const { return runtime_.filePath(QStringLiteral("layout")).toStdString(); }
    bool layoutFileExists() const { return QFile::exists(QString::fromStdString(layoutPath())); }
    // The program's display on its own connection, without a watcher.
    std::unique_ptr<platform::DisplayGuard> guard()
    {
        return std::make_unique<platform::DisplayGuard>(reopen(), QString(), layoutPath());
    }

    platform::DisplayChoice choice(QSize screen) const
    {
        platform::DisplayChoice c;
        c.platformName = QStringLiteral("xcb");
        c.screenSize = screen;
        c.xDisplay = display_;
        c.watcherProgram = QStringLiteral(TESSALA_DISPLAY_WATCHER);
        c.layoutFile = layoutPath();
        c.watcherWait = std::chrono::seconds(10);  // only a bound on "never"
        return c;
    }

    QTemporaryDir runtime_;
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

// The monitor's changes of mode among the events: each CRTC event whose size is not the one it
// showed before (`shown`, updated). What blanks a real monitor; the screen's own events do not.
QStringList modeChanges(const QStringList& seen, QString& shown)
{
    QStringList changes;
    for (const QString& e : seen.filter(QStringLiteral("crtc ")))
        if (e != shown)
            changes << (shown = e);
    return changes;
}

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

TEST_F(RandrOnXvfb, SwitchesThroughAModeOfItsOwnAndGivesTheLayoutBackWithoutIt)
{
    const platform::DisplayLayout desktop = screen_->layout();
    const std::vector<platform::ScreenSize> sizes = screen_->sizeList();
    ASSERT_EQ(sizes, (std::vector<platform::ScreenSize>{{1024, 768}})) << "Xvfb lists only its start size";
    auto display = guard();

    display->enter(kBoard);
    expectBoardShown(*screen_);
    EXPECT_TRUE(display->switched());
    EXPECT_EQ(screen_->ownModes(), 1);
    display->enter(kBoard);  // already there
    EXPECT_TRUE(display->switched());

    display->leave();
    EXPECT_FALSE(display->switched());
    EXPECT_EQ(screen_->layout(), desktop) << "mode, place, rotation, outputs, pixels, millimetres";
    EXPECT_EQ(screen_->ownModes(), 0) << "the mode we made is gone again";
    EXPECT_EQ(screen_->sizeList(), sizes);

    display->enter(QSize(1600, 1200));  // beyond what the screen can take
    display->enter(QSize(0, 600));
    EXPECT_FALSE(display->switched());
    EXPECT_EQ(screen_->layout(), desktop);
    EXPECT_FALSE(layoutFileExists());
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
            c.width = 1024;
            c.height = 768;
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
    auto display = guard();
    display->enter(kBoard);
    expectBoardShown(*screen_);
    display->leave();
    EXPECT_EQ(screen_->layout(), desktop_);

    // Minimised, the user gives the desktop another layout; the next restore still brings back
    // the desktop written down at the start.
    platform::DisplayLayout users = desktop_;
    users.mmWidth = 338;
    users.mmHeight = 270;
    for (platform::CrtcSetting& c : users.crtcs)
        c.x = c.y = 0;
    ASSERT_TRUE(screen_->apply(users));
    display->enter(kBoard);
    expectBoardShown(*screen_);
    display->leave();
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
            platform::DisplayGuard guard(reopen(), QStringLiteral(TESSALA_DISPLAY_WATCHER), layoutPath());
            pid_t watcher = 0;
            if (guard.startWatcher(display_, std::chrono::seconds(10))) {
                guard.enter(kBoard);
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
        EXPECT_FALSE(layoutFileExists()) << "the watcher removes the layout it gave back";
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_EQ(screen_->sizeList(), sizes) << "no mode of ours is left";
    EXPECT_EQ(screen_->ownModes(), 0);
}

// A watcher outlived by its program gives back only its own program's layout: a file a later
// start wrote (another owner) is that start's to give back.
TEST_F(RandrOnLargerXvfb, TheWatcherLeavesALayoutFileOfAnotherRunAlone)
{
    const auto lit = std::find_if(desktop_.crtcs.begin(), desktop_.crtcs.end(),
                                  [](const platform::CrtcSetting& c) { return c.lit(); });
    pid_t watcher = 0;
    {
        platform::DisplayGuard guard(reopen(), QStringLiteral(TESSALA_DISPLAY_WATCHER), layoutPath());
        ASSERT_TRUE(guard.startWatcher(display_, std::chrono::seconds(10)));
        watcher = guard.watcherPid();
        ASSERT_TRUE(platform::LayoutFile(layoutPath())
                        .write({displayName(), screen_->serverIdentity(), 999999, lit->crtc, desktop_}));
        ASSERT_TRUE(screen_->showOnOneMonitor({800, 600}));
    }  // the line closes
    int status = 0;
    ASSERT_EQ(waitpid(watcher, &status, 0), watcher);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    expectBoardShown(*screen_);
    EXPECT_TRUE(layoutFileExists());
}

// The program and its watcher died together: the next start finds their layout file and gives
// the layout back before anything else. The dead run's switch is made on a connection that stays
// open, as Xvfb drops a mode when the client that made it goes.
TEST_F(RandrOnLargerXvfb, TheNextStartGivesBackTheLayoutARunThatDiedWithItsWatcherLeftSwitched)
{
    const platform::LayoutFile file(layoutPath());
    const auto lit = std::find_if(desktop_.crtcs.begin(), desktop_.crtcs.end(),
                                  [](const platform::CrtcSetting& c) { return c.lit(); });
    const std::string server = screen_->serverIdentity();
    ASSERT_FALSE(server.empty()) << "a server on this machine tells who it is";
    ASSERT_TRUE(file.write({displayName(), server, 999999, lit->crtc, desktop_}));
    ASSERT_TRUE(screen_->showOnOneMonitor({800, 600}));
    expectBoardShown(*screen_);

    platform::giveBackLeftDisplay({800, 600}, layoutPath());
    EXPECT_EQ(screen_->layout(), desktop_);
    EXPECT_EQ(screen_->ownModes(), 0) << "no mode of the dead run is left";
    EXPECT_FALSE(layoutFileExists());

    // A damaged file is removed and touches nothing.
    std::ofstream(layoutPath()) << "tessala display layout 2\ndisplay";
    platform::giveBackLeftDisplay({800, 600}, layoutPath());
    EXPECT_FALSE(layoutFileExists());
    EXPECT_EQ(screen_->layout(), desktop_);

    // The same server, its monitor set to another mode since the switch (the user's change while
    // the board showed): the saved layout comes back all the same, as at EXIT.
    platform::DisplayLayout saved = desktop_;
    saved.mmWidth += 100;
    ASSERT_TRUE(file.write({displayName(), server, 999999, lit->crtc, saved}));
    platform::giveBackLeftDisplay({800, 600}, layoutPath());
    EXPECT_EQ(screen_->layout(), saved);
    EXPECT_FALSE(layoutFileExists());
    ASSERT_TRUE(screen_->apply(desktop_));

    // Another X server under the same name (this one is not the one that saved it): its layout
    // stays, only the file goes.
    ASSERT_TRUE(file.write({displayName(), "1@1", 999999, lit->crtc, saved}));
    platform::giveBackLeftDisplay({800, 600}, layoutPath());
    EXPECT_EQ(screen_->layout(), desktop_);
    EXPECT_FALSE(layoutFileExists());

    // A file that cannot tell its server (an earlier version's): given back only while the
    // monitor still shows the board's size.
    ASSERT_TRUE(file.write({displayName(), "", 999999, lit->crtc, saved}));
    platform::giveBackLeftDisplay({800, 600}, layoutPath());
    EXPECT_EQ(screen_->layout(), desktop_);
    EXPECT_FALSE(layoutFileExists());
}

// The choice changes no mode: the one switch on the way in comes with the board.
TEST_F(RandrOnXvfb, OnOneMonitorAtRatioOneWithItsWatcherTheBoardSwitchesWhenItComes)
{
    const platform::DisplayLayout desktop = screen_->layout();
    RandrEvents events(displayName());
    ASSERT_TRUE(events.listening());

    QString shown = QStringLiteral("crtc 1024x768");
    platform::PlatformDisplay chosen = platform::chooseDisplay(choice(kDesktop));
    EXPECT_EQ(chosen.presentation, platform::ScreenFill::SwitchedMode) << qPrintable(chosen.why);
    EXPECT_EQ(events.take(), QStringList{}) << "no change before the board";
    EXPECT_EQ(screen_->layout(), desktop);

    platform::DisplayGuard* guard = chosen.guard;
    ASSERT_NE(guard, nullptr);
    const pid_t watcher = guard->watcherPid();
    ASSERT_GT(watcher, 0);
    EXPECT_EQ(::kill(watcher, 0), 0) << "the watcher stands by";

    chosen.display->enter(kBoard);  // the board comes
    expectBoardShown(*screen_);
    EXPECT_EQ(modeChanges(events.take(), shown), QStringList{"crtc 800x600"}) << "one change on the way in";
    chosen.display.reset();  // the program's end
    EXPECT_EQ(screen_->layout(), desktop);
    EXPECT_EQ(modeChanges(events.take(), shown), QStringList{"crtc 1024x768"}) << "one change on the way out";
}

// The slow part of the choice runs on a thread of its own and hands its display over to the
// program's thread: `done` comes there, through the event loop, with a guard that hears its
// watcher there; and it changes no mode.
TEST_F(RandrOnXvfb, TheChoiceOffTheProgramsThreadHandsItsDisplayBack)
{
    const platform::DisplayLayout desktop = screen_->layout();
    RandrEvents events(displayName());
    ASSERT_TRUE(events.listening());
    platform::ChosenDisplay display;
    platform::BackgroundChoice background(choice(kDesktop), display);
    EXPECT_EQ(background.atOnce(), platform::ScreenFill::SwitchedMode);
    std::optional<platform::ScreenFill> given;
    bool onProgramsThread = false;
    background.start([&](platform::ScreenFill p) {
        given = p;
        onProgramsThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    EXPECT_FALSE(given) << "the rest of the choice goes on off this thread";
    ASSERT_TRUE(processEventsUntil([&] { return given.has_value(); }));
    EXPECT_EQ(*given, platform::ScreenFill::SwitchedMode);
    EXPECT_TRUE(onProgramsThread);
    EXPECT_EQ(display.screenSize(), kDesktop);
    EXPECT_EQ(events.take(), QStringList{}) << "no change of mode in the choice";

    display.enter(kBoard);  // the board comes
    expectBoardShown(*screen_);
    display.leave();
    EXPECT_EQ(screen_->layout(), desktop);
}

// A real monitor lists 800 x 600 among its own modes: the switch takes that mode.
TEST_F(RandrOnXvfb, AMonitorThatListsTheBoardSizeIsSwitchedToItsOwnMode)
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
    EXPECT_EQ(chosen.presentation, platform::ScreenFill::SwitchedMode) << qPrintable(chosen.why);
    EXPECT_EQ(events.take().filter("screen "), QStringList{}) << "no change before the board";

    chosen.display->enter(kBoard);  // the board's load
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
        EXPECT_EQ(chosen.presentation, platform::ScreenFill::ScaledFullScreen);
        EXPECT_TRUE(chosen.why.contains(QLatin1String(c.why))) << qPrintable(chosen.why);
        EXPECT_EQ(chosen.display->screenSize(), kDesktop);
        chosen.display->enter(kBoard);  // the board's load does no harm either
        EXPECT_EQ(events.take(), QStringList{}) << "no switch";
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

// The switch is refused: the display stays as it was, and the board, seeing that, is scaled.
TEST_F(RandrOnSmallXvfb, AScreenThatCannotTakeTheBoardSizeIsLeftAsItWas)
{
    const platform::DisplayLayout desktop = screen_->layout();
    platform::PlatformDisplay chosen = platform::chooseDisplay(choice(QSize(640, 480)));
    ASSERT_EQ(chosen.presentation, platform::ScreenFill::SwitchedMode) << qPrintable(chosen.why);
    chosen.display->enter(kBoard);
    EXPECT_EQ(chosen.display->screenSize(), QSize(640, 480));
    EXPECT_EQ(screen_->layout(), desktop);
    EXPECT_EQ(screen_->ownModes(), 0);
    chosen.display.reset();
    EXPECT_EQ(screen_->layout(), desktop);
}

// A desktop whose own settings daemon puts its layout back as soon as anyone switches it: the
// display's size, asked a moment later (as the board does), is no longer the board's, and the
// give-back then leaves the display as it was, with no mode of ours.
TEST_F(RandrOnXvfb, ASwitchThatTheDesktopUndoesIsSeenAndGivenBack)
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

    platform::PlatformDisplay chosen = platform::chooseDisplay(choice(kDesktop));
    ASSERT_EQ(chosen.presentation, platform::ScreenFill::SwitchedMode) << qPrintable(chosen.why);
    chosen.display->enter(kBoard);  // the board comes
    // The daemon's end of the pipe closes once it has put its layout back. It is stopped only if
    // it never saw a switch (10 s, a bound on "never").
    pollfd daemonGone = {ready[0], POLLIN, 0};
    if (::poll(&daemonGone, 1, 10000) == 0)
        ::kill(daemon, SIGKILL);
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(waitpid(daemon, &status, 0), daemon);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "the daemon saw the switch and undid it";
    EXPECT_NE(chosen.display->screenSize(), kBoard) << "what the board's settle check asks";
    chosen.display->leave();
    EXPECT_EQ(screen_->layout(), desktop);
    EXPECT_EQ(screen_->ownModes(), 0);
}

}  // namespace

namespace {

// A run that asks for the scaled board (TESSALA_PRESENTATION=scaled) gets it at once and from the
// choice, on the program's thread, with the screen's size and a display that never switches; and
// until the choice is in, the display is one that neither has a size nor switches.
TEST(ScreenFillChoice, AScaledRunLooksAtNothingOfTheDisplay)
{
    platform::ChosenDisplay display;
    EXPECT_EQ(display.screenSize(), QSize());
    display.enter({800, 600});  // nothing to switch yet
    platform::BackgroundChoice choice(platform::describeDesktop({800, 600}), display, QStringLiteral("asked"));
    EXPECT_EQ(choice.atOnce(), platform::ScreenFill::ScaledFullScreen);
    std::vector<platform::ScreenFill> given;
    choice.start([&](platform::ScreenFill p) { given.push_back(p); });
    ASSERT_EQ(given, std::vector<platform::ScreenFill>{platform::ScreenFill::ScaledFullScreen})
        << "given at once, before any turn of the loop";
    const QSize screen = display.screenSize();
    EXPECT_FALSE(screen.isEmpty());
    display.enter({800, 600});
    EXPECT_EQ(display.screenSize(), screen) << "the display never switches";
}

}  // namespace
