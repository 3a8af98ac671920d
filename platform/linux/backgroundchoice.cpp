// The choice of presentation, its slow part on a thread of its own.
#include "platform/linux/backgroundchoice.h"

#include "platform/linux/displayguard.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace platform {

BackgroundChoice::BackgroundChoice(DisplayChoice desktop, ChosenDisplay& display, QString scaledBecause)
    : display_(display), scaledBecause_(std::move(scaledBecause)), desktop_(std::move(desktop))
{
}

// A std::thread that is still joinable when destroyed ends the program, so a choice destroyed
// mid-work waits for its worker.
BackgroundChoice::~BackgroundChoice()
{
    if (worker_.joinable())
        worker_.join();
}

// The board is scaled when the run asked for it or when scaledAtOnce already gives a reason;
// otherwise the mode switch is expected.
ScreenFill BackgroundChoice::atOnce()
{
    if (!scaledBecause_.isEmpty() || !scaledAtOnce(desktop_).isEmpty())
        return ScreenFill::ScaledFullScreen;
    return ScreenFill::SwitchedMode;
}

void BackgroundChoice::start(std::function<void(ScreenFill)> done)
{
    done_ = std::move(done);
    if (!scaledBecause_.isEmpty()) {
        // Nothing of the display is touched: no watcher.
        take({std::make_unique<FixedDisplay>(desktop_.screenSize), ScreenFill::ScaledFullScreen, scaledBecause_});
        return;
    }
    QThread* uiThread = QThread::currentThread();
    // The worker only picks the display. The result comes back through a queued call on the
    // application object, so take and done run on the program's thread.
    worker_ = std::thread([this, uiThread] {
        PlatformDisplay chosen = chooseDisplay(desktop_);
        // The guard hears its watcher on the program's thread.
        if (chosen.guard)
            chosen.guard->moveToThread(uiThread);
        result_ = std::move(chosen);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                // The worker's last step was this posting, so the join waits at most for the
                // worker to return.
                worker_.join();
                take(std::move(result_));
            },
            Qt::QueuedConnection);
    });
}

// Ownership of the chosen display stays in chosen_, and ChosenDisplay gets only a pointer, so the
// display lives as long as this choice.
void BackgroundChoice::take(PlatformDisplay chosen)
{
    noteScaled(desktop_, chosen);
    chosen_ = std::move(chosen);
    if (chosen_.guard)
        chosen_.guard->listenToWatcher();
    display_.set(chosen_.display.get());
    done_(chosen_.presentation);
}

}  // namespace platform
