// Tessala's entry point: checks the display, builds the platform services and opens the board.
#include "board/main1.h"
#include "shell/displaymodule.h"
#include "shell/platform.h"
#include "shell/screen.h"

#include <QApplication>

#include <cstdio>

namespace {

void noteToStderr(const char* text) { std::fprintf(stderr, "tessala: %s\n", text); }

}  // namespace

int main(int argc, char** argv)
{
    if (const QString problem = shell::displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "tessala: %s\n", qPrintable(problem));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessala"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tessala"));

    shell::RealClock clock;
    std::unique_ptr<shell::Sound> sound = shell::openSound(noteToStderr);
    shell::ClockRandom random;
    shell::QtMessages messages(clock);
    shell::ExitProgram end;
    std::unique_ptr<shell::Display> display = shell::openPlatformDisplay();
    shell::ProcessLauncher launcher;
    shell::Services services{clock, *sound, random, messages, end, *display, launcher, shell::programFolder(),
                             shell::userDataHome()};
    shell::displaymodule displayModule(*display);

    main1 board(services, displayModule);
    board.show();
    return QApplication::exec();
}
