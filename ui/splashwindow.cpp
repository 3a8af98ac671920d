// The start-up window and its logo.
#include "ui/splashwindow.h"

#include "ui/art.h"
#include "ui/layout.h"
#include "ui/widgets.h"
#include "ui/windowhints.h"

namespace ui {

SplashWindow::SplashWindow(const Art& pictures)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), pictures_(pictures)
{
    // An empty title, which clearTitle below also clears at the window-system level.
    setWindowTitle(QString());
    setGeometry(toQRect(layout::kSplash));
    setFixedSize(layout::kSplash.w, layout::kSplash.h);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(layout::kWindowFace));
    setPalette(pal);
    // Shows the grey before the logo exists and around the logo while it is hidden.
    setAutoFillBackground(true);

    keepOutOfTaskbar(*this);
    clearTitle(*this);
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::prepareLogo()
{
    // Calling again after the logo exists does nothing, so showLogo can always call this first.
    if (logo_)
        return;
    logo_ = new PictureBox(this, {0, 0, layout::kSplash.w, layout::kSplash.h},
                           pictures_.pixmap(QStringLiteral("splash")));
    // Hidden until showLogo, so preparing the logo changes nothing on the screen.
    logo_->hide();
}

void SplashWindow::showLogo()
{
    prepareLogo();  // when the logo is due before it was prepared
    logo_->show();
}

// False before prepareLogo, when no logo exists yet.
bool SplashWindow::logoShown() const { return logo_ && !logo_->isHidden(); }

}  // namespace ui
