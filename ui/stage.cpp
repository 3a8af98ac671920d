// The stage: a graphics view whose scene is the board's 800 x 600 pixels, scaled to the window.
#include "ui/stage.h"

#include "core/texts.h"
#include "ui/accessibility.h"
#include "ui/art.h"
#include "ui/layout.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>

namespace ui {

double scaleToFill(QSizeF room)
{
    return std::min(room.width() / double(layout::kBoardWidth), room.height() / double(layout::kBoardHeight));
}

QWidget* keyboardFocusWithin(QWidget* focus)
{
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        const auto* view = qobject_cast<QGraphicsView*>(w);
        if (!view || !view->scene())
            continue;
        if (auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(view->scene()->focusItem());
            proxy && proxy->widget())
            return proxy->widget()->focusWidget() ? proxy->widget()->focusWidget() : proxy->widget();
        break;
    }
    return focus;
}

Stage::Stage(const Art& pictures) : QGraphicsView(static_cast<QWidget*>(nullptr))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(core::texts::kBoardTitle);
    setWindowIcon(QIcon(pictures.pixmap(QStringLiteral("icon"))));
    setObjectName(QStringLiteral("stage"));
    installAccessibility();  // a screen reader finds the windows placed on the stage in it
    auto* scene = new QGraphicsScene(0, 0, layout::kBoardWidth, layout::kBoardHeight, this);
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignCenter);
    setBackgroundBrush(Qt::black);
    setRenderHints(QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // Nothing on the stage moves by itself: every change is a widget's own update, which marks
    // only its own pixels.
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
    // Each pixel of a frame is painted once: the windows on the stage paint their own, and the
    // view paints black only where no opaque window lies (drawBackground). Filled first, the whole
    // frame would cost twice over, at the screen's density.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

Stage::~Stage()
{
    // The placed windows belong to others: they leave the scene before it goes.
    for (QGraphicsItem* item : scene()->items())
        if (auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item))
            proxy->setWidget(nullptr);
}

void Stage::fillScreen(QScreen* screen)
{
    if (screen) {
        // Placed on its screen before it is shown, so the window system makes it full screen there.
        winId();
        if (QWindow* w = windowHandle())
            w->setScreen(screen);
        setGeometry(screen->geometry());
    }
    if (QWindow* w = windowHandle()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
    fullScreenWanted_ = true;
    showFullScreen();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void Stage::place(QWidget& window, QPoint boardPlace)
{
    // The scene shows what it is given: a window hidden until now stays hidden.
    const bool hidden = window.isHidden();
    QGraphicsProxyWidget* proxy = scene()->addWidget(&window, Qt::WindowFlags());
    if (hidden)
        window.hide();
    proxy->setPos(boardPlace);
    // Above everything placed before; a placed window never moves among the others.
    proxy->setZValue(static_cast<double>(scene()->items().size()));
}

void Stage::giveKeyboardTo(QWidget& window)
{
    if (QGraphicsProxyWidget* proxy = window.graphicsProxyWidget()) {
        scene()->setFocusItem(proxy, Qt::OtherFocusReason);
        if (QWidget* focus = window.focusWidget())
            focus->setFocus(Qt::OtherFocusReason);
    }
}

double Stage::scale() const { return transform().m11(); }

QRectF Stage::boardBox() const { return viewportTransform().mapRect(sceneRect()); }

QPoint Stage::fromBoard(QPointF boardPoint) const { return mapFromScene(boardPoint); }

// Wayland has no minimised state a client can see: the window is only asked to go, and the
// compositor decides. One that hides the window may keep the black backdrop it puts behind a
// full-screen window over the whole output until the next click; one that does not minimise
// leaves the window where it was. Out of the full screen, the backdrop goes with it and a window
// that stays shows the board; the full screen comes back when the window is activated again.
//
// Leaving the full screen takes effect only with the first frame drawn after the compositor's
// answer, and a compositor stops asking a hidden window for frames: asked in one go, the minimise
// could hide the window before that frame and leave the backdrop. So the stage leaves the full
// screen first, draws a frame once the answer is in, and only then asks for the minimise.
void Stage::minimise()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        showMinimized();
        return;
    }
    awayOutOfFullScreen_ = fullScreenWanted_;
    inactiveSinceMinimise_ = false;
    if (windowState() & Qt::WindowFullScreen) {
        minimiseOnceOutOfFullScreen_ = true;
        setWindowState(Qt::WindowNoState);
    } else {
        setWindowState(Qt::WindowMinimized);
    }
}

void Stage::minimiseNowOutOfFullScreen()
{
    if (!minimiseOnceOutOfFullScreen_)
        return;
    minimiseOnceOutOfFullScreen_ = false;
    viewport()->repaint();  // the frame that makes the plain window the compositor's
    setWindowState(Qt::WindowMinimized);
}

// The view would move the keyboard from one placed window to the next on Tab, before any window
// saw the key. A placed window gets Tab as it would on its own: its focused widget takes it, so
// the board's mode button answers it, and the exit page moves between its button and its link
// (a widget's own focus chain passes through its window's proxy).
bool Stage::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (QWidget* placed = keyboardFocusWithin(this); placed != this) {
                QCoreApplication::sendEvent(placed, e);
                return true;
            }
        }
    }
    return QGraphicsView::event(e);
}

void Stage::drawBackground(QPainter* painter, const QRectF& rect)
{
    QRegion bare(rect.toAlignedRect());
    for (QGraphicsItem* item : scene()->items()) {
        auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item);
        if (proxy && proxy->isVisible() && proxy->widget() && proxy->widget()->testAttribute(Qt::WA_OpaquePaintEvent))
            bare -= proxy->sceneBoundingRect().toRect();
    }
    for (const QRect& r : bare)
        painter->fillRect(r, Qt::black);
}

void Stage::resizeEvent(QResizeEvent* e)
{
    QGraphicsView::resizeEvent(e);
    fit();
}

// On the way to the taskbar the window passes through a plain state: the toolkit drops the full
// screen before it asks for the icon, and the window manager may report the plain window before
// the icon. Asking for the full screen there would map the window again at once. So a plain state
// counts as a window manager's dropping the full screen only outside a minimise, or once the
// window has been hidden since (the way back from the taskbar), or when the program itself set it.
void Stage::changeEvent(QEvent* e)
{
    QGraphicsView::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && awayOutOfFullScreen_) {
        if (!isActiveWindow()) {
            inactiveSinceMinimise_ = true;
        } else if (inactiveSinceMinimise_) {
            askFullScreen();
        }
        return;
    }
    if (e->type() != QEvent::WindowStateChange)
        return;
    if (awayOutOfFullScreen_) {
        // The window left the full screen on purpose; it comes back at the next activation.
        return;
    }
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    const Qt::WindowStates now = windowState();
    if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized) && !minimising_) {
        minimising_ = true;
        hiddenSinceMinimise_ = false;
    } else if (!(now & Qt::WindowMinimized) && !e->spontaneous()) {
        minimising_ = false;  // the program itself brought it back
    }
    if (fullScreenWanted_ && !(now & (Qt::WindowMinimized | Qt::WindowFullScreen))
        && (!minimising_ || hiddenSinceMinimise_))
        askFullScreen();
}

bool Stage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange && e->spontaneous() && watched == windowHandle()
        && minimiseOnceOutOfFullScreen_) {
        // The compositor's answer to leaving the full screen. The toolkit acknowledges it once
        // this event is handled; the frame drawn after that is the one that counts.
        QMetaObject::invokeMethod(this, &Stage::minimiseNowOutOfFullScreen, Qt::QueuedConnection);
    }
    if (e->type() == QEvent::Expose && watched == windowHandle() && minimising_) {
        if (!windowHandle()->isExposed()) {
            hiddenSinceMinimise_ = true;
        } else if (hiddenSinceMinimise_) {
            // Back from the taskbar. A window manager that forgot the full screen is asked again,
            // now or when it reports the plain window.
            minimising_ = false;
            hiddenSinceMinimise_ = false;
            if (fullScreenWanted_ && !(windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)))
                askFullScreen();
        }
    }
    return QGraphicsView::eventFilter(watched, e);
}

void Stage::askFullScreen()
{
    minimising_ = false;
    hiddenSinceMinimise_ = false;
    awayOutOfFullScreen_ = false;
    inactiveSinceMinimise_ = false;
    minimiseOnceOutOfFullScreen_ = false;
    setWindowState(Qt::WindowFullScreen);
}

void Stage::fit()
{
    const double s = scaleToFill(viewport()->size());
    if (s > 0)
        setTransform(QTransform::fromScale(s, s));
}

}  // namespace ui
