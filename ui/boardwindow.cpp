// The board window: its widgets in their places and stacking order, the menu's highlights, and
// the presses it reports.
#include "ui/boardwindow.h"

#include "core/texts.h"
#include "ui/aboutpanel.h"
#include "ui/accessibility.h"
#include "ui/art.h"
#include "ui/ballbutton.h"
#include "ui/boardkeys.h"
#include "ui/widgets.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {

const QColor kScreen{0x25, 0x07, 0x28};

// The key that lit an item, the same at its release whatever the modifiers do meanwhile: Shift+Tab
// comes as Backtab, and its release as Tab when Shift is let go first.
int lightKey(const QKeyEvent& e) { return e.key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : e.key(); }

QString ballArt(core::Ball b, const char* suffix = "")
{
    return QStringLiteral("ball%1%2").arg(core::numberOf(b)).arg(QLatin1String(suffix));
}

}  // namespace

BoardWindow::BoardWindow(const Art& pictures) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(core::texts::kBoardTitle);
    setWindowIcon(QIcon(pictures.pixmap(QStringLiteral("icon"))));
    setFixedSize(layout::kBoardWidth, layout::kBoardHeight);
    move(0, 0);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(layout::kWindowFace));
    setPalette(pal);
    board_ = pictures.pixmap(QStringLiteral("board"));

    onePlayer_ = pictures.pixmap(QStringLiteral("oneplayer"));
    onePlayerLit_ = pictures.pixmap(QStringLiteral("oneplayer-lit"));
    twoPlayers_ = pictures.pixmap(QStringLiteral("twoplayers"));
    twoPlayersLit_ = pictures.pixmap(QStringLiteral("twoplayers-lit"));

    // Stacking order, bottom first: the zones that light the menu, the mode button, the lit
    // items, the texts and the name box, the reflections and balls, and the about panel above
    // everything.
    startZone_ = new Picture(this, layout::kStartZone);
    highScoresZone_ = new Picture(this, layout::kHighScoresZone);
    exitZone_ = new Picture(this, layout::kExitZone);
    aboutZone_ = new Picture(this, layout::kAboutZone);
    minimiseZone_ = new Picture(this, layout::kMinimiseZone);
    revealSpot_ = new Picture(this, layout::kRevealHotSpot);

    modeButton_ = new Picture(this, layout::kModeButton, onePlayer_);
    modeLit_ = new Picture(this, layout::kModeButton, onePlayerLit_);
    startLit_ = new Picture(this, layout::kStartLit, pictures.pixmap(QStringLiteral("start-lit")));
    highScoresLit_ = new Picture(this, layout::kHighScoresLit, pictures.pixmap(QStringLiteral("highscores-lit")));
    exitLit_ = new Picture(this, layout::kExitLit, pictures.pixmap(QStringLiteral("exit-lit")));
    aboutLit_ = new Picture(this, layout::kAboutLit, pictures.pixmap(QStringLiteral("about-lit")));
    minimiseLit_ = new Picture(this, layout::kMinimiseLit, pictures.pixmap(QStringLiteral("minimise-lit")));
    // The minimise button is the one item lit from the start, until the pointer first crosses
    // the bare board.
    for (Picture* lit : {modeLit_, startLit_, highScoresLit_, exitLit_, aboutLit_})
        lit->hide();

    const QFont comic9 = comicFont(9);
    statusLine_ = new TextLabel(this, layout::kStatusLine, comic9, kTextColour, Qt::AlignLeft);
    scoreTexts_[0] = new TextLabel(this, layout::kScoreText1, comic9, kTextColour, Qt::AlignHCenter, kScreen);
    scoreTexts_[1] = new TextLabel(this, layout::kScoreText2, comic9, kTextColour, Qt::AlignHCenter, kScreen);
    for (TextLabel* score : scoreTexts_)
        score->setText(QStringLiteral("0"));
    resultLine_ = new TextLabel(this, layout::kResultLine, comic9, kTextColour, Qt::AlignLeft);
    revealLine_ = new TextLabel(this, layout::kRevealLine, sansFont(8.25), kTextColour, Qt::AlignLeft);
    revealLine_->hide();
    nameBox_ = new NameBox(this, layout::kNameBox, comic9, kTextColour, kScreen);
    nameBox_->setText(core::texts::kNamePrompt);
    nameBox_->hide();
    nameBox_->installEventFilter(this);
    soundOn_ = pictures.pixmap(QStringLiteral("sound"));
    soundOff_ = pictures.pixmap(QStringLiteral("muted"));
    muteButton_ = new Picture(this, layout::kMutedMark, soundOn_);
    muteButton_->setObjectName(QStringLiteral("muteButton"));

    for (core::Ball b : core::kBalls) {
        const int i = core::indexOf(b);
        reflections_[i]
            = new Picture(this, layout::kReflection[i], pictures.pixmap(QStringLiteral("reflection%1").arg(i + 1)));
    }
    for (core::Ball b : core::kBalls) {
        const int i = core::indexOf(b);
        balls_[i] = new BallButton(this, layout::kBall[i], pictures.image(ballArt(b)),
                                   pictures.image(ballArt(b, "mask")), pictures);
        connect(balls_[i], &BallButton::pressed, this, [this, b] { emit ballPressed(b); });
    }

    aboutPanel_ = new AboutPanel(this, pictures);

    // The menu lights under the pointer. START, HI-SCORE and EXIT light one at a time.
    connect(startZone_, &Picture::pointerMoved, this, [this] { lightOnly(startLit_); });
    connect(highScoresZone_, &Picture::pointerMoved, this, [this] { lightOnly(highScoresLit_); });
    connect(exitZone_, &Picture::pointerMoved, this, [this] { lightOnly(exitLit_); });
    for (auto [zone, lit] :
         {std::pair{modeButton_, modeLit_}, std::pair{aboutZone_, aboutLit_}, std::pair{minimiseZone_, minimiseLit_}}) {
        connect(zone, &Picture::pointerMoved, this, [this, lit = lit] {
            forgetKeyLight(lit);
            lit->show();
        });
    }
    // The pointer over an item a key lit keeps it lit once the key is let go.
    for (Picture* lit : {startLit_, highScoresLit_, exitLit_, modeLit_, aboutLit_, minimiseLit_})
        connect(lit, &Picture::pointerMoved, this, [this, lit] { forgetKeyLight(lit); });

    auto onLeftPress = [this](Picture* lit, void (BoardWindow::*signal)()) {
        connect(lit, &Picture::pressed, this, [this, signal](Qt::MouseButton button) {
            if (button == Qt::LeftButton)
                emit(this->*signal)();
        });
    };
    onLeftPress(startLit_, &BoardWindow::startPressed);
    onLeftPress(modeLit_, &BoardWindow::modePressed);
    onLeftPress(highScoresLit_, &BoardWindow::highScoresPressed);
    onLeftPress(exitLit_, &BoardWindow::exitPressed);
    connect(aboutLit_, &Picture::clicked, this, &BoardWindow::aboutPressed);
    connect(minimiseLit_, &Picture::clicked, this, &BoardWindow::minimisePressed);
    connect(aboutPanel_, &AboutPanel::clicked, this, &BoardWindow::aboutPanelClicked);
    connect(statusLine_, &TextLabel::clicked, this, &BoardWindow::statusLineClicked);
    for (TextLabel* score : scoreTexts_)
        connect(score, &TextLabel::clicked, this, &BoardWindow::scoreBoxClicked);
    connect(revealSpot_, &Picture::pressed, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers modifiers) { emit revealSpotPressed(modifiers); });
    connect(nameBox_, &NameBox::entered, this, &BoardWindow::nameEntered);
    connect(muteButton_, &Picture::clicked, this, &BoardWindow::mutePressed);

    // What a screen reader finds: the balls and menu items as buttons, the texts as labels.
    installAccessibility();
    for (core::Ball b : core::kBalls)
        balls_[core::indexOf(b)]->setAccessibleName(core::texts::kBallNames[core::indexOf(b)]);
    for (auto [zone, item] : {std::pair{startZone_, MenuItem::Start}, std::pair{modeButton_, MenuItem::Mode},
                              std::pair{highScoresZone_, MenuItem::HighScores}, std::pair{exitZone_, MenuItem::Exit},
                              std::pair{aboutZone_, MenuItem::About}, std::pair{minimiseZone_, MenuItem::Minimise}})
        zone->setProperty(kMenuItemProperty, int(item));
    showScore(1, 0);
    showScore(2, 0);
    muteButton_->setProperty(kMuteButtonProperty, true);
    statusLine_->setProperty(kStatusBarProperty, true);
    announcer_ = new Announcer(statusLine_);
    aboutPanel_->setAccessibleName(core::texts::kVersion);

    // Names for tests and accessibility tools.
    startLit_->setObjectName(QStringLiteral("startItem"));
    modeLit_->setObjectName(QStringLiteral("modeItem"));
    highScoresLit_->setObjectName(QStringLiteral("highScoresItem"));
    exitLit_->setObjectName(QStringLiteral("exitItem"));
    aboutLit_->setObjectName(QStringLiteral("aboutItem"));
    minimiseLit_->setObjectName(QStringLiteral("minimiseItem"));
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    nameBox_->setObjectName(QStringLiteral("nameBox"));
}

BoardWindow::~BoardWindow() = default;

void BoardWindow::showBall(core::Ball ball, bool bright, bool enabled)
{
    // A bright ball is the board's own picture: the dim ball and its reflection step aside.
    const int i = core::indexOf(ball);
    balls_[i]->setAside(bright);
    reflections_[i]->setAside(bright);
    balls_[i]->setEnabled(enabled);
}

// Each new status is sent to assistive technologies as a change of the line's name, which a
// screen reader speaks.
void BoardWindow::showStatus(const QString& text)
{
    if (statusLine_->text() == text)
        return;
    statusLine_->setText(text);
    QAccessibleEvent changed(statusLine_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void BoardWindow::showScore(int player, qint16 score)
{
    TextLabel* box = scoreTexts_[player - 1];
    box->setText(QString::number(score));
    box->setAccessibleName(core::texts::kScoreName.arg(player).arg(score));
}

void BoardWindow::showResult(const QString& text, bool shown)
{
    resultLine_->setText(text);
    resultLine_->setVisible(shown);
}

void BoardWindow::showPlayerCount(int players)
{
    players_ = players;
    modeButton_->setPicture(players == 2 ? twoPlayers_ : onePlayer_);
    QAccessibleEvent renamed(modeButton_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    modeLit_->setPicture(players == 2 ? twoPlayersLit_ : onePlayerLit_);
}

void BoardWindow::showMenu(const core::MenuState& menu)
{
    startLit_->setEnabled(menu.start);
    highScoresLit_->setEnabled(menu.highScores);
    aboutLit_->setEnabled(menu.about);
}

void BoardWindow::showNamePrompt(bool shown, const QString& intro)
{
    if (shown) {
        // The box is labelled by the status line's prompt, as a reader should say it.
        const QString prompt = core::texts::spoken(statusLine_->text());
        nameBox_->setAccessibleName(intro.isEmpty() ? prompt : intro + QLatin1Char(' ') + prompt);
        nameBox_->show();
        nameBox_->setFocus(Qt::OtherFocusReason);
    } else {
        nameBox_->hide();
    }
}

void BoardWindow::showAbout(bool shown) { aboutPanel_->setVisible(shown); }

void BoardWindow::showReveal(const QString& text)
{
    revealLine_->setText(text);
    revealLine_->show();
}

void BoardWindow::hideReveal() { revealLine_->hide(); }

// A screen reader hears of the new state as the button's checked state and its new name.
void BoardWindow::showMuted(bool muted)
{
    if (muted == mutedShown_)
        return;
    mutedShown_ = muted;
    muteButton_->setPicture(muted ? soundOff_ : soundOn_);
    QAccessible::State checked;
    checked.checked = true;
    QAccessibleStateChangeEvent toggled(muteButton_, checked);
    QAccessible::updateAccessibility(&toggled);
    QAccessibleEvent renamed(muteButton_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

QString BoardWindow::muteButtonName() const
{
    return mutedShown_ ? core::texts::kMutedName : core::texts::kSoundOnName;
}

void BoardWindow::announce(const QString& line) { announcer_->announce(line); }

bool BoardWindow::aboutShown() const { return !aboutPanel_->isHidden(); }
bool BoardWindow::revealShown() const { return !revealLine_->isHidden(); }
bool BoardWindow::mutedMarkShown() const { return mutedShown_; }
QString BoardWindow::revealText() const { return revealLine_->text(); }
QString BoardWindow::status() const { return statusLine_->text(); }
QString BoardWindow::scoreText(int player) const { return scoreTexts_[player - 1]->text(); }
QString BoardWindow::resultText() const { return resultLine_->text(); }
bool BoardWindow::resultVisible() const { return !resultLine_->isHidden(); }
bool BoardWindow::namePromptShown() const { return !nameBox_->isHidden(); }
QString BoardWindow::nameText() const { return nameBox_->text(); }
bool BoardWindow::ballLooksBright(core::Ball b) const
{
    return balls_[core::indexOf(b)]->aside() && reflections_[core::indexOf(b)]->aside();
}
bool BoardWindow::ballTakesPresses(core::Ball b) const
{
    const BallButton* ball = balls_[core::indexOf(b)];
    return !ball->aside() && ball->isEnabled();
}
bool BoardWindow::menuItemEnabled(MenuItem item) const { return litPicture(item)->isEnabled(); }
bool BoardWindow::menuItemLit(MenuItem item) const { return !litPicture(item)->isHidden(); }
QRect BoardWindow::menuItemPlace(MenuItem item) const { return litPicture(item)->geometry(); }

QRect BoardWindow::menuItemZone(MenuItem item) const
{
    switch (item) {
    case MenuItem::Start: return startZone_->geometry();
    case MenuItem::Mode: return modeButton_->geometry();
    case MenuItem::HighScores: return highScoresZone_->geometry();
    case MenuItem::Exit: return exitZone_->geometry();
    case MenuItem::About: return aboutZone_->geometry();
    case MenuItem::Minimise: return minimiseZone_->geometry();
    }
    return {};
}

QString BoardWindow::menuItemName(MenuItem item) const
{
    namespace texts = core::texts;
    switch (item) {
    case MenuItem::Start: return texts::kStartItem;
    case MenuItem::Mode: return players_ == 2 ? texts::kTwoPlayersItem : texts::kOnePlayerItem;
    case MenuItem::HighScores: return texts::kHighScoresItem;
    case MenuItem::Exit: return texts::kExitItem;
    case MenuItem::About: return texts::kAboutItem;
    case MenuItem::Minimise: return texts::kMinimiseItem;
    }
    return {};
}

Picture* BoardWindow::litPicture(MenuItem item) const
{
    switch (item) {
    case MenuItem::Start: return startLit_;
    case MenuItem::Mode: return modeLit_;
    case MenuItem::HighScores: return highScoresLit_;
    case MenuItem::Exit: return exitLit_;
    case MenuItem::About: return aboutLit_;
    case MenuItem::Minimise: return minimiseLit_;
    }
    return nullptr;
}

void BoardWindow::lightOnly(Picture* lit)
{
    forgetKeyLight(lit);
    for (Picture* item : {startLit_, highScoresLit_, exitLit_})
        item->setVisible(item == lit);
}

void BoardWindow::unlightAll()
{
    for (Picture* lit : {startLit_, highScoresLit_, exitLit_, modeLit_, aboutLit_, minimiseLit_})
        lit->hide();
}

void BoardWindow::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect r = e->rect();
    if (board_.isNull())
        p.fillRect(r, kScreen);
    else
        p.drawPixmap(0, 0, board_);  // the painter is clipped to what needs drawing
}

void BoardWindow::showEvent(QShowEvent*)
{
    if (!shownOnce_) {
        shownOnce_ = true;
        emit presentationChanged();
    }
}

void BoardWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // A screen reader says the window's title as it takes the keyboard; the keys come after it,
    // the first time.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !hinted_) {
        hinted_ = true;
        announce(core::texts::kSaidKeysHint);
    }
    if (e->type() == QEvent::WindowStateChange)
        emit presentationChanged();
}

void BoardWindow::mousePressEvent(QMouseEvent*) { emit boardPressed(); }

// The pointer over the bare board puts every item back to its painted look.
void BoardWindow::mouseMoveEvent(QMouseEvent*) { unlightAll(); }

void BoardWindow::takeKeysFrom(QWidget& window) { window.installEventFilter(this); }

// Tab and Shift+Tab are the mode button's keys: they never move the focus on the board.
bool BoardWindow::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

void BoardWindow::keyPressEvent(QKeyEvent* e)
{
    const bool fresh = held_.press(*e);
    const KeyIntent intent = keyIntent(e->key(), e->modifiers());
    if (!fresh) {
        // A repeat presses nothing; a menu key's item stays lit for as long as it is held, also
        // where the window system let it go for a moment between repeats.
        if (const auto* item = std::get_if<MenuItem>(&intent)) {
            if (Picture* lit = litPicture(*item); lit->isHidden()) {
                lit->show();
                keyLights_.emplace_back(lightKey(*e), lit);
            }
        }
        return;
    }
    if (const auto* ball = std::get_if<core::Ball>(&intent)) {
        // Whether the ball takes the press is the game's to say, as for a click.
        emit ballPressed(*ball);
    } else if (const auto* item = std::get_if<MenuItem>(&intent)) {
        Picture* lit = litPicture(*item);
        if (lit->isHidden()) {
            lit->show();
            keyLights_.emplace_back(lightKey(*e), lit);
        }
        pressItemByKey(*item);
    } else if (std::holds_alternative<ClosePanel>(intent)) {
        emit closePanelPressed();
    } else if (std::holds_alternative<ToggleMute>(intent)) {
        emit mutePressed();
    } else {
        e->ignore();
    }
}

void BoardWindow::keyReleaseEvent(QKeyEvent* e)
{
    if (!held_.release(*e) && e->isAutoRepeat())
        return;
    bool lit = false;
    for (const auto& [key, picture] : keyLights_) {
        if (key == lightKey(*e)) {
            picture->hide();
            lit = true;
        }
    }
    std::erase_if(keyLights_, [e](const std::pair<int, Picture*>& light) { return light.first == lightKey(*e); });
    if (!lit)
        e->ignore();
}

// A key presses an item as a left-button press on its lit picture does: not while the item is
// disabled. The signals may close the board, so nothing follows them.
void BoardWindow::pressItemByKey(MenuItem item)
{
    if (!litPicture(item)->isEnabled())
        return;
    switch (item) {
    case MenuItem::Start: emit startPressed(); break;
    case MenuItem::Mode: emit modePressed(); break;
    case MenuItem::HighScores: emit highScoresPressed(); break;
    case MenuItem::Exit: emit exitPressed(); break;
    case MenuItem::About: emit aboutPressed(); break;
    case MenuItem::Minimise: emit minimisePressed(); break;
    }
}

void BoardWindow::forgetKeyLight(Picture* lit)
{
    std::erase_if(keyLights_, [lit](const std::pair<int, Picture*>& light) { return light.second == lit; });
}

bool BoardWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == nameBox_) {
        // A key whose press the board took (the miss that brings the prompt) is let go in the
        // box: the board must know, or the key would stay held for the board.
        if (e->type() == QEvent::KeyRelease)
            held_.release(*static_cast<QKeyEvent*>(e));
        return false;
    }
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // As if typed on the board: to the name box while it has the board's focus.
        QCoreApplication::sendEvent(focusWidget() ? focusWidget() : this, e);
        return true;
    case QEvent::Hide:
        // A window that goes while it has the keyboard would leave the keys nowhere.
        if (isVisible() && isEnabled() && !isMinimized() && !isActiveWindow())
            activateWindow();
        return false;
    default: return QWidget::eventFilter(watched, e);
    }
}

}  // namespace ui
