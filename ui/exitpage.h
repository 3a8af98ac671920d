// The exit page: a short text, the maker's web address as a link, and a button that ends the program.
#pragma once

#include <QPixmap>
#include <QWidget>

class QPushButton;

namespace ui {

class TextLabel;

// 382 x 262, borderless, out of the taskbar. The link turns blue under the pointer and white
// again when the pointer moves over the page's background; moves over the text or the button
// leave it as it is. Closing the page, the program's last window, ends the program. Shown, it
// takes the keyboard: Enter, Space and Escape press "Quitter".
class ExitPage : public QWidget {
    Q_OBJECT
public:
    ExitPage();
    ~ExitPage() override;

    // Places the page in the middle of a screen of that size.
    void centreOn(QSize screen);
    QString address() const;
    QColor linkColour() const;

signals:
    void linkClicked(const QString& address);
    void quitClicked();

protected:
    void showEvent(class QShowEvent* e) override;
    void keyPressEvent(class QKeyEvent* e) override;
    void paintEvent(class QPaintEvent* e) override;
    void mouseMoveEvent(class QMouseEvent* e) override;
    bool eventFilter(QObject* watched, class QEvent* e) override;

private:
    void setLinkColour(const QColor& c);

    TextLabel* text_;
    TextLabel* link_;
    QPushButton* quit_;
    QPixmap background_;
};

}  // namespace ui
