// The start-up window and its logo.
#include "ui/splashwindow.h"

#include "ui/art.h"
#include "ui/layout.h"
#include "ui/widgets.h"
#include "ui/windowhints.h"

#include <QEvent>
#include <QTimer>

namespace ui {

SplashWindow::SplashWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setGeometry(toQRect(layout::kSplash));
    setFixedSize(layout::kSplash.w, layout::kSplash.h);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(layout::kWindowFace));
    setPalette(pal);
    setAutoFillBackground(true);

    keepOutOfTaskbar(*this);
    clearTitle(*this);
}

SplashWindow::~SplashWindow() = default;

bool SplashWindow::event(QEvent* e)
{
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        QTimer::singleShot(0, this, &SplashWindow::buildLogo);  // after the first paint reached the screen
    }
    return handled;
}

void SplashWindow::buildLogo()
{
    if (logo_)
        return;
    logo_ = new PictureBox(this, {0, 0, layout::kSplash.w, layout::kSplash.h}, art(QStringLiteral("splash")));
    logo_->hide();
}

void SplashWindow::showLogo()
{
    buildLogo();  // when the logo is due before the box was ever painted
    logo_->show();
}

bool SplashWindow::logoShown() const { return logo_ && !logo_->isHidden(); }

}  // namespace ui
