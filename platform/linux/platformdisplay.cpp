// Chooses the display implementation for this desktop: XRandR on an X server that has it.
#include "platform/linux/platformdisplay.h"

#include "platform/linux/displayguard.h"
#include "platform/linux/desktop.h"
#include "platform/linux/xrandrdisplay.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

PlatformDisplay openPlatformDisplay()
{
    // Only an X11 session has RandR for us; elsewhere (Wayland, offscreen) the display stays put.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (std::unique_ptr<RandrScreen> screen = RandrScreen::open()) {
            auto guard = std::make_unique<DisplayGuard>(std::make_unique<XrandrDisplay>(std::move(screen)),
                                                        programFolder() + QStringLiteral("/tessala-display-guard"));
            guard->catchEndSignals();
            return {std::move(guard), Presentation::SwitchedMode};
        }
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    return {std::make_unique<FixedDisplay>(primary ? primary->size() : QSize(800, 600)),
            Presentation::ScaledFullScreen};
}

}  // namespace platform
