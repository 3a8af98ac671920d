// The program's switched display: the one owner of the desktop's saved layout, which comes back
// however the program ends.
#pragma once

#include "platform/linux/savedlayout.h"
#include "platform/services.h"

#include <QByteArray>
#include <QObject>
#include <QSize>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QSocketNotifier;
class QTimer;

namespace platform {

// enter() saves the desktop's layout at the run's first switch, writes it to the layout file and
// then switches; leave() gives that layout back (restorePlan) and removes the file. So the file
// exists while the display may show a switch of ours, and it is what is given back:
// - by leave(), on minimising and on quitting, and when the guard is destroyed switched;
// - when the guard is destroyed, which the program's end (ProgramLife: EXIT, an end signal)
//   brings in main()'s order; an end that cannot wait for that leaves it to the watcher;
// - by the watcher program, once startWatcher() started it, when the program dies (a crash,
//   kill -9): it reads the file its program wrote. A watcher that dies is replaced at once (its
//   "ready" awaited through the event loop, so the board goes on); when no new one gets ready,
//   the desktop gets its layout back and the display is not switched again;
// - by the next start (giveBackLeftLayout), when the program and its watcher died together.
class DisplayGuard final : public QObject, public Display {
    Q_OBJECT
public:
    DisplayGuard(std::unique_ptr<LayoutScreen> screen, QString watcherProgram, std::string layoutFile);
    ~DisplayGuard() override;

    QSize screenSize() override;
    void enter(QSize size) override;
    void leave() override;

    // Whether the display may show a switch of ours (the layout file exists).
    bool switched() const { return switched_; }
    const std::optional<SavedLayout>& saved() const { return saved_; }
    pid_t watcherPid() const { return watcherPid_; }
    // False once a watcher died and no new one got ready: the display is not switched any more.
    bool watched() const { return !watcherLost_; }

    // Starts the watcher program on the X display `xDisplay` and waits up to `wait` for it to say
    // it is ready. False, and no watcher, when it cannot start or does not say so in time. With
    // an event loop, the guard hears when the watcher dies.
    bool startWatcher(const QByteArray& xDisplay, std::chrono::milliseconds wait);
    // Hears the watcher's end on the calling thread's event loop. startWatcher() does it where it
    // runs with one; a guard started on a worker thread calls it once moved to the program's.
    void listenToWatcher();

    // Whether a watcher started and said it is ready (a replacement may still be on its way).
    bool watcherReady() const { return watcherReady_; }

private:
    enum class Heard { Nothing, Ready, Nonsense };
    bool spawnWatcher();
    Heard hear(std::string_view bytes);
    void stopWatcher();
    void onWatcherLine();
    void replaceWatcher();

    std::unique_ptr<LayoutScreen> screen_;
    QString watcherProgram_;
    LayoutFile file_;
    std::optional<SavedLayout> saved_;
    bool switched_ = false;
    bool gaveBackWhole_ = true;
    int watcherFd_ = -1;
    pid_t watcherPid_ = 0;
    QByteArray watcherDisplay_;
    std::chrono::milliseconds watcherWait_{0};
    int watcherRestarts_ = 0;
    bool watcherLost_ = false;
    bool watcherReady_ = false;
    std::string heard_;
    QSocketNotifier* watcherNotifier_ = nullptr;
    QTimer* readyTimer_ = nullptr;
};

}  // namespace platform
