// The program's life: the end signals, the end itself with its deadline, and the holds a save
// puts on it. One owner, on every presentation; nothing else installs a handler, mask or alarm.
#pragma once

#include "core/endhold.h"
#include "platform/services.h"

#include <QObject>

#include <spawn.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QSocketNotifier;

namespace platform {

// How the program ends:
// - end() (EXIT, a refused copy) stops the event loop; run() returns 0 and main() destroys what
//   it owns in its order (the switched display gives the desktop back on its way).
// - SIGINT, SIGTERM, SIGHUP and SIGQUIT are blocked in every thread from the top of main()
//   (blockEndSignals()) and read by a thread of this object, which hands the first to the event
//   loop: the run ends as after end(), and run() returns 128 + the signal. A signal the program
//   was started with ignored stays ignored.
// - A second end signal ends the process at once, by that signal; so does the first, and end(),
//   when the run is not over `deadline` later (a stuck loop or teardown): the display's watcher
//   then gives the desktop back.
// - Except while a hold is on (hold()/release(), the score file's save): then the end waits
//   for the release, so a file is never cut halfway. Only SIGKILL cuts a held save.
// - SIGXFSZ is ignored: a write past the file-size limit (ulimit -f) fails as a write, said as
//   any failed save, rather than ending the program.
class ProgramLife final : public QObject, public ProgramEnd, public core::EndHold {
    Q_OBJECT
public:
    // The first statement of main(), before any thread starts: every thread inherits the mask.
    static void blockEndSignals();
    // What a program this one starts needs, to get its signals as they were before
    // blockEndSignals() (no signal blocked, every action the default).
    static void giveSignalsBack(posix_spawnattr_t& attr);

    explicit ProgramLife(std::chrono::milliseconds deadline = std::chrono::seconds(3));
    ~ProgramLife() override;
    ProgramLife(const ProgramLife&) = delete;
    ProgramLife& operator=(const ProgramLife&) = delete;

    void end() override;
    bool ended() const { return ended_; }
    // The event loop, unless the run already ended; its exit code.
    int run();

    void hold() override;
    void release() override;

    // For tests: how many end signals the signal thread has read, and whether it waits for a
    // release to end the process.
    int signalsRead() const;
    bool waitingForRelease() const;
    // Waits until `done` holds for the state above (each change wakes it), `limit` at most.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) const;

private:
    void endWith(int code);
    void onSignalFromThread();
    void readSignals();
    // Ends the process by `signo` (0: a plain end) once no hold is on; `overdue`: the deadline
    // passed, else a second signal came.
    [[noreturn]] void endNow(int signo, bool overdue);
    void wake();

    std::chrono::milliseconds deadline_;
    bool ended_ = false;
    int exitCode_ = 0;
    int signalFd_ = -1;
    int wakeFd_ = -1;  // an eventfd: the signal thread re-reads the state
    int toLoop_[2] = {-1, -1};  // the signal thread's word to the loop: the signal
    QSocketNotifier* fromThread_ = nullptr;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    int holds_ = 0;
    int signalsRead_ = 0;
    int firstSignal_ = 0;
    bool waitingForRelease_ = false;
    std::chrono::steady_clock::time_point endBy_ = std::chrono::steady_clock::time_point::max();
    std::thread thread_;
};

}  // namespace platform
