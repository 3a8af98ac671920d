// The program's run, from the start-up window to the exit page.
#include "shell/app.h"

#include "board/main1.h"
#include "scores/scoretable.h"
#include "shell/endpage.h"
#include "shell/intro.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace shell {

App::App(Services& services, displaymodule& displayModule, InstanceLock& lock)
    : services_(services), displayModule_(displayModule)
{
    intro_ = new ::intro(services_, lock, [this] { showBoard(); });
    if (!intro_->loaded()) {
        // Only reached where ending the program returns (tests): this copy shows nothing.
        delete intro_;
        return;
    }
    intro_->show();
}

App::~App()
{
    delete endpage_;
    delete board_;
    delete intro_;
}

::intro* App::introWindow() const { return intro_; }
main1* App::board() const { return board_; }
::endpage* App::endPage() const { return endpage_; }

void App::showBoard()
{
    board_ = new main1(services_, displayModule_);
    QObject::connect(board_->quitlit, &Image::mouseDown, board_, [this](MouseArgs a) { quitlit_MouseDown(a); });
    board_->show();
}

void App::quitlit_MouseDown(const MouseArgs& a)
{
    if (a.button != kLeft || !board_)
        return;
    board_->Timer1->setEnabled(false);
    board_->launch->setEnabled(false);
    displayModule_.restoreres();
    unloadBoard();
    endpage_ = new ::endpage(services_);
    endpage_->show();
}

// Unloads the board and, with it, the high-score panel it owns. This runs inside the board's
// own press handler, so the board cannot be deleted here: it is hidden, made deaf to input and
// its timers are stopped, so that nothing of it runs again before the event loop deletes it.
void App::unloadBoard()
{
    main1* b = board_;
    for (shell::Timer* t : {b->anim.get(), b->Timer1.get(), b->offbut.get(), b->launch.get(), b->flicker.get()})
        t->setEnabled(false);
    // The panel is a window of its own: hiding the board would leave it on screen.
    if (QWidget* panel = b->loadedScoretable()) {
        panel->hide();
        panel->setEnabled(false);
    }
    b->hide();
    b->setEnabled(false);
    b->deleteLater();
}

namespace {

// The X display the program's windows live on; null on other platforms.
::Display* x11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace

void keepOutOfTaskbar(QWidget& window)
{
    ::Display* dpy = x11Display();
    if (!dpy)
        return;
    const auto id = static_cast<::Window>(window.winId());
    Atom state[2] = {XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False),
                     XInternAtom(dpy, "_NET_WM_STATE_SKIP_PAGER", False)};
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
    XChangeProperty(dpy, id, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                    PropModeReplace, nothing, 0);
    XChangeProperty(dpy, id, XA_WM_NAME, XA_STRING, 8, PropModeReplace, nothing, 0);
    XFlush(dpy);
}

}  // namespace shell
