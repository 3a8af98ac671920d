// The widgets the windows are built from: pictures and zones, labels, picture boxes and the
// name box, placed in board pixels.
#pragma once

#include "ui/layout.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

namespace ui {

// Every text on the board, the panels and the exit page is white, whatever the desktop's theme.
inline const QColor kTextColour{255, 255, 255};

// Fonts: the comic face for the game's texts, the sans face for the rest. Sizes in points as
// designed at 96 dpi; they become pixel sizes so that the layout holds on any screen.
QFont comicFont(double points, bool bold = false);
QFont sansFont(double points, bool bold = false);

inline QRect toQRect(layout::Rect r) { return {r.x, r.y, r.w, r.h}; }

// The modifier keys a press carries, reduced to Shift, Ctrl and Alt.
Qt::KeyboardModifiers pressModifiers(Qt::KeyboardModifiers all);

// A picture (the widget takes its size), or without one an invisible zone that still takes the
// mouse. Disabled, it takes no press; presses never fall through to what lies beneath it.
// A click is a press and a release inside with the left or right button.
class Picture : public QWidget {
    Q_OBJECT
public:
    Picture(QWidget* parent, layout::Rect place, const QPixmap& picture = {});
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    // Stepped aside, the picture is not drawn and takes no pointer, which falls on what lies beneath;
    // the widget stays shown (see BallButton).
    void setAside(bool aside);
    bool aside() const { return aside_; }

signals:
    void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void pointerMoved();
    void clicked();

protected:
    void paintEvent(class QPaintEvent* e) override;
    void mousePressEvent(class QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QPixmap picture_;
    bool pressedInside_ = false;
    bool aside_ = false;
};

// A label: transparent or filled, one font and colour, raising a click on a left- or
// right-button click.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(QWidget* parent, layout::Rect place, const QFont& font, const QColor& text, Qt::Alignment align,
              QColor background = {});

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool pressedInside_ = false;
};

// A label that stands for a link: reached with Tab, it shows a dotted frame around its text while
// it has the keyboard, and Enter or Space click it.
class LinkLabel : public TextLabel {
    Q_OBJECT
public:
    using TextLabel::TextLabel;

protected:
    void paintEvent(class QPaintEvent* e) override;
    void keyPressEvent(class QKeyEvent* e) override;
    void focusInEvent(class QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// A picture that holds other widgets; raises a press with any button and a click.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(QWidget* parent, layout::Rect place, const QPixmap& picture);

signals:
    void clicked();
    void pressed(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPixmap picture_;
    bool pressedInside_ = false;
};

// The one-line box a player types a name into. Enter raises `entered` with the text and leaves
// the text as it is, for the next prompt. Shown, it keeps every key it is given, Tab included:
// none reaches the window's own keys. Hidden, it takes no keys at all, and hiding it hands the
// keyboard back to its window. It takes only what the score file can hold (core::keepableName):
// a character the file's code page lacks, or a control character, typed or pasted, is left out.
class NameBox : public QLineEdit {
    Q_OBJECT
public:
    NameBox(QWidget* parent, layout::Rect place, const QFont& font, const QColor& text, const QColor& background);

signals:
    void entered(const QString& text);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(class QKeyEvent* e) override;
    void hideEvent(class QHideEvent* e) override;
};

}  // namespace ui
