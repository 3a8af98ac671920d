// Window-system hints on X11; nothing on other platforms.
#include "ui/windowhints.h"

#include <QGuiApplication>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ui {

namespace {

// The X display the program's windows live on; null on other platforms.
::Display* x11Display()
{
    // qGuiApp is null before the application object exists, and this interface is null when the
    // platform is not X11; either way the hints below are skipped.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace

void keepOutOfTaskbar(QWidget& window)
{
    ::Display* dpy = x11Display();
    if (!dpy)
        return;
    // winId() makes the native window if there is none yet, so the property lands on the window
    // that will be shown.
    const auto id = static_cast<::Window>(window.winId());
    Atom state[2]
        = {XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False), XInternAtom(dpy, "_NET_WM_STATE_SKIP_PAGER", False)};
    // PropModeAppend adds both atoms to the states already set instead of replacing them; format
    // 32 with a count of 2 matches the two-atom array.
    XChangeProperty(dpy, id, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(state), 2);
    XFlush(dpy);
}

void clearTitle(QWidget& window)
{
    ::Display* dpy = x11Display();
    if (!dpy)
        return;
    const auto id = static_cast<::Window>(window.winId());
    unsigned char nothing[1] = {0};
    // A value of length zero with PropModeReplace empties both the UTF-8 title and the older
    // Latin-1 one, so neither one shows the program's name.
    XChangeProperty(dpy, id, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                    PropModeReplace, nothing, 0);
    XChangeProperty(dpy, id, XA_WM_NAME, XA_STRING, 8, PropModeReplace, nothing, 0);
    XFlush(dpy);
}

}  // namespace ui
