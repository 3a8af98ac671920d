// The ball control: a picture painted through its mask that raises one press event per press.
#pragma once

#include "board/layout.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace game {

// Keeps three promises the round cycle relies on:
//  1. a left-button press on a shown, enabled ball raises `pressed` once;
//  2. a disabled ball raises nothing, and a hidden ball is not drawn and takes no press,
//     which then falls on the board beneath;
//  3. hiding the ball shows the board under it at once.
// Presses never reach what lies beneath a shown ball, enabled or not.
class BallControl : public QWidget {
    Q_OBJECT
public:
    // picture: the board under the control with the ball dimmed; mask: black over the ball.
    BallControl(QWidget* parent, layout::Rect place, const QImage& picture, const QImage& mask);

    // The picture with the mask applied as its alpha channel.
    static QImage throughMask(const QImage& picture, const QImage& mask);

signals:
    void pressed();

protected:
    void paintEvent(class QPaintEvent* e) override;
    void mousePressEvent(class QMouseEvent* e) override;

private:
    QPixmap look_;
};

}  // namespace game
