// Chooses the display implementation for this desktop.
#include "shell/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace shell {

std::unique_ptr<Display> openPlatformDisplay()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return std::make_unique<FixedDisplay>(screen ? screen->size() : QSize(800, 600));
}

}  // namespace shell
