// How the board fills the screen on this desktop, and the display that goes with that choice.
#pragma once

#include "platform/services.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <chrono>
#include <memory>
#include <string>

namespace platform {

class DisplayGuard;

struct PlatformDisplay {
    std::unique_ptr<Display> display;
    ScreenFill presentation;
    // Why the display stays as it is; empty when its mode may be switched.
    QString why;
    // The display as the guard it is, when it may be switched (owned by `display`).
    DisplayGuard* guard = nullptr;
};

// What the choice looks at besides the X server itself.
struct DisplayChoice {
    QString platformName;  // Qt's platform plugin: "xcb" on X11
    qreal devicePixelRatio = 1.0;  // of the screen the program starts on
    int screens = 1;  // the screens the toolkit knows, one per lit monitor on X11
    QSize screenSize;  // that screen's size, as the display that stays as it is
    QByteArray xDisplay;  // the X display to switch; empty: $DISPLAY
    QString watcherProgram;  // tessala-display-guard
    std::string layoutFile;  // where the saved layout is kept while switched; empty: layoutFilePath()
    QSize boardSize{800, 600};
    std::chrono::milliseconds watcherWait{3000};  // for the watcher to say it is ready
};

// The file that holds the desktop's saved layout while the display is switched: in the user's
// runtime folder ($XDG_RUNTIME_DIR) when it is the user's alone, else in a folder of the user's
// alone made in the temporary folder (privateFolder). Empty when there is neither: the display
// is then not switched.
std::string layoutFilePath();

// Gives back a layout left switched by a run that died with its watcher (see giveBackLeftLayout),
// if it was saved from this same X server, and says so on standard error; cheap when there is
// none. chooseDisplay() calls it first, on the choice's worker while the splash shows, with the
// program's single-copy lock already held, so no other copy of ours touches the file meanwhile.
void giveBackLeftDisplay(QSize boardSize, const std::string& layoutFile = {});

// The display's mode may be switched to the board's size (SwitchedMode) only where that is safe
// (after giving back a layout an earlier run left switched): on X11 with RandR 1.2 (not a Wayland
// desktop's X server), one lit monitor, neither scaled nor panning, a device pixel ratio of 1, and
// a watcher that started and is ready. The choice changes no mode: the switch comes with the
// board, and one the display refuses or does not keep sends the board to the scaled stage then.
// Everywhere else the board is scaled (ScaledFullScreen) and the display is never touched.
// It touches no Qt window: it may run on a thread of its own. The guard it returns then belongs to
// that thread until moved.
PlatformDisplay chooseDisplay(const DisplayChoice& choice);

// The part of the choice that needs no look at the X server: why the board is certainly scaled,
// or the empty text when the display may still be switched. chooseDisplay() begins with it.
QString scaledAtOnce(const DisplayChoice& choice);

// The desktop the program runs on, as Qt sees it (on Qt's thread).
DisplayChoice describeDesktop(QSize boardSize);
// Says on standard error why the board is scaled on an X11 desktop.
void noteScaled(const DisplayChoice& choice, const PlatformDisplay& chosen);

}  // namespace platform
