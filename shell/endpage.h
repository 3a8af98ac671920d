// The exit page: a short text, the maker's web address as a link, and a button that ends the program.
#pragma once

#include "shell/controls.h"
#include "shell/services.h"

#include <QWidget>

class QPushButton;

// 382 x 262, borderless, out of the taskbar, centred on the screen at the size the display has
// when the page loads. Clicking the link opens the address with the desktop's browser and ends
// the program; "Quitter" ends it; closing the page, the program's last window, ends it too.
// Shown, it takes the keyboard: Enter, Space and Escape press "Quitter".
class endpage : public QWidget {
    Q_OBJECT
public:
    explicit endpage(shell::Services& services);
    ~endpage() override;

    static QString address() { return QStringLiteral("https://rvz.example/"); }

    shell::Label* Label2;
    shell::Label* Label1;  // the link
    QPushButton* Command2;

    void Label1_Click();
    void Command2_Click();

protected:
    void showEvent(class QShowEvent* e) override;
    void keyPressEvent(class QKeyEvent* e) override;
    void paintEvent(class QPaintEvent* e) override;
    void mouseMoveEvent(class QMouseEvent* e) override;
    bool eventFilter(QObject* watched, class QEvent* e) override;

private:
    void Form_Load();
    void Label1_MouseMove();
    void Form_MouseMove();
    void setLinkColour(const QColor& c);

    shell::Services& services_;
    QPixmap background_;
};
