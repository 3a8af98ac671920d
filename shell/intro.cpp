// The start-up window and its two timers.
#include "shell/intro.h"

#include "board/art.h"
#include "shell/windowhints.h"

namespace {
// The button-face grey of the desktop the splash was designed on, fixed so that the empty box
// looks the same everywhere.
const QColor kButtonFace{0xC0, 0xC0, 0xC0};
}  // namespace

intro::intro(shell::Services& services, shell::InstanceLock& lock, std::function<void()> showBoard)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      services_(services),
      lock_(lock),
      showBoard_(std::move(showBoard))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setGeometry(shell::toQRect(layout::kIntro));
    setFixedSize(layout::kIntro.w, layout::kIntro.h);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kButtonFace);
    setPalette(pal);
    setAutoFillBackground(true);

    source = new shell::PictureBox(this, {0, 0, layout::kIntro.w, layout::kIntro.h}, board::art(QStringLiteral("splash")));
    source->hide();

    Timer1 = services_.clock.makeTimer(300);
    Timer2 = services_.clock.makeTimer(3000);
    Timer1->onTick([this] { Timer1_Timer(); });
    Timer2->onTick([this] { Timer2_Timer(); });
    Timer1->setEnabled(true);
    Timer2->setEnabled(true);

    Form_Load();
    if (loaded_) {
        shell::keepOutOfTaskbar(*this);
        shell::clearTitle(*this);
    }
}

intro::~intro() = default;

void intro::Form_Load()
{
    if (lock_.previousInstance()) {
        // A refused copy runs nothing however long its box stays up: ticks that fall due while
        // the box is up would otherwise run when it is answered, and show the board.
        Timer1->setEnabled(false);
        Timer2->setEnabled(false);
        services_.messages.warn(QStringLiteral("Tessala is already running un your computer ....."),
                                QStringLiteral("Check out !"));
        services_.end.end();
        return;
    }
    services_.sound.play(services_.dataFile(QStringLiteral("ZedaviRodiz1.dat")), true);
    Timer1->setEnabled(true);
    loaded_ = true;
}

void intro::Timer1_Timer()
{
    source->show();
    Timer2->setEnabled(true);
    Timer1->setEnabled(false);
}

void intro::Timer2_Timer()
{
    Timer2->setEnabled(false);
    showBoard_();
    close();
}
