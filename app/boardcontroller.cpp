// What each press on the board does, and how the game's changes reach the window.
#include "app/boardcontroller.h"

#include "core/texts.h"
#include "ui/boardwindow.h"
#include "ui/highscorepanel.h"
#include "ui/layout.h"

#include <map>

namespace app {

using core::MenuEvent;
namespace texts = core::texts;

BoardController::BoardController(platform::Services& services, Presentation& presentation,
                                 std::unique_ptr<scores::ScoreStore> store)
    : services_(services),
      presentation_(presentation),
      window_(std::make_unique<ui::BoardWindow>(presentation.art())),
      highScores_(std::move(store), services.messages, presentation.art()),
      settings_(services.configHome)
{
    // Before anything else of the board: a switched display saves the desktop's layout itself.
    presentation_.enterBoard(*window_);

    game_ = std::make_unique<core::MemoryGame>(services_.clock, services_.random, balls_, highScores_);
    attract_ = std::make_unique<core::AttractAnimation>(services_.clock, balls_);
    attract_->setReducedMotion(services_.motion.reduced());
    connect(&services_.motion, &platform::MotionRequest::changed, this,
            [this](bool reduced) { attract_->setReducedMotion(reduced); });

    ui::BoardWindow& w = *window_;
    connect(&balls_, &core::BallRack::changed, &w,
            [this](core::Ball b) { window_->showBall(b, balls_.bright(b), balls_.enabled(b)); });

    core::MemoryGame& g = *game_;
    connect(&g, &core::MemoryGame::statusChanged, this, [this](const QString& text) {
        window_->showStatus(text);
        sayStatus(text);
    });
    connect(&g, &core::MemoryGame::scoreChanged, this, [this](int player, qint16 score) {
        window_->showScore(player, score);
        // A right press scores; the round's score is said when the next round begins.
        if (score > 0)
            roundScore_ = texts::kScoreName.arg(player).arg(score);
        else
            roundScore_.clear();
    });
    connect(&g, &core::MemoryGame::resultChanged, this, [this](const QString& text, bool shown) {
        window_->showResult(text, shown);
        result_ = text;
    });
    connect(&g, &core::MemoryGame::playerCountChanged, &w, &ui::BoardWindow::showPlayerCount);
    connect(&g, &core::MemoryGame::namePromptChanged, this, [this](bool shown) {
        // The box says the prompt as it takes the keyboard: the game's end comes first.
        window_->showNamePrompt(shown, shown ? gameOverLine() : QString());
    });
    connect(&g, &core::MemoryGame::menuChange, this, &BoardController::apply);
    connect(&g, &core::MemoryGame::highScoresShown, this, &BoardController::showPanel);
    connect(&g, &core::MemoryGame::ballSounded, this, [this](core::Ball b) {
        services_.sound.play(services_.dataFile(QString::number(core::numberOf(b)) + QStringLiteral(".dat")));
    });
    connect(&g, &core::MemoryGame::playingChanged, this, [this](bool playing) { services_.sound.setInPlay(playing); });

    connect(&w, &ui::BoardWindow::startPressed, this, &BoardController::onStartPressed);
    connect(&w, &ui::BoardWindow::modePressed, this, &BoardController::onModePressed);
    connect(&w, &ui::BoardWindow::ballPressed, &g, &core::MemoryGame::press);
    connect(&w, &ui::BoardWindow::nameEntered, &g, &core::MemoryGame::enterName);
    connect(&w, &ui::BoardWindow::highScoresPressed, this, &BoardController::onHighScoresPressed);
    connect(&w, &ui::BoardWindow::exitPressed, this, &BoardController::exitPressed);
    connect(&w, &ui::BoardWindow::aboutPressed, this, &BoardController::onAboutPressed);
    connect(&w, &ui::BoardWindow::aboutPanelClicked, this, &BoardController::closeAbout);
    connect(&w, &ui::BoardWindow::minimisePressed, this, &BoardController::onMinimisePressed);
    connect(&w, &ui::BoardWindow::boardPressed, this, &BoardController::onBoardPressed);
    connect(&w, &ui::BoardWindow::statusLineClicked, this, &BoardController::onStatusLineClicked);
    connect(&w, &ui::BoardWindow::scoreBoxClicked, this, &BoardController::onScoreBoxClicked);
    connect(&w, &ui::BoardWindow::revealSpotPressed, this, &BoardController::onRevealSpotPressed);
    connect(&w, &ui::BoardWindow::presentationChanged, this, &BoardController::onPresentationChanged);
    connect(&w, &ui::BoardWindow::closePanelPressed, this, &BoardController::onClosePanelPressed);
    connect(&w, &ui::BoardWindow::mutePressed, this, &BoardController::onMutePressed);
    w.showMuted(services_.sound.muted());
    connect(&highScores_, &HighScores::panelPressed, this, &BoardController::onHighScorePanelPressed);
    connect(&highScores_, &HighScores::entered, this, [this](const QString& name, qint16 score, int rank) {
        ranks_.append(texts::kSaidRank.arg(name).arg(rank).arg(score));
    });
    // The panel is a window of its own that takes the keyboard when shown: the board's keys
    // work there too.
    connect(&highScores_, &HighScores::panelBuilt, &w, [this](ui::HighScorePanel& panel) {
        window_->takeKeysFrom(panel);
        presentation_.placeOverBoard(panel, {layout::kHighScorePanel.x, layout::kHighScorePanel.y});
    });

    // The first step of the attract animation comes 400 ms from now.
    window_->showMenu(menu_);
    attract_->setRunning(menu_.attract);
}

BoardController::~BoardController()
{
    if (ui::HighScorePanel* panel = highScores_.loadedPanel())
        presentation_.windowGoing(*panel);
    presentation_.windowGoing(*window_);
}

void BoardController::showPanel()
{
    ui::HighScorePanel& panel = highScores_.panel();
    // A screen reader reads the panel whole as it opens, beginning with its name: after a name
    // entry, the name says where the new rows went.
    panel.setAccessibleName(ranks_.isEmpty() ? texts::kHighScoresName
                                             : texts::kHighScoresName + QStringLiteral(". ") + ranks_.join(' '));
    ranks_.clear();
    panel.show();
    presentation_.raiseOverBoard(panel);
}

void BoardController::apply(MenuEvent event)
{
    menu_ = core::after(menu_, event, game_->underWay());
    window_->showMenu(menu_);
    attract_->setRunning(menu_.attract);
}

void BoardController::setStatus(const QString& text) { window_->showStatus(text); }

void BoardController::onStartPressed()
{
    // Read now, so that the game's end ranks against a table in memory.
    highScores_.load();
    gameOverSaid_ = false;
    ranks_.clear();
    game_->start();
}

void BoardController::onModePressed()
{
    abandoning_ = game_->playerTurnOpened();
    game_->switchMode();
    abandoning_ = false;
}

// What a screen reader is told of each new status. The status line itself also changes, and a
// reader finds it as the window's status bar.
void BoardController::sayStatus(const QString& status)
{
    ui::BoardWindow& w = *window_;
    if (status == texts::kThrowing) {
        // A round won: its score, then the next playback.
        w.announce(roundScore_);
        roundScore_.clear();
        w.announce(texts::spoken(status));
    } else if (status == texts::kMissed) {
        w.announce(texts::spoken(status));
        w.announce(gameOverLine());
    } else if (status == texts::kOnePlayerMode || status == texts::kTwoPlayerMode) {
        if (abandoning_)
            w.announce(texts::kSaidAbandoned);
        w.announce(texts::spoken(status));
    } else if (status == texts::kPlayer1EnterName || status == texts::kPlayer2EnterName
               || status == texts::kShowingHighScores) {
        // The name box, or the panel, says it as it opens.
    } else {
        w.announce(texts::spoken(status));
    }
}

// Said once per game, at its end: the result of a two-player game and the final scores.
QString BoardController::gameOverLine()
{
    if (gameOverSaid_)
        return {};
    gameOverSaid_ = true;
    QStringList line{texts::kSaidGameOver};
    if (!result_.isEmpty())
        line.append(texts::spoken(result_));
    const int players = result_.isEmpty() ? 1 : 2;
    for (int p = 1; p <= players; ++p)
        line.append(texts::kScoreName.arg(p).arg(game_->score(p)) + QLatin1Char('.'));
    return line.join(QLatin1Char(' '));
}

// How each way of closing the high-score panel changes the menu, and the status it leaves: none
// where the click has just said its own.
namespace {
struct PanelCloseRule {
    MenuEvent event;
    const QString* status;
};
}  // namespace

void BoardController::closeHighScores(PanelClose why)
{
    static const std::map<PanelClose, PanelCloseRule> rules{
        {PanelClose::PanelPressed, {MenuEvent::ScoresClosed, &texts::kWaitingAfterPress}},
        {PanelClose::MenuItem, {MenuEvent::ScoresClosedFromMenu, &texts::kWaitingAfterMenu}},
        {PanelClose::BoardPressed, {MenuEvent::ScoresClosed, &texts::kWaitingAfterPress}},
        {PanelClose::StatusLine, {MenuEvent::ScoresClosed, nullptr}},
        // A panel opened from HI-SCORE leaves START and the about item disabled.
        {PanelClose::ScoreBox, {MenuEvent::ScoresClosedByScoreBox, &texts::kWaitingAfterEntry}},
    };
    const PanelCloseRule& rule = rules.at(why);
    highScores_.panel().hide();
    apply(rule.event);
    if (rule.status)
        setStatus(*rule.status);
}

// HI-SCORE opens the panel and freezes the menu and the balls, or closes it again.
void BoardController::onHighScoresPressed()
{
    ui::HighScorePanel& panel = highScores_.panel();
    if (!panel.isHidden()) {
        closeHighScores(PanelClose::MenuItem);
        return;
    }
    balls_.lock();
    apply(MenuEvent::ScoresOpenedFromMenu);
    showPanel();
    setStatus(texts::kShowingHighScores);
}

void BoardController::onHighScorePanelPressed() { closeHighScores(PanelClose::PanelPressed); }

// Escape closes the panel in front as a click on it would: the high-score panel, a window of its
// own above the board, before the about panel. A panel never loaded is not asked.
void BoardController::onClosePanelPressed()
{
    if (highScores_.panelShown())
        closeHighScores(PanelClose::PanelPressed);
    else if (window_->aboutShown())
        closeAbout();
}

void BoardController::onAboutPressed()
{
    if (window_->aboutShown()) {
        closeAbout();
        return;
    }
    window_->showAbout(true);
    apply(MenuEvent::AboutOpened);
    window_->announce(texts::kAboutItem + QStringLiteral(": ") + texts::spoken(texts::credits()));
}

void BoardController::closeAbout()
{
    window_->showAbout(false);
    apply(MenuEvent::AboutClosed);
}

// A press on the bare board, the status line or the score box closes the high-score panel. Asking
// the panel whether it is shown loads it, and the table, when nothing has yet: the first such press
// of a run reads the table.
void BoardController::closeHighScoresIfShown(PanelClose why)
{
    if (!highScores_.panel().isHidden())
        closeHighScores(why);
}

// A press on the bare board closes the about panel, then the high-score panel.
void BoardController::onBoardPressed()
{
    if (window_->aboutShown()) {
        closeAbout();
        setStatus(texts::kWaitingAfterPress);
    }
    closeHighScoresIfShown(PanelClose::BoardPressed);
}

void BoardController::onStatusLineClicked()
{
    setStatus(texts::kStatusLineClicked);
    closeHighScoresIfShown(PanelClose::StatusLine);
}

void BoardController::onScoreBoxClicked()
{
    setStatus(texts::kScoreBoxClicked);
    closeHighScoresIfShown(PanelClose::ScoreBox);
}

// Minimised, the desktop has its own size back; nothing else changes and the game goes on.
void BoardController::onMinimisePressed()
{
    highScores_.panel().hide();
    presentation_.minimise(*window_);
}

QWidget& BoardController::frame() { return presentation_.frame(*window_); }

void BoardController::onRevealSpotPressed(Qt::KeyboardModifiers modifiers)
{
    if (window_->revealShown()) {
        window_->hideReveal();
        return;
    }
    if (modifiers != kRevealCombination)
        return;
    // A snapshot: it does not follow the sequence as it grows.
    window_->showReveal(core::revealText(game_->sequence()));
}

void BoardController::onPresentationChanged() { presentation_.boardStateChanged(window_->isMinimized()); }

// The sound goes or comes back at once, and the choice is kept for the next run.
void BoardController::onMutePressed()
{
    const bool muted = !services_.sound.muted();
    services_.sound.setMuted(muted);
    settings_.setMuted(muted);
    window_->showMuted(muted);
    window_->announce(muted ? texts::kSaidMuted : texts::kSaidSoundOn);
}

void BoardController::stopTimers()
{
    game_->halt();
    attract_->stop();
}

void BoardController::closeWindows()
{
    // The board takes no more input first, so that the panel going does not hand it the keyboard.
    window_->setEnabled(false);
    // The panel is a window of its own: hiding the board would leave it on screen.
    if (ui::HighScorePanel* panel = highScores_.loadedPanel()) {
        panel->hide();
        panel->setEnabled(false);
    }
    window_->hide();
}

}  // namespace app
