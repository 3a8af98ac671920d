// The full-screen stage of the scaled presentation: the 800 x 600 board scaled to fill a screen.
#pragma once

#include "ui/art.h"

#include <QGraphicsView>
#include <QPointer>
#include <QSizeF>

class QGraphicsProxyWidget;
class QScreen;

namespace ui {

// Screen pixels per board pixel for the board shown uniformly scaled in `room`: min(W / 800, H / 600).
double scaleToFill(QSizeF room);

// The widget the keys reach from `focus` (the application's focus widget): itself, or inside a
// graphics view such as the stage, the focused widget of the window placed on it that has the
// scene's focus (the name box of the board on the stage, say). Null stays null.
QWidget* keyboardFocusWithin(QWidget* focus);

// A borderless window that covers one screen and shows the windows of the game inside it: the
// board's 800 x 600 pixels scaled uniformly by min(W / 800, H / 600), centred, with black bars
// where the board does not reach. Every window placed on the stage keeps its own widgets, places
// and sizes in board pixels; the stage scales their drawing and maps the pointer back, so a press
// lands where it shows. The pictures come drawn for the scale (Art::forScale), so they map about
// one to one onto the screen's pixels.
//
// A placed window shows and hides as it would on its own, at its place relative to the board,
// above the windows placed before it. It cannot be moved, minimised or closed by itself: that is
// the stage's (the window system sees only the stage).
class Stage : public QGraphicsView {
    Q_OBJECT
public:
    explicit Stage(const Art& pictures = {});
    ~Stage() override;

    // Covers the screen, without a frame, and takes the keyboard.
    void fillScreen(QScreen* screen);

    // Puts a top-level widget of the game on the stage at `boardPlace`, in board pixels. The stage
    // does not own it; it leaves the stage when it is deleted.
    void place(QWidget& window, QPoint boardPlace);
    // The keys go to this placed window (to its focused widget) while it is shown.
    void giveKeyboardTo(QWidget& window);

    // Screen pixels (device-independent) per board pixel, and the board's box in the stage.
    double scale() const;
    QRectF boardBox() const;
    // A point of the board, in the stage's own coordinates (those of its viewport).
    QPoint fromBoard(QPointF boardPoint) const;

    // Sends the stage to the taskbar. On Wayland it leaves the full screen on the way and asks for
    // it again when the window is activated once more, so that a compositor that keeps the
    // window, or keeps its full-screen backdrop while hiding the window, shows the board.
    void minimise();

protected:
    // Tab and Shift+Tab are keys of the placed windows, never the stage's own focus chain.
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Black, but under the opaque windows on the stage, which paint every pixel of theirs.
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void changeEvent(QEvent* e) override;
    // The window's exposure: whether the window system hid it since a minimise.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fit();
    void askFullScreen();
    void minimiseNowOutOfFullScreen();

    bool fullScreenWanted_ = false;
    // From a minimise until the window comes back from the taskbar.
    bool minimising_ = false;
    // The window system hid the window since the minimise.
    bool hiddenSinceMinimise_ = false;
    // On Wayland: minimised out of the full screen, which is asked again at the next activation.
    bool awayOutOfFullScreen_ = false;
    // On Wayland: the window lost the keyboard since that minimise.
    bool inactiveSinceMinimise_ = false;
    // On Wayland: the full screen is being left for a minimise, asked once the compositor agreed.
    bool minimiseOnceOutOfFullScreen_ = false;
};

}  // namespace ui
