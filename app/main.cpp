// Tessala's entry point: checks the display, builds the platform services and starts the run.
#include "app/application.h"
#include "platform/clockrandom.h"
#include "platform/displaymodeswitcher.h"
#include "platform/linux/desktop.h"
#include "platform/linux/instancelock.h"
#include "platform/linux/platformdisplay.h"
#include "platform/linux/sdlsound.h"
#include "platform/realclock.h"
#include "ui/exitpage.h"
#include "ui/layout.h"
#include "ui/splashwindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace {

void noteToStderr(const char* text) { std::fprintf(stderr, "tessala: %s\n", text); }

// How the board fills the screen in this run: as the platform chose. The tests' copy of the
// program (tests/CMakeLists.txt) shows the board scaled on any desktop, and nothing then switches
// the display; the program itself has no such setting.
platform::Presentation forThisRun(platform::Presentation chosen)
{
#ifdef TESSALA_SCALED_FOR_TESTS
    (void)chosen;
    return platform::Presentation::ScaledFullScreen;
#else
    return chosen;
#endif
}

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

// Runs a step once, on the turn of the event loop after the watched window was first drawn.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> step) : step_(std::move(step))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && step_) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, std::exchange(step_, {}));
        }
        return false;
    }

private:
    std::function<void()> step_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (const QString problem = platform::displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "tessala: %s\n", qPrintable(problem));
        return 1;
    }
    QApplication qtApp(argc, argv);
    platform::closeDisplayProbe();
    QApplication::setApplicationName(QStringLiteral("tessala"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Tessala"));

    platform::RealClock clock;
    LateSound sound(clock);
    platform::ClockRandom random;
    platform::QtMessages messages(clock);
    platform::ExitProgram end;
    platform::FileInstanceLock lock;
    // The choice may try a switch of the display: a copy that will be refused touches nothing.
    const QSize boardSize{layout::kBoardWidth, layout::kBoardHeight};
    platform::PlatformDisplay platformDisplay = lock.previousInstance()
        ? platform::PlatformDisplay{std::make_unique<platform::FixedDisplay>(boardSize),
                                    platform::Presentation::ScaledFullScreen, QStringLiteral("another copy runs")}
        : platform::openPlatformDisplay(boardSize);
    platform::Display* display = platformDisplay.display.get();
    platform::ProcessLauncher launcher;
    platform::Services services{clock,
                                sound,
                                random,
                                messages,
                                end,
                                *display,
                                launcher,
                                platform::programFolder(),
                                platform::userDataHome(),
                                platform::userConfigHome()};
    platform::DisplayModeSwitcher displayMode(*display, boardSize);

    app::Application program(services, displayMode, lock, forThisRun(platformDisplay.presentation), [&services] {
        return std::make_unique<scores::ScoreStore>(services.folder, services.dataHome);
    });
    std::optional<AfterFirstPaint> openSound;
    if (QWidget* splash = program.splash())
        openSound.emplace(*splash, [&sound] { sound.open(); });
    // Also where the splash is never drawn (hidden behind something, a platform that paints late).
    QTimer::singleShot(250, [&sound] { sound.open(); });
    return QApplication::exec();
}
