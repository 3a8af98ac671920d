// Tessala's entry point: checks the display, builds the platform services and starts the run.
#include "app/application.h"
#include "app/latesound.h"
#include "app/runparameters.h"
#include "platform/clockrandom.h"
#include "platform/displaymodeswitcher.h"
#include "platform/linux/desktop.h"
#include "platform/linux/displayguard.h"
#include "platform/linux/instancelock.h"
#include "platform/linux/platformdisplay.h"
#include "platform/linux/sdlsound.h"
#include "platform/realclock.h"
#include "scores/scorestore.h"
#include "ui/exitpage.h"
#include "ui/layout.h"
#include "ui/splashwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace {

void noteToStderr(const char* text) { std::fprintf(stderr, "tessala: %s\n", text); }

// The display the choice gave, and until then one that stays as it is.
class ChosenDisplay final : public platform::Display {
public:
    QSize screenSize() override { return chosen_ ? chosen_->screenSize() : QSize(); }
    void enter(QSize size) override
    {
        if (chosen_)
            chosen_->enter(size);
    }
    void leave() override
    {
        if (chosen_)
            chosen_->leave();
    }
    void set(platform::Display* chosen) { chosen_ = chosen; }

private:
    platform::Display* chosen_ = nullptr;
};

// The display's choice: what Qt tells at once on this thread, then the look at the X server, the
// watcher's start and the trial switch on a thread of their own, so that the splash keeps
// drawing meanwhile (a trial switch makes the server ask for it again).
class BackgroundChoice final : public app::PresentationChoice {
public:
    // scaled: the run asked for the scaled board (TESSALA_PRESENTATION), whatever the desktop.
    BackgroundChoice(QSize boardSize, ChosenDisplay& display, bool scaled)
        : boardSize_(boardSize), display_(display), scaledAsked_(scaled)
    {
    }
    ~BackgroundChoice() override
    {
        if (worker_.joinable())
            worker_.join();
    }

    platform::Presentation atOnce() override
    {
        desktop_ = platform::describeDesktop(boardSize_);
        if (scaledAsked_ || !platform::scaledAtOnce(desktop_).isEmpty())
            return platform::Presentation::ScaledFullScreen;
        return platform::Presentation::SwitchedMode;
    }

    void start(std::function<void(platform::Presentation)> done) override
    {
        done_ = std::move(done);
        if (scaledAsked_) {
            // Nothing of the display is touched: no watcher, no trial.
            take(
                {std::make_unique<platform::FixedDisplay>(desktop_.screenSize),
                 platform::Presentation::ScaledFullScreen,
                 QStringLiteral("the run asks for it (%1=scaled)").arg(QLatin1StringView(app::kPresentationVariable))});
            return;
        }
        QThread* uiThread = QThread::currentThread();
        worker_ = std::thread([this, uiThread] {
            platform::PlatformDisplay chosen = platform::chooseDisplay(desktop_);
            // The guard watches for end signals and talks to its watcher from the program's thread.
            if (auto* object = dynamic_cast<QObject*>(chosen.display.get()))
                object->moveToThread(uiThread);
            result_ = std::move(chosen);
            QMetaObject::invokeMethod(
                qApp,
                [this] {
                    worker_.join();
                    take(std::move(result_));
                },
                Qt::QueuedConnection);
        });
    }

private:
    void take(platform::PlatformDisplay chosen)
    {
        platform::noteScaled(desktop_, chosen);
        chosen_ = std::move(chosen);
        if (auto* guard = dynamic_cast<platform::DisplayGuard*>(chosen_.display.get())) {
            guard->catchEndSignals();
            guard->listenToWatcher();
        }
        display_.set(chosen_.display.get());
        done_(chosen_.presentation);
    }

    QSize boardSize_;
    ChosenDisplay& display_;
    bool scaledAsked_;
    platform::DisplayChoice desktop_;
    std::function<void(platform::Presentation)> done_;
    std::thread worker_;
    platform::PlatformDisplay result_;  // the worker's, until it is taken on this thread
    platform::PlatformDisplay chosen_;
};

}  // namespace

int main(int argc, char** argv)
{
    // Before anything opens a file or a connection.
    platform::keepStandardDescriptorsOpen();
    if (const QString problem = platform::displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "tessala: %s\n", qPrintable(problem));
        return 1;
    }
    QApplication qtApp(argc, argv);
    platform::closeDisplayProbe();
    QApplication::setApplicationName(QStringLiteral("tessala"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.tessala"));

    const app::PresentationParameter presentation = app::presentationParameter(qgetenv(app::kPresentationVariable));
    if (!presentation.note.isEmpty())
        noteToStderr(qPrintable(presentation.note));

    // What the run owns, in the order it is built; at the end (after the event loop returns) it is
    // destroyed in the reverse order: the run's windows first, then the display's choice (its
    // thread joined, the switched display given back, its watcher told to stop), the single-copy
    // lock, the audio device, the clock, and last the end's fallback, which ends the process if
    // any of this is stuck.
    platform::ExitProgram end;
    platform::RealClock clock;
    app::LateSound sound([&clock] { return platform::openSound(clock, noteToStderr); });
    platform::ClockRandom random;
    platform::QtMessages messages(clock);
    // One copy per user, and one per score file: its folder is where this copy would keep it.
    platform::FileInstanceLock lock(
        QFileInfo(scores::ScoreStore(platform::programFolder(), platform::userDataHome()).path()).absolutePath());
    const QSize boardSize{layout::kBoardWidth, layout::kBoardHeight};
    ChosenDisplay display;
    // Declared before the run, so that it outlives it: its thread ends before the display goes.
    BackgroundChoice choice(boardSize, display, presentation.scaled);
    platform::ProcessLauncher launcher;
    platform::Services services{clock,
                                sound,
                                random,
                                messages,
                                end,
                                display,
                                launcher,
                                platform::programFolder(),
                                platform::userDataHome(),
                                platform::userConfigHome()};
    platform::DisplayModeSwitcher displayMode(display, boardSize);

    app::Application program(services, displayMode, lock, choice, [&services] {
        return std::make_unique<scores::ScoreStore>(services.folder, services.dataHome);
    });
    // The audio device opens while the splash holds, after the display's choice has started.
    QObject::connect(&program, &app::Application::splashUp, [&sound] { sound.open(); });
    // A refused copy has ended already; otherwise the loop runs until the end.
    return end.run();
}
