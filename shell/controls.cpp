// Images, labels, picture boxes and the text box.
#include "shell/controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace shell {

// Turns Qt mouse events into MouseArgs and builds the window controls on Qt widgets. Image, Label
// and PictureBox each note whether a left or right press began on them, and raise clicked only
// when a matching release lands inside their own rect. Image and PictureBox also report every
// press as mouseDown. Every control here stops presses from reaching its parent. TextBox reports
// each key before QLineEdit edits its text, and hands the focus back to its window once it is
// hidden. The font helpers turn design points at 96 dpi into pixel sizes.
MouseArgs mouseArgs(const QMouseEvent* e)
{
    MouseArgs a;
    switch (e->button()) {
    case Qt::LeftButton: a.button = kLeft; break;
    case Qt::RightButton: a.button = kRight; break;
    case Qt::MiddleButton: a.button = kMiddle; break;
    default: a.button = 0; break;
    }
    const Qt::KeyboardModifiers m = e->modifiers();
    // Each held modifier sets one bit, so Shift with Ctrl gives kShift | kCtrl = 3.
    a.shift = (m & Qt::ShiftModifier ? kShift : 0) | (m & Qt::ControlModifier ? kCtrl : 0) | (m & Qt::AltModifier ? kAlt : 0);
    // The position is in the receiving widget's own coordinates, rounded to whole pixels.
    a.pos = e->position().toPoint();
    return a;
}

namespace {

// Only the left and right buttons can start or end a click, so a middle-button press never leads
// to clicked.
bool clickButton(const QMouseEvent* e) { return e->button() == Qt::LeftButton || e->button() == Qt::RightButton; }

}  // namespace

QFont comicFont(double points, bool bold)
{
    QFont f(QStringLiteral("Comic Neue"));
    f.setFamilies({QStringLiteral("Comic Neue"), QStringLiteral("Comic Sans MS"), QStringLiteral("DejaVu Sans")});
    // Points become pixels at 96 dpi with rounding: 9.75 pt gives 9.75 * 96 / 72 = 13.0, and
    // adding 0.5 before truncation gives 13 px.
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

Image::Image(QWidget* parent, layout::Rect place, const QPixmap& picture) : QWidget(parent)
{
    setGeometry(toQRect(place));
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
    if (!picture.isNull())
        setPicture(picture);
}

void Image::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    if (!picture_.isNull())
        resize(picture_.deviceIndependentSize().toSize());
    update();
}

void Image::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

void Image::mousePressEvent(QMouseEvent* e)
{
    // A press with the middle button clears the flag, so a release after it raises no click. It
    // still goes out as mouseDown.
    pressedInside_ = clickButton(e);
    emit mouseDown(mouseArgs(e));
}

void Image::mouseReleaseEvent(QMouseEvent* e)
{
    // A click needs both the press and the release on this control; a release dragged outside its
    // rect is dropped.
    const bool click = pressedInside_ && clickButton(e) && rect().contains(e->position().toPoint());
    pressedInside_ = false;
    if (click)
        emit clicked();
}

void Image::mouseMoveEvent(QMouseEvent* e)
{
    MouseArgs a = mouseArgs(e);
    // A move has no button of its own, so it reports the buttons held down. Several can be held at
    // once, for example kLeft | kRight = 3.
    a.button = (e->buttons() & Qt::LeftButton ? kLeft : 0) | (e->buttons() & Qt::RightButton ? kRight : 0) |
               (e->buttons() & Qt::MiddleButton ? kMiddle : 0);
    emit mouseMove(a);
}

Label::Label(QWidget* parent, layout::Rect place, const QFont& font, const QColor& text, Qt::Alignment align,
             QColor background)
    : QLabel(parent)
{
    setGeometry(toQRect(place));
    setFont(font);
    // AlignTop is added to every alignment, so the text sits at the top whatever horizontal
    // alignment the caller passes.
    setAlignment(align | Qt::AlignTop);
    setAttribute(Qt::WA_NoMousePropagation);
    setTextFormat(Qt::PlainText);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, text);
    // The default QColor is invalid, so a label given no background stays transparent over its
    // parent.
    if (background.isValid()) {
        pal.setColor(QPalette::Window, background);
        setAutoFillBackground(true);
    }
    setPalette(pal);
}

// A label sends no mouseDown, only the clicked signal once a matching release arrives.
void Label::mousePressEvent(QMouseEvent* e) { pressedInside_ = clickButton(e); }

void Label::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = pressedInside_ && clickButton(e) && rect().contains(e->position().toPoint());
    pressedInside_ = false;
    if (click)
        emit clicked();
}

PictureBox::PictureBox(QWidget* parent, layout::Rect place, const QPixmap& picture) : QWidget(parent), picture_(picture)
{
    setGeometry(toQRect(place));
    setAttribute(Qt::WA_NoMousePropagation);
    // Opaque painting is claimed only for pictures without alpha, so transparent parts still show
    // the parent beneath them.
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
    emit mouseDown(mouseArgs(e));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = pressedInside_ && clickButton(e) && rect().contains(e->position().toPoint());
    pressedInside_ = false;
    if (click)
        emit clicked();
}

TextBox::TextBox(QWidget* parent, layout::Rect place, const QFont& font, const QColor& text, const QColor& background)
    : QLineEdit(parent)
{
    setGeometry(toQRect(place));
    setFont(font);
    setFrame(false);
    setAttribute(Qt::WA_NoMousePropagation);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Base, background);
    setPalette(pal);
}

void TextBox::keyPressEvent(QKeyEvent* e)
{
    // The toolkit delivers keys to the focus widget even when it is hidden.
    if (isHidden()) {
        e->ignore();
        return;
    }
    // Return and keypad Enter both go out as kEnterKey and are kept from the line edit; every
    // other key is reported first and then edited as usual.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    emit keyDown(enter ? kEnterKey : e->key());
    if (!enter)
        QLineEdit::keyPressEvent(e);
}

void TextBox::hideEvent(QHideEvent* e)
{
    QLineEdit::hideEvent(e);
    // Hidden by itself, not with its window: a box that keeps the focus would keep taking the
    // window's keys, since the toolkit finds no other control to hand the focus to.
    if (isHidden() && window()->focusWidget() == this)
        window()->setFocus(Qt::OtherFocusReason);
}

}  // namespace shell
