// The board window: controls in their places and stacking order, and the load step.
#include "board/main1.h"

#include "board/about.h"
#include "board/art.h"
#include "board/attract.h"
#include "board/credits.h"
#include "board/menu.h"
#include "game/game.h"
#include "game/reveal.h"
#include "shell/resize.h"
#include "scores/panelmenu.h"
#include "scores/scoretable.h"

#include <QMouseEvent>
#include <QPainter>

using shell::Image;
using shell::Label;

namespace {
// Fills the board when its art is null, and is passed as the last argument to both score labels
// and the name box.
const QColor kScreen{0x25, 0x07, 0x28};
}

main1::main1(shell::Services& services, shell::displaymodule& display)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), services_(services), display_(display)
{
    setWindowTitle(QStringLiteral(" Tessala v1.0"));
    setWindowIcon(QIcon(board::art(QStringLiteral("icon"))));
    setFixedSize(layout::kBoardWidth, layout::kBoardHeight);
    move(0, 0);
    setMouseTracking(true);
    // paintEvent fills every rectangle it is asked for, from the art or with kScreen, so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    board_ = board::art(QStringLiteral("board"));

    // Stacking order, bottom first: hover zones, picture holders, the mode button, lit images,
    // labels and the name box, the reflections and balls, and the about panel above everything.
    play = new Image(this, layout::kPlay);
    hiscore = new Image(this, layout::kHiscore);
    quit = new Image(this, layout::kQuit);
    aboutnorm = new Image(this, layout::kAboutNorm);
    minnorm = new Image(this, layout::kMinNorm);
    Image2 = new Image(this, layout::kImage2);

    // These pictures are kept only to be copied: Form_Load puts onenorm's and onelit's pictures
    // into the mode button's norm and lit.
    onenorm = new Image(this, layout::kOneNorm, board::art(QStringLiteral("onenorm")));
    onelit = new Image(this, layout::kOneLit, board::art(QStringLiteral("onelit")));
    twonorm = new Image(this, layout::kTwoNorm, board::art(QStringLiteral("twonorm")));
    twolit = new Image(this, layout::kTwoLit, board::art(QStringLiteral("twolit")));
    for (Image* holder : {onenorm, onelit, twonorm, twolit})
        holder->hide();

    // norm and lit share one place; lit, created after norm, covers it when Menu shows it on
    // hover.
    norm = new Image(this, layout::kModeButton);
    lit = new Image(this, layout::kModeButton);
    playlit = new Image(this, layout::kPlayLit, board::art(QStringLiteral("playlit")));
    hiscorelit = new Image(this, layout::kHiscoreLit, board::art(QStringLiteral("hiscorelit")));
    quitlit = new Image(this, layout::kQuitLit, board::art(QStringLiteral("quitlit")));
    aboutlit = new Image(this, layout::kAboutLit, board::art(QStringLiteral("aboutlit")));
    minlit = new Image(this, layout::kMinLit, board::art(QStringLiteral("minlit")));
    // These lit images start hidden; Menu's hover handlers show them, and a move over the bare
    // board hides them again.
    for (Image* litImage : {lit, playlit, hiscorelit, quitlit, aboutlit})
        litImage->hide();

    const QFont comic9 = shell::comicFont(9);
    ENVstatuslabel = new Label(this, layout::kStatusLabel, comic9, shell::kHighlightText, Qt::AlignLeft);
    scorelabel[0] = new Label(this, layout::kScoreLabel1, comic9, shell::kWindowBackground, Qt::AlignHCenter, kScreen);
    scorelabel[1] = new Label(this, layout::kScoreLabel2, comic9, shell::kWindowBackground, Qt::AlignHCenter, kScreen);
    scorelabel[0]->setText(QStringLiteral("0"));
    scorelabel[1]->setText(QStringLiteral("0"));
    winn = new Label(this, layout::kWinn, comic9, shell::kWindowBackground, Qt::AlignLeft);
    cheat = new Label(this, layout::kCheat, shell::sansFont(8.25), shell::kHighlightText, Qt::AlignLeft);
    cheat->hide();
    // The name entry box starts with its prompt text and stays hidden until something shows it.
    scoreget = new shell::TextBox(this, layout::kScoreGet, comic9, shell::kWindowBackground, kScreen);
    scoreget->setText(QStringLiteral("Your name ...."));
    scoreget->hide();

    const std::array<const char*, 4> refletNames{"reflet1", "reflet2", "reflet3", "reflet4"};
    for (int i = 0; i < 4; ++i)
        reflets[i] = new Image(this, layout::kReflection[i], board::art(QString::fromLatin1(refletNames[i])));
    // The named pointers alias the array entries, so both refer to the same controls.
    refletr = reflets[0];
    refletv = reflets[1];
    refletb = reflets[2];
    refletj = reflets[3];
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        // Each ball takes two images, ballN and ballNmask, with N from 1 to 4.
        balls[i] = new game::BallControl(this, layout::kBall[i], board::artImage(QStringLiteral("ball") + n),
                                         board::artImage(QStringLiteral("ball") + n + QStringLiteral("mask")));
    }
    bouler = balls[0];
    boulev = balls[1];
    bouleb = balls[2];
    boulej = balls[3];

    // Built last so that it sits above every other control; its two labels are its children, so
    // hiding the panel hides them too.
    envabout = new shell::PictureBox(this, layout::kEnvAbout, board::art(QStringLiteral("about")));
    aboutLabel1 = new Label(envabout, layout::kAboutLabel1, shell::comicFont(9.75, true), shell::kHighlightText, Qt::AlignLeft);
    aboutLabel1->setText(QStringLiteral("Tessala v1.0"));
    aboutLabel2 = new Label(envabout, layout::kAboutLabel2, shell::comicFont(8.25), shell::kHighlightText, Qt::AlignLeft);
    aboutLabel2->setWordWrap(true);
    envabout->hide();

    shell::Clock& clock = services_.clock;
    // Only anim is enabled, by Form_Load below; the other timers are left as makeTimer gives them.
    anim = clock.makeTimer(400);
    Timer1 = clock.makeTimer(1000);
    offbut = clock.makeTimer(500);
    launch = clock.makeTimer(100);
    flicker = clock.makeTimer(1000);

    // The subsystems come after the controls and timers because their constructors connect to
    // them: Attract installs anim's tick handler and About hooks the about controls.
    game_ = std::make_unique<game::Game>(*this);
    menu_ = std::make_unique<board::Menu>(*this);
    attract_ = std::make_unique<board::Attract>(*this);
    about_ = std::make_unique<board::About>(*this);
    reveal_ = std::make_unique<game::Reveal>(*this);
    panelMenu_ = std::make_unique<scores::PanelMenu>(*this);
    new shell::Resize(*this, display_);  // a child of the board

    // Runs last because it writes into game_ and attract_ and uses the timers and picture holders
    // made above.
    Form_Load();
}

main1::~main1() = default;

scores::scoretable& main1::scoretable()
{
    // Later calls return the same panel; until the first call, loadedScoretable() gives null.
    if (!scoretable_) {
        // Held before its load runs, so that whatever the load's message box lets through
        // finds this panel instead of making a second one.
        scoretable_ = std::make_unique<scores::scoretable>(
            services_, std::make_unique<scores::ScoreStore>(services_.folder, services_.dataHome), *this);
        scoretable_->Form_Load();
    }
    return *scoretable_;
}

void main1::setBallAtRest(int index, bool atRest)
{
    // The ball and its reflection share an index from 0 to 3, and the index is not checked.
    balls[index]->setVisible(atRest);
    reflets[index]->setVisible(atRest);
}

void main1::releaseMenuAfterPanel(bool aboutItem)
{
    // During a game, neither the about item nor the attract timer is touched.
    if (game_->underWay())
        return;
    if (aboutItem)
        aboutlit->setEnabled(true);
    anim->setEnabled(true);
}

void main1::Form_Load()
{
    display_.saveres();
    display_.enummodes();
    display_.setres();

    // Resets the game to nbplayers 1, curplayer 1, curball 0, seqlen 0, both scores 0 and nbnames
    // 0.
    game::Game& g = *game_;
    g.nbplayers = 1;
    g.curplayer = 1;
    g.curball = 0;
    g.seqlen = 0;
    g.playscore = {0, 0};
    // With both at 0, the first attract tick leaves ball 0 bright and moves on to ball 1.
    attract_->animto = 0;
    attract_->animfrom = 0;
    g.nbnames = 0;

    anim->setEnabled(true);

    norm->setPicture(onenorm->picture());
    lit->setPicture(onelit->picture());

    for (game::BallControl* ball : {bouleb, bouler, boulej, boulev})
        ball->setEnabled(false);

    creditstext = board::buildCredits();
    aboutLabel2->setText(creditstext);
}

void main1::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect r = e->rect();
    // Copies the same rectangle of the art as the one being repainted, so a partial update redraws
    // only what changed.
    if (board_.isNull())
        p.fillRect(r, kScreen);
    else
        p.drawPixmap(r, board_, r);
}

void main1::showEvent(QShowEvent*)
{
    // Only the first show emits; later shows do not, but every window state change does, through
    // changeEvent.
    if (!shownOnce_) {
        shownOnce_ = true;
        emit Form_Resize();
    }
}

void main1::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        emit Form_Resize();
}

// Presses and moves that reach the board widget itself are passed on to Menu.
void main1::mousePressEvent(QMouseEvent* e) { menu_->Form_MouseDown(shell::mouseArgs(e)); }

void main1::mouseMoveEvent(QMouseEvent* e) { menu_->Form_MouseMove(shell::mouseArgs(e)); }
