// The exit page, its link and its button.
#include "ui/exitpage.h"

#include "core/texts.h"
#include "ui/accessibility.h"
#include "ui/art.h"
#include "ui/widgets.h"
#include "ui/windowhints.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace ui {

namespace {
// Fills the page wherever the background picture, drawn from the top-left corner in paintEvent,
// leaves it uncovered.
const QColor kPageBlue{0x32, 0x75, 0xA7};
// The link's colour away from the pointer, and again whenever a move reaches the page itself.
const QColor kLinkIdle{255, 255, 255};
// The link's colour once a move over the link reaches eventFilter.
const QColor kLinkHover{0, 0, 255};
}  // namespace

ExitPage::ExitPage(const Art& pictures) : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setWindowTitle(core::texts::kExitPageTitle);
    setFixedSize(layout::kExitPageWidth, layout::kExitPageHeight);
    // A tool window would not count as the program's last window; this one is.
    setAttribute(Qt::WA_QuitOnClose, true);
    // Without tracking, mouseMoveEvent would come only while a button is held, and the link would
    // stay blue after the pointer left it.
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPageBlue);
    setPalette(pal);
    setAutoFillBackground(true);
    background_ = pictures.pixmap(QStringLiteral("exitpage"));

    text_ = new TextLabel(this, layout::kExitPageText, sansFont(9.75), kTextColour, Qt::AlignHCenter);
    text_->setWordWrap(true);
    text_->setText(core::texts::kExitPageText);

    link_ = new LinkLabel(this, layout::kExitPageLink, sansFont(13.5, true), kLinkIdle, Qt::AlignHCenter);
    link_->setFocusPolicy(Qt::TabFocus);
    link_->setObjectName(QStringLiteral("link"));
    link_->setText(core::texts::kMakerAddress);
    link_->setCursor(QCursor(pictures.pixmap(QStringLiteral("linkcursor")), layout::kCursorHotX, layout::kCursorHotY));
    // The page watches the link's moves through eventFilter, so the link need not handle them
    // itself.
    link_->setMouseTracking(true);
    link_->installEventFilter(this);
    // Sends the address as the link reads at the moment of the click.
    connect(link_, &TextLabel::clicked, this, [this] { emit linkClicked(link_->text()); });

    quit_ = new QPushButton(core::texts::kQuitButton, this);
    quit_->setObjectName(QStringLiteral("quit"));
    quit_->setGeometry(toQRect(layout::kExitPageButton));
    // Moves over the button must not reach the page: they leave the link's colour alone.
    quit_->setAttribute(Qt::WA_NoMousePropagation);
    connect(quit_, &QPushButton::clicked, this, &ExitPage::quitClicked);
    // The page answers the keyboard as a dialog with one button does: Enter and Space press
    // "Quitter", and so does Escape (see keyPressEvent).
    quit_->setAutoDefault(true);
    // The toolkit's chain starts at the button, but focusNextPrevChild decides every Tab and
    // Shift+Tab.
    setTabOrder(quit_, link_);
    quit_->setFocus();

    keepOutOfTaskbar(*this);
    installAccessibility();
}

ExitPage::~ExitPage() = default;

// Integer halves of the spare room: on 1920 x 1080, (1920 - 382) / 2 = 769 and (1080 - 262) / 2 =
// 409. On a screen smaller than the page, the position goes negative.
void ExitPage::centreOn(QSize screen) { move((screen.width() - width()) / 2, (screen.height() - height()) / 2); }

QString ExitPage::address() const { return link_->text(); }

QColor ExitPage::linkColour() const { return link_->palette().color(QPalette::WindowText); }

void ExitPage::keyPressEvent(QKeyEvent* e)
{
    // A held Escape clicks "Quitter" once; the repeats that follow are left out.
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat())
        quit_->click();
    else
        QWidget::keyPressEvent(e);
}

bool ExitPage::focusNextPrevChild(bool next)
{
    // With two stops, next and previous lead to the same widget. Focus on the button, or on
    // nothing, goes to the link. Returning true keeps the toolkit's own chain out of it.
    QWidget* other = focusWidget() == link_ ? static_cast<QWidget*>(quit_) : link_;
    other->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ExitPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

void ExitPage::setLinkColour(const QColor& c)
{
    QPalette pal = link_->palette();
    // Every mouse move calls this, so an unchanged colour skips setPalette and the repaint it
    // would cause.
    if (pal.color(QPalette::WindowText) == c)
        return;
    pal.setColor(QPalette::WindowText, c);
    link_->setPalette(pal);
}

void ExitPage::mouseMoveEvent(QMouseEvent*) { setLinkColour(kLinkIdle); }

bool ExitPage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == link_ && e->type() == QEvent::MouseMove)
        setLinkColour(kLinkHover);
    // The link still gets its move after the colour changes.
    return QWidget::eventFilter(watched, e);
}

}  // namespace ui
