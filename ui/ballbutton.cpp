// The ball button.
#include "ui/ballbutton.h"

#include "ui/art.h"
#include "ui/widgets.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

BallButton::BallButton(QWidget* parent, layout::Rect place, const QImage& picture, const QImage& mask,
                       const Art& pictures)
    : QWidget(parent), look_(QPixmap::fromImage(pictures.atScale(throughMask(picture, mask))))
{
    setGeometry(toQRect(place));
    setAttribute(Qt::WA_NoMousePropagation);
    setEnabled(false);
}

QImage BallButton::throughMask(const QImage& picture, const QImage& mask)
{
    if (picture.isNull())
        return {};
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage m = mask.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* ml = y < m.height() ? m.constScanLine(y) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            const bool overBall = ml && x < m.width() && ml[x] < 128;
            if (!overBall)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return out;
}

// A ball looks the same enabled or not: a change of that draws nothing again. Each press
// disables the other three balls, and drawing them would triple the work of the press's frame.
void BallButton::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange)
        return;
    QWidget::changeEvent(e);
}

void BallButton::setAside(bool aside)
{
    if (aside == aside_)
        return;
    aside_ = aside;
    setAttribute(Qt::WA_TransparentForMouseEvents, aside);
    update();
}

void BallButton::paintEvent(QPaintEvent*)
{
    if (aside_)
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, look_);
}

void BallButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit pressed();
}

}  // namespace ui
