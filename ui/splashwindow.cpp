// The start-up window and its logo.
#include "ui/splashwindow.h"

#include "ui/art.h"
#include "ui/widgets.h"
#include "ui/windowhints.h"

namespace ui {

namespace {
// The button-face grey of the desktop the splash was designed on, fixed so that the empty box
// looks the same everywhere.
const QColor kButtonFace{0xC0, 0xC0, 0xC0};
}  // namespace

SplashWindow::SplashWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setGeometry(toQRect(layout::kSplash));
    setFixedSize(layout::kSplash.w, layout::kSplash.h);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kButtonFace);
    setPalette(pal);
    setAutoFillBackground(true);

    logo_ = new PictureBox(this, {0, 0, layout::kSplash.w, layout::kSplash.h}, art(QStringLiteral("splash")));
    logo_->hide();
    keepOutOfTaskbar(*this);
    clearTitle(*this);
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::showLogo() { logo_->show(); }

bool SplashWindow::logoShown() const { return !logo_->isHidden(); }

}  // namespace ui
