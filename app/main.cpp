// Tessala's entry point: checks the display, builds the platform services and starts the run.
#include "app/application.h"
#include "app/latesound.h"
#include "app/padkeys.h"
#include "app/runparameters.h"
#include "platform/clockrandom.h"
#include "platform/displaymodeswitcher.h"
#include "platform/linux/backgroundchoice.h"
#include "platform/linux/desktop.h"
#include "platform/linux/desktopmotion.h"
#include "platform/linux/instancelock.h"
#include "platform/linux/programlife.h"
#include "platform/linux/sdlgamepads.h"
#include "platform/linux/sdlsound.h"
#include "platform/realclock.h"
#include "scores/scorestore.h"
#include "ui/layout.h"
#include "ui/readerkeys.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

void noteToStderr(const char* text) { std::fprintf(stderr, "tessala: %s\n", text); }

}  // namespace

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread has the end signals blocked: one owner
    // reads them (ProgramLife).
    platform::ProgramLife::blockEndSignals();
    // Before anything opens a file or a connection.
    platform::keepStandardDescriptorsOpen();
    if (const QString problem = platform::displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "tessala: %s\n", qPrintable(problem));
        return 1;
    }
    // Its keys reach the game without waiting on a screen reader (ui/readerkeys.h).
    ui::Application qtApp(argc, argv);
    platform::closeDisplayProbe();
    QApplication::setApplicationName(QStringLiteral("tessala"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.tessala"));

    const app::PresentationParameter presentation = app::presentationParameter(qgetenv(app::kPresentationVariable));
    if (!presentation.note.isEmpty())
        noteToStderr(qPrintable(presentation.note));

    // What the run owns, in the order it is built; at the end (after the event loop returns) it is
    // destroyed in the reverse order: the run's windows first, then the display's choice (its
    // thread joined, the switched display given back, its watcher told to stop), the single-copy
    // lock, the audio device, the clock, and last the program's life: the end signals and the
    // deadline that ends the process if any of this is stuck, unless a save is under way.
    platform::ProgramLife end;
    platform::RealClock clock;
    app::LateSound sound([&clock] { return platform::openSound(clock, noteToStderr); });
    platform::ClockRandom random;
    platform::QtMessages messages(clock);
    // One copy per user; two users' copies on one score file take turns at each save.
    platform::FileInstanceLock lock;
    const QSize boardSize{layout::kBoardWidth, layout::kBoardHeight};
    platform::ChosenDisplay display;
    // Declared before the run, so that it outlives it: its thread ends before the display goes.
    platform::BackgroundChoice choice(
        platform::describeDesktop(boardSize), display,
        presentation.scaled
            ? QStringLiteral("the run asks for it (%1=scaled)").arg(QLatin1StringView(app::kPresentationVariable))
            : QString());
    platform::ProcessLauncher launcher;
    platform::DesktopMotion motion(platform::userConfigHome());
    platform::Services services{clock,
                                sound,
                                random,
                                messages,
                                end,
                                display,
                                launcher,
                                platform::programFolder(),
                                platform::userDataHome(),
                                platform::userConfigHome(),
                                motion};
    platform::DisplayModeSwitcher displayMode(display, boardSize);

    app::Application program(services, displayMode, lock, choice, [&services, &end] {
        return std::make_unique<scores::ScoreStore>(services.folder, services.dataHome, &end);
    });
    // The pads press the board's keys. Let go before the run's windows, and before the audio
    // device, whose closing they wait for (SDL's parts stop one at a time).
    app::PadKeys padKeys;
    std::unique_ptr<platform::SdlGamepads> pads;
    // The audio device opens while the splash holds, after the display's choice has started; the
    // desktop is asked then whether it wants less motion, and the pads are opened.
    QObject::connect(&program, &app::Application::splashUp, [&sound, &motion, &clock, &pads, &padKeys] {
        sound.open();
        motion.start();
        if (!pads && (pads = platform::SdlGamepads::open(clock, noteToStderr))) {
            padKeys.listenTo(*pads);
            pads->setAway(QGuiApplication::applicationState() != Qt::ApplicationActive);
        }
    });
    QObject::connect(&qtApp, &QGuiApplication::applicationStateChanged, [&pads](Qt::ApplicationState state) {
        if (pads)
            pads->setAway(state != Qt::ApplicationActive);
    });
    // A refused copy has ended already; otherwise the loop runs until the end.
    return end.run();
}
