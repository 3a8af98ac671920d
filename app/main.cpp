// Tessala's entry point: checks the display, builds the platform services and starts the run.
#include "app/application.h"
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
#include <optional>
#include <thread>
#include <utility>

namespace {

void noteToStderr(const char* text) { std::fprintf(stderr, "tessala: %s\n", text); }

// How the board fills the screen in this run: as the platform chose. The tests' copy of the
// program (tests/CMakeLists.txt) shows the board scaled on any desktop, and nothing then switches
// the display; the program itself has no such setting.
constexpr bool kScaledForTests =
#ifdef TESSALA_SCALED_FOR_TESTS
    true;
#else
    false;
#endif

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
    BackgroundChoice(QSize boardSize, ChosenDisplay& display) : boardSize_(boardSize), display_(display) { }
    ~BackgroundChoice() override
    {
        if (worker_.joinable())
            worker_.join();
    }

    platform::Presentation atOnce() override
    {
        desktop_ = platform::describeDesktop(boardSize_);
        if (kScaledForTests || !platform::scaledAtOnce(desktop_).isEmpty())
            return platform::Presentation::ScaledFullScreen;
        return platform::Presentation::SwitchedMode;
    }

    void start(std::function<void(platform::Presentation)> done) override
    {
        done_ = std::move(done);
        if (kScaledForTests) {
            // Nothing of the display is touched: no watcher, no trial.
            take({std::make_unique<platform::FixedDisplay>(desktop_.screenSize),
                  platform::Presentation::ScaledFullScreen, QStringLiteral("scaled for the tests")});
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
    platform::DisplayChoice desktop_;
    std::function<void(platform::Presentation)> done_;
    std::thread worker_;
    platform::PlatformDisplay result_;  // the worker's, until it is taken on this thread
    platform::PlatformDisplay chosen_;
};

// Opening the audio device can take longer than drawing the splash, so the device opens once
// the splash has been drawn. A sound asked for before that starts as soon as the device is open.
class LateSound final : public platform::Sound {
public:
    explicit LateSound(core::Clock& clock) : clock_(clock) { }
    void start(const QString& path, bool noDefault) override
    {
        if (real_)
            real_->play(path, noDefault);
        else
            pending_ = Request{path, noDefault};
    }
    void setInPlay(bool on) override
    {
        inPlay_ = on;
        if (real_)
            real_->setInPlay(on);
    }
    void stop() override
    {
        pending_.reset();
        if (real_)
            real_->stop();
    }
    void open()
    {
        if (real_)
            return;
        real_ = platform::openSound(clock_, noteToStderr);
        if (inPlay_)
            real_->setInPlay(true);
        if (pending_)
            real_->play(pending_->path, pending_->noDefault);
        pending_.reset();
    }

private:
    struct Request {
        QString path;
        bool noDefault;
    };
    core::Clock& clock_;
    std::unique_ptr<platform::Sound> real_;
    std::optional<Request> pending_;
    bool inPlay_ = false;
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

    platform::RealClock clock;
    LateSound sound(clock);
    platform::ClockRandom random;
    platform::QtMessages messages(clock);
    platform::ExitProgram end;
    // One copy per user, and one per score file: its folder is where this copy would keep it.
    platform::FileInstanceLock lock(
        QFileInfo(scores::ScoreStore(platform::programFolder(), platform::userDataHome()).path()).absolutePath());
    const QSize boardSize{layout::kBoardWidth, layout::kBoardHeight};
    ChosenDisplay display;
    // Declared before the run, so that it outlives it: its thread ends before the display goes.
    BackgroundChoice choice(boardSize, display);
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
    return QApplication::exec();
}
