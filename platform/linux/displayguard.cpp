// The display guard: the saved layout, end signals through a self-pipe into the event loop, and
// the watcher process.
#include "platform/linux/displayguard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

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
#include <thread>

extern char** environ;

namespace platform {

namespace {

constexpr std::array<int, 3> kEndSignals{SIGINT, SIGTERM, SIGHUP};

// How long the event loop has to take up an end signal before the program ends without it.
constexpr unsigned kUnhandledEndSeconds = 2;

// The signal handler's half of the self-pipe: a handler may only write(), the loop does the rest.
int signalWriteFd = -1;
int signalReadFd = -1;
// The end signal the loop has not taken up yet, 0 when none.
volatile sig_atomic_t pendingEnd = 0;

// Ends the process by signo, as if it had no handler; the watcher then gives the display back.
// Only async-signal-safe calls.
[[noreturn]] void endBySignal(int signo)
{
    ::signal(signo, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signo);
    ::_exit(128 + signo);
}

void onSignal(int signo)
{
    // A second end signal before the loop took up the first: the loop is stuck.
    if (pendingEnd != 0)
        endBySignal(signo);
    const int savedErrno = errno;
    pendingEnd = signo;
    const char byte = static_cast<char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(signalWriteFd, &byte, 1);
    // The loop may be stuck (a file or an X server that does not answer): it has this long.
    ::alarm(kUnhandledEndSeconds);
    errno = savedErrno;
}

void onUnhandledEnd(int) { endBySignal(pendingEnd != 0 ? pendingEnd : SIGTERM); }

}  // namespace

DisplayGuard::DisplayGuard(std::unique_ptr<LayoutScreen> screen, QString watcherProgram, std::string layoutFile,
                           Ender ender)
    : screen_(std::move(screen)),
      watcherProgram_(std::move(watcherProgram)),
      file_(std::move(layoutFile)),
      ender_(std::move(ender))
{
    if (!ender_)
        ender_ = [](int code) { QCoreApplication::exit(code); };
}

DisplayGuard::~DisplayGuard()
{
    leave();
    delete watcherNotifier_;
    if (watcherFd_ >= 0)
        ::close(watcherFd_);  // the watcher reads the end of the line, finds no layout file and goes
    if (signalNotifier_) {
        ::alarm(0);
        for (std::size_t i = 0; i < kEndSignals.size(); ++i)
            sigaction(kEndSignals[i], &previous_[i], nullptr);
        sigaction(SIGALRM, &previousAlarm_, nullptr);
        pendingEnd = 0;
        delete signalNotifier_;
        ::close(signalReadFd);
        ::close(signalWriteFd);
        signalReadFd = signalWriteFd = -1;
    }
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
        saved_ = SavedLayout{screen_->displayName(), static_cast<long>(::getpid()), lit->crtc, now};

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
    file_.remove();
    switched_ = false;
}

bool DisplayGuard::tryOut(QSize size, std::chrono::milliseconds settle)
{
    enter(size);
    const ScreenSize target{size.width(), size.height()};
    bool took = switched_ && screen_->size() == target;
    if (took && settle.count() > 0) {
        // A desktop's own settings daemon may put its mode back as soon as it sees ours.
        std::this_thread::sleep_for(settle);
        took = screen_->size() == target;
    }
    gaveBackWhole_ = true;
    leave();
    saved_.reset();
    return took && gaveBackWhole_;
}

bool DisplayGuard::startWatcher(const QByteArray& xDisplay, std::chrono::milliseconds wait)
{
    if (watcherFd_ >= 0)
        return true;
    if (watcherProgram_.isEmpty() || watcherLost_)
        return false;
    watcherDisplay_ = xDisplay;
    watcherWait_ = wait;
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
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A session of its own: the terminal's Ctrl-C and hang-up, meant for us, do not reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    QByteArray program = QFile::encodeName(watcherProgram_);
    QByteArray display = xDisplay;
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

    // The watcher's first word says it reached the display.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::string heard;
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
        heard.append(buffer, static_cast<std::size_t>(n));
        if (const std::size_t end = heard.find('\n'); end != std::string::npos) {
            if (std::string_view(heard).substr(0, end) == kGuardReady) {
                listenToWatcher();
                return true;
            }
            break;
        }
        if (heard.size() > 64)
            break;
    }
    std::fprintf(stderr, "tessala: %s did not get ready to watch the display\n", program.constData());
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
    watcherNotifier_ = new QSocketNotifier(watcherFd_, QSocketNotifier::Read);
    connect(watcherNotifier_, &QSocketNotifier::activated, this, &DisplayGuard::onWatcherLine);
}

void DisplayGuard::stopWatcher()
{
    ::close(watcherFd_);
    watcherFd_ = -1;
    // It has heard of no switch, so it has nothing to put back.
    ::kill(watcherPid_, SIGKILL);
    ::waitpid(watcherPid_, nullptr, 0);
    watcherPid_ = 0;
}

void DisplayGuard::onWatcherLine()
{
    char byte = 0;
    const ssize_t n = ::recv(watcherFd_, &byte, 1, MSG_DONTWAIT);
    if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR)))
        return;  // nothing it says after "ready" means anything
    // Its line closed: the watcher is gone (killed, or it crashed).
    watcherNotifier_->setEnabled(false);
    watcherNotifier_->deleteLater();
    watcherNotifier_ = nullptr;
    stopWatcher();
    // A watcher that keeps dying is no watcher.
    constexpr int kMostRestarts = 5;
    std::fprintf(stderr, "tessala: the display watcher ended\n");
    if (++watcherRestarts_ <= kMostRestarts && startWatcher(watcherDisplay_, watcherWait_))
        return;
    watcherLost_ = true;
    std::fprintf(stderr, "tessala: no display watcher stands by: the desktop gets its layout back\n");
    leave();
}

void DisplayGuard::catchEndSignals()
{
    if (signalNotifier_ || signalWriteFd >= 0)
        return;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    signalReadFd = fds[0];
    signalWriteFd = fds[1];
    signalNotifier_ = new QSocketNotifier(signalReadFd, QSocketNotifier::Read);
    connect(signalNotifier_, &QSocketNotifier::activated, this, &DisplayGuard::onEndSignal);

    pendingEnd = 0;
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
        sigaction(kEndSignals[i], nullptr, &previous_[i]);
        if (previous_[i].sa_handler != SIG_IGN)
            sigaction(kEndSignals[i], &sa, nullptr);
    }
    struct sigaction unhandled = {};
    unhandled.sa_handler = onUnhandledEnd;
    sigemptyset(&unhandled.sa_mask);
    unhandled.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &unhandled, &previousAlarm_);
}

void DisplayGuard::onEndSignal()
{
    char byte = 0;
    if (::read(signalReadFd, &byte, 1) != 1)
        return;
    // A second signal while the program winds down ends it at once.
    for (const int sig : kEndSignals) {
        struct sigaction current = {};
        sigaction(sig, nullptr, &current);
        if (current.sa_handler == onSignal)
            signal(sig, SIG_DFL);
    }
    signalNotifier_->setEnabled(false);
    leave();
    // Taken up: the display is back, and the program ends at its own pace.
    ::alarm(0);
    ender_(128 + byte);
}

}  // namespace platform
