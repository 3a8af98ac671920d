// A ball on the board: its dim picture painted through its mask, raising one event per press.
#pragma once

#include "ui/art.h"
#include "ui/layout.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace ui {

// Keeps three promises the game relies on:
//  1. a left-button press on a shown, enabled ball raises `pressed` once;
//  2. a disabled ball raises nothing, and a ball stepped aside (setAside) is not drawn and takes
//     no press, which then falls on the board beneath;
//  3. stepping aside shows the board under it at once.
// Stepping aside leaves the widget shown: a widget shown or hidden makes the toolkit ask the window
// system where the pointer is, a round trip on every step of the attract animation.
// Presses never reach what lies beneath a shown ball, enabled or not.
class BallButton : public QWidget {
    Q_OBJECT
public:
    // picture: the board under the control with the ball dimmed; mask: black over the ball.
    BallButton(QWidget* parent, layout::Rect place, const QImage& picture, const QImage& mask, const Art& pictures);

    // The picture with the mask applied as its alpha channel.
    static QImage throughMask(const QImage& picture, const QImage& mask);
    void setAside(bool aside);
    bool aside() const { return aside_; }

signals:
    void pressed();

protected:
    void changeEvent(class QEvent* e) override;
    void paintEvent(class QPaintEvent* e) override;
    void mousePressEvent(class QMouseEvent* e) override;

private:
    QPixmap look_;
    bool aside_ = false;
};

}  // namespace ui
