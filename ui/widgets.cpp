// Pictures, zones, labels, picture boxes and the name box.
#include "ui/widgets.h"

#include "core/highscoretable.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QValidator>

#include <algorithm>

namespace ui {

namespace {

bool clickButton(const QMouseEvent* e) { return e->button() == Qt::LeftButton || e->button() == Qt::RightButton; }

// Whether a release ends a click that began with a press inside the widget.
bool endsClick(const QWidget& w, const QMouseEvent* e, bool pressedInside)
{
    return pressedInside && clickButton(e) && w.rect().contains(e->position().toPoint());
}

}  // namespace

Qt::KeyboardModifiers pressModifiers(Qt::KeyboardModifiers all)
{
    return all & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

QFont comicFont(double points, bool bold)
{
    QFont f(QStringLiteral("Comic Neue"));
    f.setFamilies({QStringLiteral("Comic Neue"), QStringLiteral("Comic Sans MS"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(int(points * 96.0 / 72.0 + 0.5));
    f.setBold(bold);
    return f;
}

QFont sansFont(double points, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    f.setPixelSize(int(points * 96.0 / 72.0 + 0.5));
    f.setBold(bold);
    return f;
}

Picture::Picture(QWidget* parent, layout::Rect place, const QPixmap& picture) : QWidget(parent)
{
    setGeometry(toQRect(place));
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
    if (!picture.isNull())
        setPicture(picture);
}

void Picture::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    if (!picture_.isNull())
        resize(picture_.deviceIndependentSize().toSize());
    update();
}

void Picture::setAside(bool aside)
{
    if (aside == aside_)
        return;
    aside_ = aside;
    setAttribute(Qt::WA_TransparentForMouseEvents, aside);
    update();
}

void Picture::paintEvent(QPaintEvent*)
{
    if (picture_.isNull() || aside_)
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

void Picture::mousePressEvent(QMouseEvent* e)
{
    pressedInside_ = clickButton(e);
    emit pressed(e->button(), pressModifiers(e->modifiers()));
}

void Picture::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = endsClick(*this, e, pressedInside_);
    pressedInside_ = false;
    if (click)
        emit clicked();
}

void Picture::mouseMoveEvent(QMouseEvent*) { emit pointerMoved(); }

TextLabel::TextLabel(QWidget* parent, layout::Rect place, const QFont& font, const QColor& text, Qt::Alignment align,
                     QColor background)
    : QLabel(parent)
{
    setGeometry(toQRect(place));
    setFont(font);
    setAlignment(align | Qt::AlignTop);
    setAttribute(Qt::WA_NoMousePropagation);
    setTextFormat(Qt::PlainText);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, text);
    if (background.isValid()) {
        pal.setColor(QPalette::Window, background);
        setAutoFillBackground(true);
    }
    setPalette(pal);
}

void TextLabel::mousePressEvent(QMouseEvent* e) { pressedInside_ = clickButton(e); }

void TextLabel::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = endsClick(*this, e, pressedInside_);
    pressedInside_ = false;
    if (click)
        emit clicked();
}

void LinkLabel::paintEvent(QPaintEvent* e)
{
    TextLabel::paintEvent(e);
    if (!hasFocus())
        return;
    // The frame hugs the text, in the text's own colour, one pixel around it.
    const QRect text = fontMetrics().boundingRect(contentsRect(), int(alignment()), this->text());
    QPainter p(this);
    QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
    p.setPen(pen);
    p.drawRect(text.adjusted(-2, -1, 1, 0).intersected(rect().adjusted(0, 0, -1, -1)));
}

void LinkLabel::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (!e->isAutoRepeat())
            emit clicked();
        return;
    }
    TextLabel::keyPressEvent(e);
}

void LinkLabel::focusInEvent(QFocusEvent* e)
{
    TextLabel::focusInEvent(e);
    update();
}

void LinkLabel::focusOutEvent(QFocusEvent* e)
{
    TextLabel::focusOutEvent(e);
    update();
}

PictureBox::PictureBox(QWidget* parent, layout::Rect place, const QPixmap& picture) : QWidget(parent), picture_(picture)
{
    setGeometry(toQRect(place));
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_OpaquePaintEvent, !picture.hasAlphaChannel());
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

void PictureBox::mousePressEvent(QMouseEvent* e)
{
    pressedInside_ = clickButton(e);
    emit pressed(e->button());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = endsClick(*this, e, pressedInside_);
    pressedInside_ = false;
    if (click)
        emit clicked();
}

namespace {

// Leaves out of every change to the box's text (a key, a paste, a drop, an input method's
// text) what the score file cannot hold, so the name shown is the name kept.
class NameValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        const QString kept = core::keepableName(input);
        if (kept != input) {
            pos = int(std::min(core::keepableName(input.left(pos)).size(), kept.size()));
            input = kept;
        }
        return Acceptable;
    }
};

}  // namespace

NameBox::NameBox(QWidget* parent, layout::Rect place, const QFont& font, const QColor& text, const QColor& background)
    : QLineEdit(parent)
{
    setValidator(new NameValidator(this));
    setGeometry(toQRect(place));
    setFont(font);
    setFrame(false);
    setAttribute(Qt::WA_NoMousePropagation);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Base, background);
    setPalette(pal);
}

// Tab would move the focus out of the box.
bool NameBox::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress && !isHidden()) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return true;
    }
    return QLineEdit::event(e);
}

void NameBox::keyPressEvent(QKeyEvent* e)
{
    // The toolkit delivers keys to the focus widget even when it is hidden.
    if (isHidden()) {
        e->ignore();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit entered(text());
        return;
    }
    QLineEdit::keyPressEvent(e);
    // What the box does not use goes nowhere else.
    e->accept();
}

void NameBox::hideEvent(QHideEvent* e)
{
    QLineEdit::hideEvent(e);
    // Hidden by itself, not with its window: a box that keeps the focus would keep taking the
    // window's keys, since the toolkit finds no other widget to hand the focus to.
    if (isHidden() && window()->focusWidget() == this)
        window()->setFocus(Qt::OtherFocusReason);
}

}  // namespace ui
