// What a screen reader finds on the windows, through the toolkit's accessibility bridge: the
// controls the windows paint themselves, made buttons and links with names and a press.
#pragma once

#include <QObject>
#include <QStringList>

#include <array>

class QWidget;

namespace ui {

// The properties that give a widget its part for a screen reader (set to true):
//  - the status bar of its window, named by its text;
//  - left out: a screen reader never finds it (a figure another object already reads);
//  - a notice: a notification of the status bar that holds it (see Announcer).
inline constexpr char kStatusBarProperty[] = "a11yStatusBar";
inline constexpr char kLeftOutProperty[] = "a11yLeftOut";
inline constexpr char kNoticeProperty[] = "a11yNotice";

// Installs the interfaces below for every window of the program; the first call does it, later
// calls do nothing. The toolkit asks for them only while an assistive technology listens.
//  - A ball (BallButton) is a button named by the widget's accessible name; its press action
//    presses the ball, under the same rule as the mouse: only a ball that takes presses.
//  - A menu item (a widget marked with markMenuItem) is a button whose name, state and press come
//    from its board.
//  - The mute button is a checkable button, checked while muted, named by its state; its press
//    (or toggle) action mutes or gives the sound back.
//  - A link (LinkLabel) is a link whose press clicks it.
//  - The board is a frame named by its title; the high-score panel and the exit page are dialogs,
//    which a screen reader reads whole when they open.
//  - The widgets marked with the properties above.
void installAccessibility();

// What the game says to a screen reader of itself: a line said once, whatever has the keyboard.
//
// A screen reader presents a label's new text only when the label has the focus, and the board
// keeps the keyboard; but it speaks a notification when one appears. So each line is shown as a
// notification of the status bar it belongs to: a small widget inside that bar, drawn nothing and
// taking no input, named by the line and then shown (the toolkit sends the name's change and the
// showing). Being inside a status bar, it is said without the word "notification".
//
// Lines announced in one turn of the event loop are said together, in their order, once that turn
// is over: a game's step that changes several things is one utterance, not one cut off by the
// next. The notices take turns, so that a reader that reads a notice's name a moment late still
// finds its own line there.
class Announcer : public QObject {
public:
    // statusBar: the status line the notices live in, marked with kStatusBarProperty.
    explicit Announcer(QWidget* statusBar);

    void announce(const QString& line);
    // The lines said so far, the last one last (for tests and tools), and the widget of the last.
    const QStringList& said() const { return said_; }
    QWidget* lastNotice() const { return last_; }

private:
    void sayPending();

    std::array<QWidget*, 4> notices_{};
    int next_ = 0;
    QWidget* last_ = nullptr;
    QStringList pending_;
    QStringList said_;
};

}  // namespace ui
