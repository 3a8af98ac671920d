// Brings the desktop's own size back however the program ends: on a signal to end it, and through
// a watcher process when it dies outright.
#pragma once

#include "platform/services.h"

#include <QObject>
#include <QSize>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/types.h>

class QSocketNotifier;

namespace platform {

// What the program tells its watcher, one word a line, each time the display leaves or regains
// the desktop's own size.
inline constexpr std::string_view kGuardSwitched = "switched";
inline constexpr std::string_view kGuardRestored = "restored";

// Whether the watcher, given everything it read before the program's end of the line closed,
// must put the desktop's size back: yes unless the last whole line is "restored". The watcher
// starts at the first switch, so saying nothing means switched.
inline bool watcherMustRestore(std::string_view received)
{
    const std::size_t end = received.rfind('\n');
    if (end == std::string_view::npos)
        return true;
    const std::string_view lines = received.substr(0, end);
    const std::size_t previous = lines.rfind('\n');
    const std::string_view last = previous == std::string_view::npos ? lines : lines.substr(previous + 1);
    return last != kGuardRestored;
}

// A display that remembers the size the screen had before the program first switched it, which
// is the desktop size the board's load saved a moment before, and brings that size back:
// - when the guard is destroyed while the display is away from it;
// - on SIGINT, SIGTERM and SIGHUP, once catchEndSignals() ran, before the program ends; a second
//   such signal before the event loop took up the first, or the first left there for 2 s (the
//   loop is stuck), ends the program at once by that signal, and the watcher restores the size;
// - through the watcher program, started at the first switch away from that size, when the
//   program dies (a crash, kill -9) without having said it restored the size.
class DisplayGuard final : public QObject, public Display {
    Q_OBJECT
public:
    // How the program ends after an end signal: by default the event loop ends with 128 + signal.
    using Ender = std::function<void(int exitCode)>;

    DisplayGuard(std::unique_ptr<Display> inner, QString watcherProgram, Ender ender = {});
    ~DisplayGuard() override;

    QSize screenSize() override;
    void switchTo(QSize size) override;

    // Whether the display is away from the desktop's own size because of us.
    bool switched() const { return switched_; }
    std::optional<QSize> home() const { return home_; }
    pid_t watcherPid() const { return watcherPid_; }

    // Routes SIGINT, SIGTERM and SIGHUP into the event loop (one guard per program does this),
    // with SIGALRM as the 2 s limit on the loop. A signal the program was started with ignored
    // stays ignored.
    void catchEndSignals();

private:
    void putHomeBack();
    void startWatcher();
    void tellWatcher(std::string_view word);
    void onEndSignal();

    std::unique_ptr<Display> inner_;
    QString watcherProgram_;
    Ender ender_;
    std::optional<QSize> home_;
    bool switched_ = false;
    bool watcherTried_ = false;
    int watcherFd_ = -1;
    pid_t watcherPid_ = 0;
    QSocketNotifier* signalNotifier_ = nullptr;
    struct sigaction previous_[3] = {};
    struct sigaction previousAlarm_ = {};
};

}  // namespace platform
