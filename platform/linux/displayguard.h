// Brings the desktop's own size back however the program ends: on a signal to end it, and through
// a watcher process when it dies outright.
#pragma once

#include "platform/linux/watcherline.h"

#include <QByteArray>
#include <QObject>
#include <QSize>

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QSocketNotifier;

namespace platform {

// A display that writes the desktop down at its first switch, which is when the board's load
// saved the desktop's size a moment before, and brings that desktop back:
// - when the guard is destroyed while the display is away from it;
// - on SIGINT, SIGTERM and SIGHUP, once catchEndSignals() ran, before the program ends; a second
//   such signal before the event loop took up the first, or the first left there for 2 s (the
//   loop is stuck), ends the program at once by that signal, and the watcher restores the desktop;
// - through the watcher program, once startWatcher() started it, when the program dies (a crash,
//   kill -9) while the display is switched: the watcher gets the desktop as written down.
class DisplayGuard final : public QObject, public Display {
    Q_OBJECT
public:
    // How the program ends after an end signal: by default the event loop ends with 128 + signal.
    using Ender = std::function<void(int exitCode)>;

    DisplayGuard(std::unique_ptr<GuardedDisplay> inner, QString watcherProgram, Ender ender = {});
    ~DisplayGuard() override;

    QSize screenSize() override;
    void switchTo(QSize size) override;

    // Whether the display shows a switch of ours.
    bool switched() const { return switched_; }
    std::optional<QSize> home() const { return home_; }
    pid_t watcherPid() const { return watcherPid_; }

    // Routes SIGINT, SIGTERM and SIGHUP into the event loop (one guard per program does this),
    // with SIGALRM as the 2 s limit on the loop. A signal the program was started with ignored
    // stays ignored.
    void catchEndSignals();

    // Starts the watcher program on the X display `xDisplay` and waits up to `wait` for it to say
    // it is ready. False, and no watcher, when it cannot start or does not say so in time.
    bool startWatcher(const QByteArray& xDisplay, std::chrono::milliseconds wait);
    // Switches to `size` and back, with the watcher standing by: true when the display had that
    // size after the switch and still `settle` later, and the desktop came back. The next switch
    // writes the desktop down afresh.
    bool tryOut(QSize size, std::chrono::milliseconds settle);

private:
    void putHomeBack();
    void tellWatcher(std::string_view word, std::string_view text = {});
    void stopWatcher();
    void onEndSignal();

    std::unique_ptr<GuardedDisplay> inner_;
    QString watcherProgram_;
    Ender ender_;
    std::optional<QSize> home_;
    bool switched_ = false;
    bool toldSwitched_ = false;
    int watcherFd_ = -1;
    pid_t watcherPid_ = 0;
    QSocketNotifier* signalNotifier_ = nullptr;
    struct sigaction previous_[3] = {};
    struct sigaction previousAlarm_ = {};
};

}  // namespace platform
