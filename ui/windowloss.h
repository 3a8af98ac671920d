// Notices a window of ours that another program destroyed on the window system's side.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ui {

// The toolkit goes on as if such a window were still there: it keeps drawing into it and never
// tells the program. This watches the window system's own notice (X11's DestroyNotify) for the
// window's current native window and runs onLost once when it comes. A window the toolkit
// destroys itself (the widget deleted, or its native window made anew) is not a loss. Only
// while the watch lives; nothing happens on platforms other than X11.
class WindowLossWatch final : public QAbstractNativeEventFilter {
public:
    WindowLossWatch(QWidget& window, std::function<void()> onLost);
    ~WindowLossWatch() override;
    WindowLossWatch(const WindowLossWatch&) = delete;
    WindowLossWatch& operator=(const WindowLossWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> window_;
    std::function<void()> onLost_;
};

}  // namespace ui
