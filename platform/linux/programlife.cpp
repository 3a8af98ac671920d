// The program's life: end signals read by a thread of their own and handed to the event loop.
#include "platform/linux/programlife.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The signals that end the run; they are never handled by a handler, only blocked and read as data
// from a signalfd on the signal thread.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t endSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kEndSignals)
        sigaddset(&set, sig);
    return set;
}

// The one ProgramLife alive: the constructor asserts there is none yet and sets it, and the
// destructor clears it.
ProgramLife* living = nullptr;

}  // namespace

// The mask applies to the calling thread, and every thread started from it afterwards inherits it,
// which is why this must run before any thread exists.
void ProgramLife::blockEndSignals()
{
    const sigset_t set = endSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);
}

// The existing spawn flags are read and OR-ed, so flags the caller set on attr survive. The child
// then gets an empty mask and the default action for every signal.
void ProgramLife::giveSignalsBack(posix_spawnattr_t& attr)
{
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = 0;
    posix_spawnattr_getflags(&attr, &flags);
    posix_spawnattr_setflags(&attr, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

// The mask is set before the signalfd is made, so an end signal waits in the fd rather than taking
// its default action. When any fd fails, the failure is only reported and the object still runs
// without that channel.
ProgramLife::ProgramLife(std::chrono::milliseconds deadline) : deadline_(deadline)
{
    Q_ASSERT(!living);
    living = this;
    // Blocked here too, in case main() did not: a signal is then read here, never acted on by
    // its default in some thread.
    const sigset_t set = endSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signalFd_ = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (::pipe2(toLoop_, O_CLOEXEC | O_NONBLOCK) != 0)
        toLoop_[0] = toLoop_[1] = -1;
    if (signalFd_ < 0 || wakeFd_ < 0 || toLoop_[0] < 0)
        std::fprintf(stderr, "tessala: cannot listen to end signals: %s\n", std::strerror(errno));
    if (toLoop_[0] >= 0) {
        fromThread_ = new QSocketNotifier(toLoop_[0], QSocketNotifier::Read, this);
        connect(fromThread_, &QSocketNotifier::activated, this, &ProgramLife::onSignalFromThread);
    }
    // The thread starts last, once every fd it polls or writes exists.
    thread_ = std::thread([this] { readSignals(); });
}

// stopping_ is set under the lock and then the poll is woken, so the thread returns. It is joined
// before the fds are closed, so it never polls or writes a closed one.
ProgramLife::~ProgramLife()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
    for (const int fd : {signalFd_, wakeFd_, toLoop_[0], toLoop_[1]})
        if (fd >= 0)
            ::close(fd);
    living = nullptr;
}

void ProgramLife::end() { endWith(0); }

// Only the first end counts. For example, with a deadline of 3000 ms, endBy_ becomes now plus 3 s,
// unless a signal already set an earlier time.
void ProgramLife::endWith(int code)
{
    if (ended_)
        return;
    ended_ = true;
    exitCode_ = code;
    QCoreApplication::exit(code);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto by = std::chrono::steady_clock::now() + deadline_;
        if (by < endBy_)
            endBy_ = by;
    }
    // Makes the signal thread leave poll and recompute its timeout from the new endBy_.
    wake();
}

int ProgramLife::run()
{
    // An end before the loop starts means exec() is never entered.
    if (ended_)
        return exitCode_;
    const int code = QCoreApplication::exec();
    // An end's code wins over exec's. After SIGTERM (15), for example, run() returns 143.
    return ended_ ? exitCode_ : code;
}

void ProgramLife::hold()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ++holds_;
}

void ProgramLife::release()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        --holds_;
    }
    // Wakes endNow(), which waits for holds_ to reach 0.
    changed_.notify_all();
}

int ProgramLife::signalsRead() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return signalsRead_;
}

bool ProgramLife::waitingForRelease() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return waitingForRelease_;
}

bool ProgramLife::waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) const
{
    const auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // done() runs without the lock because it may call signalsRead() or waitingForRelease(),
        // which take the same non-recursive mutex.
        lock.unlock();
        if (done())
            return true;
        lock.lock();
        if (changed_.wait_until(lock, until) == std::cv_status::timeout) {
            lock.unlock();
            // After the time runs out, one last check decides the result.
            return done();
        }
    }
}

void ProgramLife::wake()
{
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0) [[maybe_unused]]
        const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void ProgramLife::onSignalFromThread()
{
    unsigned char signo = 0;
    // One byte per signal, giving 128 + signal. Only the first reaches endWith(), because later
    // calls return at once.
    while (::read(toLoop_[0], &signo, 1) == 1)
        endWith(128 + signo);
}

void ProgramLife::readSignals()
{
    for (;;) {
        // A timeout of -1 waits until a signal or a wake arrives. A deadline already past is
        // clamped to 0, so poll returns at once.
        int timeout = -1;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
            if (endBy_ != std::chrono::steady_clock::time_point::max()) {
                const auto left
                    = std::chrono::duration_cast<std::chrono::milliseconds>(endBy_ - std::chrono::steady_clock::now());
                timeout = static_cast<int>(std::max<long long>(0, left.count()));
            }
        }
        pollfd watched[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(watched, 2, timeout);
        if (ready < 0 && errno != EINTR)
            return;
        // The eventfd is drained so that it does not stay readable and spin the loop.
        if (watched[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        if (watched[0].revents & POLLIN) {
            signalfd_siginfo info{};
            while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                const int signo = static_cast<int>(info.ssi_signo);
                int first = 0;
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    ++signalsRead_;
                    first = firstSignal_;
                    // The first signal is recorded and starts the deadline. A later one calls
                    // endNow(), which does not return, so only the first signal's byte reaches the
                    // loop.
                    if (!first) {
                        firstSignal_ = signo;
                        const auto by = std::chrono::steady_clock::now() + deadline_;
                        if (by < endBy_)
                            endBy_ = by;
                    }
                }
                changed_.notify_all();
                if (first)
                    endNow(signo, false);
                const unsigned char byte = static_cast<unsigned char>(signo);
                [[maybe_unused]] const ssize_t n = ::write(toLoop_[1], &byte, 1);
            }
        }
        // firstSignal_ is 0 when the deadline came from end(), so endNow(0, true) exits with 0.
        int overdue = -1;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!stopping_ && std::chrono::steady_clock::now() >= endBy_)
                overdue = firstSignal_;
        }
        if (overdue >= 0)
            endNow(overdue, true);
    }
}

void ProgramLife::endNow(int signo, bool overdue)
{
    {
        // This runs on the signal thread. While a hold is on, the thread blocks here until
        // release() brings holds_ to 0.
        std::unique_lock<std::mutex> lock(mutex_);
        if (holds_ > 0) {
            waitingForRelease_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return holds_ <= 0; });
        }
    }
    if (overdue)
        std::fprintf(stderr, "tessala: the program did not end within %lld ms of its end; it ends now\n",
                     static_cast<long long>(deadline_.count()));
    else
        std::fprintf(stderr, "tessala: a second end signal came; the program ends now\n");
    std::fflush(nullptr);
    if (signo > 0) {
        // As if the program had no handler: its parent sees it ended by that signal.
        ::signal(signo, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signo);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signo);
        // Reached only if raise() did not end the process.
        std::_Exit(128 + signo);
    }
    std::_Exit(0);
}

}  // namespace platform
