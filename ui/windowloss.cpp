// The watch for a window destroyed by another program, on X11 through the toolkit's XCB events.
#include "ui/windowloss.h"

#include <QCoreApplication>

#include <xcb/xproto.h>

#include <utility>

namespace ui {

WindowLossWatch::WindowLossWatch(QWidget& window, std::function<void()> onLost)
    : window_(&window), onLost_(std::move(onLost))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowLossWatch::~WindowLossWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool WindowLossWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !onLost_ || !window_)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    const WId current = window_->internalWinId();
    if (current == 0 || destroyed->window != current)
        return false;
    // Once: the handler may end the program, or delete this watch.
    std::function<void()> onLost = std::exchange(onLost_, {});
    onLost();
    return false;
}

}  // namespace ui
