// Tessala's entry point: checks the display, builds the platform services and starts the run.
#include "shell/app.h"
#include "shell/displaymodule.h"
#include "shell/instancelock.h"
#include "shell/intro.h"
#include "shell/platform.h"
#include "shell/screen.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace {

void noteToStderr(const char* text) { std::fprintf(stderr, "tessala: %s\n", text); }

// Opening the audio device can take longer than drawing the splash, so the device opens once
// the intro has been drawn. A sound asked for before that starts as soon as the device is open.
class LateSound final : public shell::Sound {
public:
    explicit LateSound(shell::Clock& clock) : clock_(clock) {}
    void play(const QString& path, bool noDefault) override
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
    void open()
    {
        if (real_)
            return;
        real_ = shell::openSound(clock_, noteToStderr);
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
    shell::Clock& clock_;
    std::unique_ptr<shell::Sound> real_;
    std::optional<Request> pending_;
    bool inPlay_ = false;
};

// Runs a step once, on the turn of the event loop after the watched window was first drawn.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> step) : step_(std::move(step)) { window.installEventFilter(this); }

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
    if (const QString problem = shell::displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "tessala: %s\n", qPrintable(problem));
        return 1;
    }
    QApplication app(argc, argv);
    shell::closeDisplayProbe();
    QApplication::setApplicationName(QStringLiteral("tessala"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Tessala"));

    shell::RealClock clock;
    LateSound sound(clock);
    shell::ClockRandom random;
    shell::QtMessages messages(clock);
    shell::ExitProgram end;
    std::unique_ptr<shell::Display> display = shell::openPlatformDisplay();
    shell::ProcessLauncher launcher;
    shell::Services services{clock, sound, random, messages, end, *display, launcher, shell::programFolder(),
                             shell::userDataHome()};
    shell::displaymodule displayModule(*display);
    shell::FileInstanceLock lock;

    shell::App program(services, displayModule, lock);
    std::optional<AfterFirstPaint> openSound;
    if (QWidget* intro = program.introWindow())
        openSound.emplace(*intro, [&sound] { sound.open(); });
    // Also where the intro is never drawn (hidden behind something, a platform that paints late).
    QTimer::singleShot(250, [&sound] { sound.open(); });
    return QApplication::exec();
}
