// The display mode: the board's load, Resize and minimise button on a recording display; the guard
// that brings the desktop back; the mode timings; and XRandR itself on a private Xvfb when there is one.
#include "tests/fixture.h"

#include "platform/linux/displayguard.h"
#include "platform/linux/xrandrdisplay.h"
#include "ui/highscorepanel.h"
#include "ui/layout.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
};

class LoggedDisplay final : public platform::Display {
public:
    explicit LoggedDisplay(DisplayLog& log) : log_(log) {}
    QSize screenSize() override { return log_.size; }
    void switchTo(QSize s) override
    {
        log_.switches.push_back(s);
        if (s.width() <= 1024)  // this display cannot go beyond 1024 x 768
            log_.size = s;
    }

private:
    DisplayLog& log_;
};

std::unique_ptr<platform::DisplayGuard> guardOn(DisplayLog& log, const QString& watcher = {},
                                             platform::DisplayGuard::Ender ender = [](int) {})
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

TEST(DisplayGuard, TheWatcherStartsAtTheFirstSwitchDetachedAndHearsEveryChange)
{
    // A stand-in watcher that writes down what it was given and what it heard.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("watcher"));
    const QString report = dir.filePath(QStringLiteral("report"));
    const QString lockName = dir.filePath(QStringLiteral("lock-held-by-the-program"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\n"
                               "out=$(readlink /proc/$$/fd/1)\n"
                               "lock=$(ls -l /proc/$$/fd | grep -c lock-held-by-the-program)\n"
                               "{ echo \"args $*\"\n"
                               "  echo \"pid $$ session $(cut -d' ' -f6 /proc/$$/stat)\"\n"
                               "  echo \"stdout $out\"\n"
                               "  echo \"lock $lock\"\n"
                               "  cat\n"
                               "} > '%1.part' && mv '%1.part' '%1'\n")
                    .arg(report)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A file the program holds open, not close-on-exec, as a lock might be.
    const int lockFd = ::open(QFile::encodeName(lockName).constData(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(lockFd, 0);

    DisplayLog log;
    pid_t pid = 0;
    {
        auto guard = guardOn(log, script);
        guard->switchTo(kDesktop);  // no change: nothing to watch yet
        EXPECT_EQ(guard->watcherPid(), 0);
        guard->switchTo(kBoard);
        pid = guard->watcherPid();
        ASSERT_GT(pid, 0);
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
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], "args 1024 768") << "the size to put back";
    EXPECT_EQ(lines[1], QStringLiteral("pid %1 session %1").arg(pid)) << "a session of its own";
    EXPECT_EQ(lines[2], "stdout /dev/null") << "the terminal is not kept";
    EXPECT_EQ(lines[3], "lock 0") << "no file of the program stays open in the watcher";
    EXPECT_EQ(lines.mid(4, 3), (QStringList{"restored", "switched", "restored"}));
    const QByteArray heard = lines.mid(4).join('\n').toUtf8();
    EXPECT_FALSE(platform::watcherMustRestore(std::string_view(heard.constData(), std::size_t(heard.size()))));
}

TEST(DisplayGuard, AMissingWatcherProgramLeavesTheSwitchWorking)
{
    DisplayLog log;
    auto guard = guardOn(log, QStringLiteral("/nonexistent/tessala-display-guard"));
    guard->switchTo(kBoard);
    EXPECT_EQ(log.size, kBoard);
    EXPECT_EQ(guard->watcherPid(), 0);
    guard->switchTo(kDesktop);
    EXPECT_EQ(log.size, kDesktop);
}

TEST(WatcherWords, OnlyALastWholeRestoredLineSparesTheRestore)
{
    const struct {
        std::string_view heard;
        bool restore;
    } cases[] = {
        {"", true},  // the program died right after the first switch
        {"restored\n", false},
        {"restored\nswitched\n", true},
        {"switched\nrestored\n", false},
        {"restored", true},            // a word cut off by the end is not a word
        {"restored\nswitc", false},    // nor is this one
        {"restoredx\n", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::watcherMustRestore(c.heard), c.restore) << c.heard;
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
class RandrOnXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int attempt = 0; attempt < 5 && !screen_; ++attempt) {
            name_ = QStringLiteral(":%1").arg(300 + QRandomGenerator::global()->bounded(600));
            const QString n = name_.mid(1);
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + n) || QFile::exists("/tmp/.X" + n + "-lock"))
                continue;
            server_.start(QStringLiteral("Xvfb"), {name_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
            if (!server_.waitForStarted(5000))
                GTEST_SKIP() << "Xvfb cannot be started here";
            // The server takes a moment to listen; open() tries a few times itself.
            for (int i = 0; i < 20 && !screen_ && server_.state() == QProcess::Running; ++i)
                screen_ = platform::RandrScreen::open(name_.toLatin1().constData());
            if (!screen_)
                stopServer();
        }
        if (!screen_)
            GTEST_SKIP() << "no Xvfb with RandR could be started";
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
    std::unique_ptr<platform::RandrScreen> reopen() { return platform::RandrScreen::open(name_.toLatin1().constData()); }

    QString name_;
    QProcess server_;
    std::unique_ptr<platform::RandrScreen> screen_;
};

TEST_F(RandrOnXvfb, SwitchesThroughAModeOfItsOwnAndBackWithoutLeavingIt)
{
    using platform::ScreenSize;
    ASSERT_EQ(screen_->size(), (ScreenSize{1024, 768}));
    const std::vector<ScreenSize> before = screen_->sizeList();
    EXPECT_EQ(before, std::vector<ScreenSize>{(ScreenSize{1024, 768})}) << "Xvfb lists only its start size";

    EXPECT_TRUE(screen_->switchTo({800, 600}));
    EXPECT_EQ(screen_->size(), (ScreenSize{800, 600}));
    EXPECT_TRUE(screen_->switchTo({800, 600})) << "already there";

    EXPECT_TRUE(screen_->switchTo({1024, 768}));
    EXPECT_EQ(screen_->size(), (ScreenSize{1024, 768}));
    EXPECT_EQ(screen_->sizeList(), before) << "the mode we made is gone again";

    EXPECT_FALSE(screen_->switchTo({1600, 1200})) << "beyond what the screen can take";
    EXPECT_FALSE(screen_->switchTo({0, 600}));
    EXPECT_EQ(screen_->size(), (ScreenSize{1024, 768}));
}

TEST_F(RandrOnXvfb, AnotherConnectionPutsBackASwitchThisOneMade)
{
    using platform::ScreenSize;
    ASSERT_TRUE(screen_->switchTo({800, 600}));
    std::unique_ptr<platform::RandrScreen> watcher = reopen();
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->size(), (ScreenSize{800, 600}));
    EXPECT_TRUE(watcher->switchTo({1024, 768}));
    watcher->removeOwnModes();
    EXPECT_EQ(watcher->size(), (ScreenSize{1024, 768}));
    EXPECT_EQ(watcher->sizeList(), std::vector<ScreenSize>{(ScreenSize{1024, 768})});
}

}  // namespace
