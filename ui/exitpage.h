// The exit page: a short text, the maker's web address as a link, and a button that ends the program.
#pragma once

#include "ui/art.h"

#include <QPixmap>
#include <QWidget>

class QPushButton;

namespace ui {

class LinkLabel;
class TextLabel;

// 382 x 262, borderless, out of the taskbar. The link turns blue under the pointer and white
// again when the pointer moves over the page's background; moves over the text or the button
// leave it as it is. Closing the page, the program's last window, ends the program. Shown (the
// presentation gives it the keyboard), it has "Quitter" focused; Tab and Shift+Tab move between the button and the
// link, each marked while it has the keyboard; Enter and Space press the one that has it, and
// Escape presses "Quitter".
class ExitPage : public QWidget {
    Q_OBJECT
public:
    explicit ExitPage(const Art& pictures = {});
    ~ExitPage() override;

    // Places the page in the middle of a screen of that size.
    void centreOn(QSize screen);
    QString address() const;
    QColor linkColour() const;

signals:
    void linkClicked(const QString& address);
    void quitClicked();

protected:
    void keyPressEvent(class QKeyEvent* e) override;
    void paintEvent(class QPaintEvent* e) override;
    void mouseMoveEvent(class QMouseEvent* e) override;
    bool eventFilter(QObject* watched, class QEvent* e) override;
    // Tab and Shift+Tab pass the keyboard between the button and the link, round and round, on a
    // window of its own as on the stage (where the toolkit's chain would not come round).
    bool focusNextPrevChild(bool next) override;

private:
    void setLinkColour(const QColor& c);

    TextLabel* text_;
    LinkLabel* link_;
    QPushButton* quit_;
    QPixmap background_;
};

}  // namespace ui
