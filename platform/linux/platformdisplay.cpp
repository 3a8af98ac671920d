// Chooses how the board fills the screen: the display's mode switched where that is safe, the
// board scaled everywhere else.
#include "platform/linux/platformdisplay.h"

#include "platform/linux/desktop.h"
#include "platform/linux/displayguard.h"
#include "platform/linux/instancelock.h"
#include "platform/linux/privatefolder.h"
#include "platform/linux/xrandrdisplay.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

QString scaledAtOnce(const DisplayChoice& choice)
{
    if (choice.platformName != QLatin1String("xcb"))
        return QStringLiteral("not an X11 session");
    // At a ratio of 2 the board is drawn 1600 x 1200 pixels: an 800 x 600 display would show a quarter.
    if (choice.devicePixelRatio != 1.0)
        return QStringLiteral("the screen's device pixel ratio is not 1");
    if (choice.screens > 1)
        return QStringLiteral("more than one monitor is lit");
    return {};
}

std::string layoutFilePath()
{
    const std::string folder
        = privateFolder(qgetenv("XDG_RUNTIME_DIR").toStdString(), QFile::encodeName(QDir::tempPath()).toStdString());
    if (folder.empty())
        return {};
    return folder + "/tessala-" + std::to_string(::getuid()) + "-display-layout";
}

void giveBackLeftDisplay(QSize boardSize, const std::string& layoutFile)
{
    const std::string path = layoutFile.empty() ? layoutFilePath() : layoutFile;
    if (path.empty())
        return;
    const std::string said = giveBackLeftLayout(LayoutFile(path), {boardSize.width(), boardSize.height()});
    if (!said.empty())
        std::fprintf(stderr, "tessala: %s\n", said.c_str());
}

PlatformDisplay chooseDisplay(const DisplayChoice& choice)
{
    const std::string layoutFile = choice.layoutFile.empty() ? layoutFilePath() : choice.layoutFile;
    if (!layoutFile.empty())
        giveBackLeftDisplay(choice.boardSize, layoutFile);
    auto scaled = [&](const char* why) {
        return PlatformDisplay{std::make_unique<FixedDisplay>(choice.screenSize), ScreenFill::ScaledFullScreen,
                               QString::fromUtf8(why)};
    };
    if (QString why = scaledAtOnce(choice); !why.isEmpty())
        return {std::make_unique<FixedDisplay>(choice.screenSize), ScreenFill::ScaledFullScreen, std::move(why)};
    // Where its layout cannot be kept from other users, the display is not switched.
    if (layoutFile.empty())
        return scaled("no folder of the user's alone to keep the display's layout in");
    std::unique_ptr<RandrScreen> screen
        = RandrScreen::open(choice.xDisplay.isEmpty() ? nullptr : choice.xDisplay.constData());
    if (!screen)
        return scaled("the X server has no RandR 1.2");
    if (screen->onXwayland())
        return scaled("the X server is a Wayland desktop's");
    if (const int lit = screen->layout().litOutputs(); lit != 1)
        return scaled(lit == 0 ? "no monitor is lit" : "more than one monitor is lit");
    if (screen->transformedOrPanning())
        return scaled("the monitor is scaled, transformed or panning");

    const QByteArray xDisplay = QByteArray::fromStdString(screen->displayName());
    auto guard = std::make_unique<DisplayGuard>(std::move(screen), choice.watcherProgram, layoutFile);
    // Without the watcher a crash would leave the display switched.
    if (!guard->startWatcher(xDisplay, choice.watcherWait))
        return scaled("the display watcher did not start");
    // The switch itself waits for the board: it is the one change of mode on the way in, and
    // a switch the display refuses or does not keep sends the board to the scaled stage then.
    DisplayGuard* asGuard = guard.get();
    return {std::move(guard), ScreenFill::SwitchedMode, {}, asGuard};
}

DisplayChoice describeDesktop(QSize boardSize)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    DisplayChoice choice;
    choice.platformName = QGuiApplication::platformName();
    choice.devicePixelRatio = primary ? primary->devicePixelRatio() : 1.0;
    choice.screens = static_cast<int>(QGuiApplication::screens().size());
    choice.screenSize = primary ? primary->size() : boardSize;
    choice.watcherProgram = programFolder() + QStringLiteral("/tessala-display-guard");
    choice.boardSize = boardSize;
    return choice;
}

void noteScaled(const DisplayChoice& choice, const PlatformDisplay& chosen)
{
    if (chosen.presentation == ScreenFill::ScaledFullScreen && choice.platformName == QLatin1String("xcb"))
        std::fprintf(stderr, "tessala: the board is scaled to the screen, its mode stays: %s\n",
                     qPrintable(chosen.why));
}

}  // namespace platform
