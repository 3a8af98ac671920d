// Tessala's entry point: checks the display, builds the platform services and starts the run.
#include "shell/app.h"
#include "shell/displaymodule.h"
#include "shell/instancelock.h"
#include "shell/platform.h"
#include "shell/screen.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

void noteToStderr(const char* text) { std::fprintf(stderr, "tessala: %s\n", text); }

// Opening the audio device can take longer than drawing the splash, so the device opens once
// the intro is on screen. A sound asked for before that starts as soon as the device is open.
class LateSound final : public shell::Sound {
public:
    void play(const QString& path, bool noDefault) override
    {
        if (real_)
            real_->play(path, noDefault);
        else
            pending_ = Request{path, noDefault};
    }
    void open()
    {
        real_ = shell::openSound(noteToStderr);
        if (pending_)
            real_->play(pending_->path, pending_->noDefault);
        pending_.reset();
    }

private:
    struct Request {
        QString path;
        bool noDefault;
    };
    std::unique_ptr<shell::Sound> real_;
    std::optional<Request> pending_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (const QString problem = shell::displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "tessala: %s\n", qPrintable(problem));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessala"));

    shell::RealClock clock;
    LateSound sound;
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
    // After the first turn of the event loop, which puts the intro on screen.
    QTimer::singleShot(0, [&sound] { sound.open(); });
    return QApplication::exec();
}
