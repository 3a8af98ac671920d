// The start-up window and its logo.
#include "ui/splashwindow.h"

#include "ui/art.h"
#include "ui/layout.h"
#include "ui/widgets.h"
#include "ui/windowhints.h"

#include <QEvent>

namespace ui {

SplashWindow::SplashWindow(const Art& pictures)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), pictures_(pictures)
{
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
        // After the first paint has reached the screen.
        QMetaObject::invokeMethod(this, &SplashWindow::buildLogo, Qt::QueuedConnection);
    }
    return handled;
}

void SplashWindow::buildLogo()
{
    if (logo_)
        return;
    logo_ = new PictureBox(this, {0, 0, layout::kSplash.w, layout::kSplash.h},
                           pictures_.pixmap(QStringLiteral("splash")));
    logo_->hide();
}

void SplashWindow::showLogo()
{
    buildLogo();  // when the logo is due before the box was ever painted
    logo_->show();
}

bool SplashWindow::logoShown() const { return logo_ && !logo_->isHidden(); }

}  // namespace ui
