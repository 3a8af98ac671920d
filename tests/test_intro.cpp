// The start of a run: the intro window, its two timers, the hand-over to the board, the refused
// second copy and the lock file behind it.
#include "board/main1.h"
#include "shell/app.h"
#include "shell/instancelock.h"
#include "shell/intro.h"
#include "tests/fixture.h"

#include <QApplication>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using testing_support::Platform;

namespace {

// Answers previousInstance from held and counts each call in asked, so a test picks whether App
// meets a running copy and can check how many times App asks; held starts false, so by default App
// starts as the only copy.
class FakeLock final : public shell::InstanceLock {
public:
    bool previousInstance() override
    {
        ++asked;
        return held;
    }
    bool held = false;
    int asked = 0;
};

// Lets the event loop delete what was unloaded from inside a handler.
void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// True as soon as one top-level widget is not hidden, false when none exist at all; the
// refused-copy tests use it to show that no window of that copy ever appears.
bool anyWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->isHidden())
            return true;
    return false;
}

// App is built only when a test calls run, so a test can first set lock.held or the display size
// that App reads on start.
class Start : public ::testing::Test {
protected:
    void run() { app = std::make_unique<shell::App>(p.services, p.displayModule, lock); }
    // Destroys App first, then delivers the posted DeferredDelete events, so widgets scheduled
    // with deleteLater are freed before the fixture's own members go.
    void TearDown() override
    {
        app.reset();
        runDeferredDeletes();
    }

    Platform p;
    FakeLock lock;
    // Declared last, so destruction order removes it before lock and p, which were passed to its
    // constructor.
    std::unique_ptr<shell::App> app;
};

TEST_F(Start, IntroWindowIsAFixedBorderlessBoxOutOfTheTaskbar)
{
    p.display.size = {1600, 1200};  // not centred: the place is fixed whatever the screen
    run();
    intro* w = app->introWindow();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isHidden());
    // A 1600x1200 display still gives this exact rectangle: the intro's place is fixed and does
    // not follow the screen.
    EXPECT_EQ(w->geometry(), QRect(211, 170, 400, 300));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->windowType(), Qt::Tool) << "tool windows stay out of the taskbar";
    EXPECT_TRUE(w->windowTitle().isEmpty());
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(w->autoFillBackground());
    EXPECT_EQ(w->source->geometry(), QRect(0, 0, 400, 300));
    EXPECT_TRUE(w->source->isHidden());
    // App asks the lock exactly once while it is being constructed.
    EXPECT_EQ(lock.asked, 1);
    EXPECT_EQ(app->board(), nullptr);
}

TEST_F(Start, IntroSoundStartsAtOnceWithoutDefaultSound)
{
    run();
    ASSERT_EQ(p.sound.played.size(), 1u);
    EXPECT_EQ(p.sound.played[0].path, p.folder.path() + "/ZedaviRodiz1.dat");
    EXPECT_TRUE(p.sound.played[0].noDefault);
    EXPECT_EQ(p.sound.played[0].at, 0);
    // 3500 ms passes the 3000 ms hand-over to the board, yet the played list keeps its single
    // entry.
    p.clock.advance(3500);
    EXPECT_EQ(p.sound.played.size(), 1u) << "nothing stops or replays the intro sound at the hand-over";
}

TEST_F(Start, PlainBoxUntil300msThenTheSplashUntilTheBoardComesAt3000ms)
{
    run();
    intro* w = app->introWindow();
    // 299 ms then 1 ms more checks the edge: the splash is hidden at 299 ms and shows at exactly
    // 300 ms, Timer1's only tick.
    p.clock.advance(299);
    EXPECT_TRUE(w->source->isHidden());
    p.clock.advance(1);
    EXPECT_FALSE(w->source->isHidden());
    EXPECT_FALSE(w->Timer1->isEnabled()) << "Timer1 ticks once";
    EXPECT_TRUE(w->Timer2->isEnabled());

    // The splash stays up, the board not yet loaded, the display untouched, until 3000 ms.
    for (int t = 400; t < 3000; t += 100) {
        // advanceTo takes an absolute time; the loop samples 400, 500, ... 2900 ms, each before
        // Timer2's hand-over.
        p.clock.advanceTo(t);
        ASSERT_FALSE(w->source->isHidden()) << "at " << t << " ms";
        ASSERT_EQ(app->board(), nullptr) << "at " << t << " ms";
    }
    // 2999 ms is the last moment before the hand-over: no display mode has been listed or switched
    // yet.
    p.clock.advanceTo(2999);
    EXPECT_TRUE(p.display.switches.empty());
    EXPECT_EQ(p.display.listed, 0);

    // At exactly 3000 ms the board exists and is shown; showing it lists the display modes once
    // and the first switch asks for 800x600.
    p.clock.advanceTo(3000);
    main1* board = app->board();
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->isHidden());
    EXPECT_EQ(p.display.listed, 1) << "showing the board loads it";
    ASSERT_FALSE(p.display.switches.empty());
    EXPECT_EQ(p.display.switches.front(), QSize(800, 600));
    EXPECT_TRUE(w->isHidden()) << "the intro closes once the board is shown";
    EXPECT_FALSE(w->Timer2->isEnabled());

    // The closed intro is deleted only through deferred deletion, so introWindow turns null only
    // after those events run.
    runDeferredDeletes();
    EXPECT_EQ(app->introWindow(), nullptr) << "closing the intro unloads it";
    EXPECT_EQ(app->board(), board);
    p.clock.advance(10000);
    EXPECT_EQ(app->board(), board) << "the intro plays no further part";
}

TEST_F(Start, SecondCopyShowsOnlyTheMessageAndEnds)
{
    // With held set, App takes the refused path: one message, one call to end, and no intro or
    // sound.
    lock.held = true;
    run();
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, "Tessala is already running un your computer .....");
    EXPECT_EQ(p.messages.shown[0].title, "Check out !");
    EXPECT_EQ(p.end.ended, 1);
    EXPECT_TRUE(p.sound.played.empty());
    EXPECT_EQ(app->introWindow(), nullptr);
    EXPECT_FALSE(anyWindowShown());

    // Even where ending returns, nothing of this copy runs later.
    p.clock.advance(5000);
    // The fake end returns, so advancing the clock afterwards would reveal any timer this copy had
    // started before ending.
    EXPECT_EQ(app->board(), nullptr);
    EXPECT_FALSE(anyWindowShown());
    EXPECT_TRUE(p.display.switches.empty());
    EXPECT_EQ(p.display.listed, 0);
    EXPECT_EQ(p.messages.shown.size(), 1u);
}

// A message box that the user leaves up for a while: time goes on until it is answered.
class SlowMessages final : public shell::Messages {
public:
    // warn advances the shared virtual clock by upMs before returning, so any timer App had
    // started before the warning would fire while the box is up.
    SlowMessages(shell::VirtualClock& clock, std::int64_t upMs) : clock_(clock), upMs_(upMs) {}
    void warn(const QString&, const QString& title) override
    {
        titles.push_back(title);
        clock_.advance(upMs_);
    }
    QStringList titles;

private:
    shell::VirtualClock& clock_;
    std::int64_t upMs_;
};

TEST_F(Start, ARefusedCopyRunsNothingHoweverLongItsBoxStaysUp)
{
    lock.held = true;
    // The durations fall just before, on and past the intro's 300 ms and 3000 ms moments, plus one
    // very long wait.
    for (const std::int64_t upMs : {299, 300, 2999, 3000, 3500, 600000}) {
        // p is shared by every pass, so the display counters are cleared to judge this pass alone.
        p.display.switches.clear();
        p.display.listed = 0;
        SlowMessages slow(p.clock, upMs);
        // Services are assembled by hand so that slow replaces p.messages while the clock, sound,
        // display and the rest stay the fixture's.
        shell::Services services{p.clock, p.sound, p.random, slow, p.end, p.display, p.launcher, p.folder.path(),
                                 p.dataHome.path()};
        shell::App refused(services, p.displayModule, lock);
        EXPECT_EQ(slow.titles, QStringList{"Check out !"}) << upMs;
        p.clock.advance(10000);  // where ending returns (here), nothing of this copy runs later either
        EXPECT_EQ(refused.board(), nullptr) << upMs;
        EXPECT_EQ(p.display.listed, 0) << upMs;
        EXPECT_TRUE(p.display.switches.empty()) << upMs;
        EXPECT_TRUE(p.sound.played.empty()) << upMs;
        EXPECT_FALSE(anyWindowShown()) << upMs;
        // Deletions scheduled during this pass are delivered here, so none leaks into the next
        // pass's anyWindowShown.
        runDeferredDeletes();
    }
}

// The lock file itself, in a folder of its own.
class LockFile : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("tessala-test.lock"); }
    QTemporaryDir dir;
};

TEST_F(LockFile, ALiveHolderRefusesAndItsEndFreesTheLock)
{
    // Held through a pointer so the first holder can be ended mid-test with reset.
    auto first = std::make_unique<shell::FileInstanceLock>(path());
    EXPECT_FALSE(first->previousInstance());
    // Asking again while already holding the lock is not counted as a second copy.
    EXPECT_FALSE(first->previousInstance()) << "asking again while holding it is no second copy";
    shell::FileInstanceLock second(path());
    EXPECT_TRUE(second.previousInstance());
    first.reset();
    shell::FileInstanceLock third(path());
    EXPECT_FALSE(third.previousInstance());
}

TEST_F(LockFile, AStaleLockFromADeadProcessIsTakenOver)
{
    // The child leaves through _exit, so no destructor runs: the lock file stays on disk while its
    // holder is gone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The holder takes the lock and dies without letting go of it.
        shell::FileInstanceLock holder(path());
        ::_exit(holder.previousInstance() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not take the lock";
    // The file still exists, so the next holder must judge the lock by whether its holder lives,
    // not by the file being there.
    ASSERT_TRUE(QFile::exists(path())) << "the dead holder left its lock file behind";

    shell::FileInstanceLock next(path());
    EXPECT_FALSE(next.previousInstance());
    shell::FileInstanceLock another(path());
    EXPECT_TRUE(another.previousInstance()) << "the new holder is alive";
}

TEST_F(LockFile, AFolderThatCannotHoldALockDoesNotRefuseEveryStart)
{
    // The parent folders do not exist, so no lock can be taken; previousInstance still answers
    // false and the start goes ahead.
    shell::FileInstanceLock lock(dir.filePath("missing/folder/tessala.lock"));
    EXPECT_FALSE(lock.previousInstance());
}

TEST(LockPath, RuntimeFolderFirstThenTheTemporaryFolder)
{
    // Saved so the variable can be put back afterwards; isNull tells an unset variable apart from
    // one set to an empty value.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    const QString uid = QString::number(::getuid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // With XDG_RUNTIME_DIR set the path is <runtime>/tessala-<uid>.lock; without it the same name
    // goes under QDir::tempPath.
    EXPECT_EQ(shell::FileInstanceLock::defaultPath(), runtime.path() + "/tessala-" + uid + ".lock");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(shell::FileInstanceLock::defaultPath(), QDir::tempPath() + "/tessala-" + uid + ".lock");
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
