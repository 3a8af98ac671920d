// The exit page, its link and its button.
#include "shell/endpage.h"

#include "board/art.h"
#include "shell/windowhints.h"
#include "shell/netmodule.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
const QColor kPageBlue{0x32, 0x75, 0xA7};
const QColor kLinkIdle{255, 255, 255};
const QColor kLinkHover{0, 0, 255};
}  // namespace

endpage::endpage(shell::Services& services)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), services_(services)
{
    setWindowTitle(QStringLiteral("..o0O Tessala O0o.."));
    setFixedSize(layout::kEndPageWidth, layout::kEndPageHeight);
    // A tool window would not count as the program's last window; this one is.
    setAttribute(Qt::WA_QuitOnClose, true);
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPageBlue);
    setPalette(pal);
    setAutoFillBackground(true);
    background_ = board::art(QStringLiteral("endpage"));

    Label2 = new shell::Label(this, layout::kEndLabel2, shell::sansFont(9.75), shell::kHighlightText, Qt::AlignHCenter);
    Label2->setWordWrap(true);
    Label2->setText(QStringLiteral(
        "For more Infos about   RIVUZE  Vavovuvezuriz        Reach the following address :   "));

    Label1 = new shell::Label(this, layout::kEndLink, shell::sansFont(13.5, true), kLinkIdle, Qt::AlignHCenter);
    Label1->setText(address());
    Label1->setCursor(QCursor(board::art(QStringLiteral("linkcursor")), layout::kCursorHotX, layout::kCursorHotY));
    Label1->setMouseTracking(true);
    Label1->installEventFilter(this);
    connect(Label1, &shell::Label::clicked, this, [this] { Label1_Click(); });

    Command2 = new QPushButton(QStringLiteral("Quitter"), this);
    Command2->setGeometry(shell::toQRect(layout::kEndQuit));
    // Moves over the button must not reach the page: they leave the link's colour alone.
    Command2->setAttribute(Qt::WA_NoMousePropagation);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // The page answers the keyboard as a dialog with one button does: Enter and Space press
    // "Quitter", and so does Escape (see keyPressEvent).
    Command2->setAutoDefault(true);
    Command2->setFocus();

    Form_Load();
    shell::keepOutOfTaskbar(*this);
}

endpage::~endpage() = default;

void endpage::Form_Load()
{
    const QSize screen = services_.display.screenSize();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void endpage::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The board that asked for the page has gone; without this the keyboard stays with it.
    if (!e->spontaneous()) {
        activateWindow();
        raise();
    }
}

void endpage::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat())
        Command2->click();
    else
        QWidget::keyPressEvent(e);
}

void endpage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

void endpage::setLinkColour(const QColor& c)
{
    QPalette pal = Label1->palette();
    if (pal.color(QPalette::WindowText) == c)
        return;
    pal.setColor(QPalette::WindowText, c);
    Label1->setPalette(pal);
}

void endpage::Label1_MouseMove() { setLinkColour(kLinkHover); }

void endpage::Form_MouseMove() { setLinkColour(kLinkIdle); }

void endpage::mouseMoveEvent(QMouseEvent*) { Form_MouseMove(); }

bool endpage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Label1 && e->type() == QEvent::MouseMove)
        Label1_MouseMove();
    return QWidget::eventFilter(watched, e);
}

void endpage::Label1_Click()
{
    const QString browser = shell::netmodule::getbrowser(services_.launcher);
    if (!browser.isEmpty())
        services_.launcher.launch(browser, {Label1->text()});
    services_.end.end();
}

void endpage::Command2_Click()
{
    close();
    services_.end.end();
}
