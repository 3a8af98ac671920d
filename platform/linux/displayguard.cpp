// The display guard: the saved layout and the watcher process.
#include "platform/linux/displayguard.h"

#include "platform/linux/programlife.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace platform {

namespace {

}  // namespace

DisplayGuard::DisplayGuard(std::unique_ptr<LayoutScreen> screen, QString watcherProgram, std::string layoutFile)
    : screen_(std::move(screen)), watcherProgram_(std::move(watcherProgram)), file_(std::move(layoutFile))
{
}

DisplayGuard::~DisplayGuard()
{
    leave();
    delete watcherNotifier_;
    if (watcherFd_ >= 0)
        ::close(watcherFd_);  // the watcher reads the end of the line, finds no layout file and goes
}

QSize DisplayGuard::screenSize()
{
    const ScreenSize s = screen_->size();
    return {s.width, s.height};
}

void DisplayGuard::enter(QSize size)
{
    // Without a watcher a crash would leave the display switched.
    if (switched_ || watcherLost_)
        return;
    const ScreenSize target{size.width(), size.height()};
    const DisplayLayout now = screen_->layout();
    if (now.size == target || now.litOutputs() != 1)
        return;
    const auto lit = std::find_if(now.crtcs.begin(), now.crtcs.end(), [](const CrtcSetting& c) { return c.lit(); });
    // The layout saved at the first switch comes back at every leave, also after the user changed
    // the desktop meanwhile; unless the switch would now change another monitor.
    if (!saved_ || saved_->crtc != lit->crtc)
        saved_ = SavedLayout{screen_->displayName(), screen_->serverIdentity(), static_cast<long>(::getpid()),
                             lit->crtc, now};

    const LayoutFileLock lock(file_);
    // Written before the switch, so that a crash in the middle of it still gets the desktop back.
    if (!lock.held() || !file_.write(*saved_)) {
        std::fprintf(stderr, "tessala: cannot %s %s; the display keeps its mode\n", lock.held() ? "write" : "lock",
                     file_.path().c_str());
        return;
    }
    switched_ = true;
    if (!screen_->showOnOneMonitor(target)) {  // which put the layout back itself
        screen_->removeOwnModes();
        file_.remove();
        switched_ = false;
    }
}

void DisplayGuard::leave()
{
    if (!switched_)
        return;
    const LayoutFileLock lock(file_);
    gaveBackWhole_ = giveBack(*screen_, *saved_);
    // What did not come back is kept for the watcher, which tries again when the program ends,
    // and for the next start.
    if (gaveBackWhole_)
        file_.remove();
    else
        std::fprintf(stderr,
                     "tessala: the display %s did not take its saved layout back (%s); it stays in %s for "
                     "the display watcher and the next start\n",
                     saved_->display.c_str(), describeMonitor(*saved_).c_str(), file_.path().c_str());
    switched_ = false;
}

bool DisplayGuard::spawnWatcher()
{
    // Close-on-exec on our end, so that no other program we start (the browser) holds the line
    // open after we die; the watcher's end becomes its standard input.
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
    // Neither the terminal nor any file of ours (the instance lock) stays open in the watcher.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // our own files are close-on-exec too
#endif

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: the terminal's Ctrl-C and hang-up, meant for us, do not reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    ProgramLife::giveSignalsBack(attr);

    QByteArray program = QFile::encodeName(watcherProgram_);
    QByteArray display = watcherDisplay_;
    std::string layoutFile = file_.path();
    char* argv[] = {program.data(), display.data(), layoutFile.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.constData(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        std::fprintf(stderr, "tessala: cannot start %s: %s\n", program.constData(), std::strerror(rc));
        return false;
    }
    watcherFd_ = fds[0];
    watcherPid_ = pid;
    watcherReady_ = false;
    heard_.clear();
    return true;
}

DisplayGuard::Heard DisplayGuard::hear(std::string_view bytes)
{
    if (watcherReady_)
        return Heard::Nothing;  // nothing it says after "ready" means anything
    heard_.append(bytes);
    const std::size_t end = heard_.find('\n');
    if (end == std::string::npos)
        return heard_.size() > 64 ? Heard::Nonsense : Heard::Nothing;
    if (std::string_view(heard_).substr(0, end) != kGuardReady)
        return Heard::Nonsense;
    watcherReady_ = true;
    return Heard::Ready;
}

bool DisplayGuard::startWatcher(const QByteArray& xDisplay, std::chrono::milliseconds wait)
{
    if (watcherFd_ >= 0)
        return true;
    if (watcherProgram_.isEmpty() || watcherLost_)
        return false;
    watcherDisplay_ = xDisplay;
    watcherWait_ = wait;
    if (!spawnWatcher())
        return false;

    // Here, at the start, nothing else waits for the thread: its first word is awaited in place.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        using std::chrono::milliseconds;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{watcherFd_, POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[64];
        const ssize_t n = ready > 0 ? ::read(watcherFd_, buffer, sizeof buffer) : 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const Heard heard = hear({buffer, static_cast<std::size_t>(n)});
        if (heard == Heard::Ready) {
            listenToWatcher();
            return true;
        }
        if (heard == Heard::Nonsense)
            break;
    }
    std::fprintf(stderr, "tessala: %s did not get ready to watch the display\n", qPrintable(watcherProgram_));
    stopWatcher();
    return false;
}

void DisplayGuard::listenToWatcher()
{
    // A socket notifier works only on a thread with an event loop: a guard made on a worker
    // thread listens once it is on the program's own.
    if (watcherFd_ < 0 || watcherNotifier_ || !QCoreApplication::instance() || !QAbstractEventDispatcher::instance())
        return;
    // Its line closes when it dies: the loop hears that.
    watcherNotifier_ = new QSocketNotifier(watcherFd_, QSocketNotifier::Read, this);
    connect(watcherNotifier_, &QSocketNotifier::activated, this, &DisplayGuard::onWatcherLine);
}

void DisplayGuard::stopWatcher()
{
    if (watcherNotifier_) {
        watcherNotifier_->setEnabled(false);
        watcherNotifier_->deleteLater();
        watcherNotifier_ = nullptr;
    }
    if (readyTimer_)
        readyTimer_->stop();
    if (watcherFd_ >= 0)
        ::close(watcherFd_);
    watcherFd_ = -1;
    if (watcherPid_ > 0) {
        // It has heard of no switch, or its program gave the layout back: nothing to put back.
        ::kill(watcherPid_, SIGKILL);
        ::waitpid(watcherPid_, nullptr, 0);
    }
    watcherPid_ = 0;
    watcherReady_ = false;
}

void DisplayGuard::onWatcherLine()
{
    char buffer[64];
    const ssize_t n = ::recv(watcherFd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n > 0 && hear({buffer, static_cast<std::size_t>(n)}) != Heard::Nonsense) {
        if (watcherReady_ && readyTimer_)
            readyTimer_->stop();
        return;
    }
    // Its line closed (killed, or it crashed), or it said something else than it should.
    std::fprintf(stderr, "tessala: the display watcher ended\n");
    replaceWatcher();
}

void DisplayGuard::replaceWatcher()
{
    stopWatcher();
    // A watcher that keeps dying is no watcher. Its "ready" is awaited through the event loop, so
    // the board goes on meanwhile.
    constexpr int kMostRestarts = 5;
    if (++watcherRestarts_ <= kMostRestarts && spawnWatcher()) {
        listenToWatcher();
        if (!readyTimer_) {
            readyTimer_ = new QTimer(this);
            readyTimer_->setSingleShot(true);
            connect(readyTimer_, &QTimer::timeout, this, [this] {
                if (watcherReady_)
                    return;
                std::fprintf(stderr, "tessala: %s did not get ready to watch the display\n",
                             qPrintable(watcherProgram_));
                replaceWatcher();
            });
        }
        readyTimer_->start(watcherWait_);
        return;
    }
    watcherLost_ = true;
    std::fprintf(stderr, "tessala: no display watcher stands by: the desktop gets its layout back\n");
    leave();
}

}  // namespace platform
