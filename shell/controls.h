// The controls the windows are built from: images, labels, picture boxes and the text box.
#pragma once

#include "board/layout.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

namespace shell {

// Mouse buttons and modifier keys as the handlers see them.
enum MouseButton : int { kLeft = 1, kRight = 2, kMiddle = 4 };
enum ShiftMask : int { kShift = 1, kCtrl = 2, kAlt = 4 };

struct MouseArgs {
    int button = 0;  // one of MouseButton; 0 for a move without a button
    int shift = 0;   // ShiftMask bits
    QPoint pos;
};

MouseArgs mouseArgs(const class QMouseEvent* e);

// Fixed colours standing for the system roles the board was designed with, so every desktop
// shows the same board.
inline const QColor kHighlightText{255, 255, 255};
inline const QColor kWindowBackground{255, 255, 255};
inline const QColor kCaptionText{255, 255, 255};

// Fonts: the comic face for the game's texts, the sans face for the rest. Sizes in points as
// designed at 96 dpi; they become pixel sizes so that the layout holds on any screen.
QFont comicFont(double points, bool bold = false);
QFont sansFont(double points, bool bold = false);

inline QRect toQRect(layout::Rect r) { return {r.x, r.y, r.w, r.h}; }

// An image: a picture (the image takes its size), or without a picture an invisible zone that
// still takes the mouse. Disabled, it takes no press; presses never fall through to what lies
// beneath a shown image.
class Image : public QWidget {
    Q_OBJECT
public:
    Image(QWidget* parent, layout::Rect place, const QPixmap& picture = {});
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

signals:
    void mouseDown(shell::MouseArgs args);
    void mouseMove(shell::MouseArgs args);
    void clicked();

protected:
    void paintEvent(class QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QPixmap picture_;
    bool pressedInside_ = false;
};

// A label: caption, colours, transparent or filled, alignment, font; raises a click on a
// left- or right-button click.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, layout::Rect place, const QFont& font, const QColor& text, Qt::Alignment align,
          QColor background = {});

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool pressedInside_ = false;
};

// A picture box: shows its picture, holds controls, raises a click.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(QWidget* parent, layout::Rect place, const QPixmap& picture);

signals:
    void clicked();
    void mouseDown(shell::MouseArgs args);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPixmap picture_;
    bool pressedInside_ = false;
};

// A single-line text box that reports every key going down, before the box edits its text.
// Hidden, it takes no keys, and the keyboard goes back to its window.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    TextBox(QWidget* parent, layout::Rect place, const QFont& font, const QColor& text, const QColor& background);

signals:
    void keyDown(int keyCode);  // 13 for Enter

protected:
    void keyPressEvent(class QKeyEvent* e) override;
    void hideEvent(class QHideEvent* e) override;
};

inline constexpr int kEnterKey = 13;

}  // namespace shell
