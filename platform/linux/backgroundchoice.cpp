// The choice of presentation, its slow part on a thread of its own.
#include "platform/linux/backgroundchoice.h"

#include "platform/linux/displayguard.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace platform {

BackgroundChoice::BackgroundChoice(QSize boardSize, ChosenDisplay& display, QString scaledBecause)
    : boardSize_(boardSize), display_(display), scaledBecause_(std::move(scaledBecause))
{
}

BackgroundChoice::~BackgroundChoice()
{
    if (worker_.joinable())
        worker_.join();
}

Presentation BackgroundChoice::atOnce()
{
    desktop_ = describeDesktop(boardSize_);
    if (!scaledBecause_.isEmpty() || !scaledAtOnce(desktop_).isEmpty())
        return Presentation::ScaledFullScreen;
    return Presentation::SwitchedMode;
}

void BackgroundChoice::start(std::function<void(Presentation)> done)
{
    done_ = std::move(done);
    if (!scaledBecause_.isEmpty()) {
        // Nothing of the display is touched: no watcher, no trial.
        take({std::make_unique<FixedDisplay>(desktop_.screenSize), Presentation::ScaledFullScreen, scaledBecause_});
        return;
    }
    QThread* uiThread = QThread::currentThread();
    worker_ = std::thread([this, uiThread] {
        PlatformDisplay chosen = chooseDisplay(desktop_);
        // The guard watches for end signals and talks to its watcher from the program's thread.
        if (auto* object = dynamic_cast<QObject*>(chosen.display.get()))
            object->moveToThread(uiThread);
        result_ = std::move(chosen);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                worker_.join();
                take(std::move(result_));
            },
            Qt::QueuedConnection);
    });
}

void BackgroundChoice::take(PlatformDisplay chosen)
{
    noteScaled(desktop_, chosen);
    chosen_ = std::move(chosen);
    if (auto* guard = dynamic_cast<DisplayGuard*>(chosen_.display.get())) {
        guard->catchEndSignals();
        guard->listenToWatcher();
    }
    display_.set(chosen_.display.get());
    done_(chosen_.presentation);
}

}  // namespace platform
