// From the splash to the board, and from the board to the exit page.
#include "app/application.h"

#include "app/boardcontroller.h"
#include "core/texts.h"
#include "platform/playersettings.h"
#include "ui/boardwindow.h"
#include "ui/exitpage.h"
#include "ui/splashwindow.h"

#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace app {

namespace {

// Runs a step once, on the turn of the event loop after the watched window was first drawn.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> step) : step_(std::move(step))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && step_) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, std::exchange(step_, {}));
        }
        return false;
    }

private:
    std::function<void()> step_;
};

}  // namespace

Application::Application(platform::Services& services, platform::DisplayModeSwitcher& display,
                         platform::InstanceLock& lock, platform::ScreenFillChoice& choice, StoreFactory makeStore)
    : services_(services), display_(display), choice_(choice), makeStore_(std::move(makeStore))
{
    if (lock.previousInstance()) {
        // No timer exists yet and no window is built: a refused copy changes nothing on the
        // desktop, however long its message stays up.
        refused_ = true;
        services_.messages.warn(core::texts::kAlreadyRunning, core::texts::kAlreadyRunningTitle);
        services_.end.end();
        return;
    }
    logoTimer_ = services_.clock.makeTimer(kLogoAfterMs);
    boardTimer_ = services_.clock.makeTimer(kBoardAfterMs);
    logoTimer_->onTick([this] {
        logoTimer_->stop();
        if (splash_)
            splash_->showLogo();
    });
    boardTimer_->onTick([this] {
        boardTimer_->stop();
        if (chosen_)
            showBoard();
        else
            boardDue_ = true;  // it comes as soon as the choice is in
    });
    holdTimer_ = services_.clock.makeTimer(kHoldLatestMs);
    holdTimer_->onTick([this] { beginHold(); });
    logoTimer_->start();
    boardTimer_->start();
    holdTimer_->start();

    // A player who muted the game hears nothing from the start, this sound included. One
    // settings object for both readings: a file that cannot be read is said once.
    platform::PlayerSettings settings(services_.configHome);
    services_.sound.setMuted(settings.muted());
    services_.motion.setPlayerChoice(settings.reducedMotion());
    services_.sound.play(services_.dataFile(QStringLiteral("ZedaviRodiz1.dat")), true);
    kind_ = choice_.atOnce();
    presentation_ = makePresentation(kind_, display_, services_.display);
    splash_ = std::make_unique<ui::SplashWindow>(presentation_->art());
    firstPaint_ = std::make_unique<AfterFirstPaint>(*splash_, [this] {
        beginHold();
        if (splash_)
            splash_->prepareLogo();  // well before it shows
    });
    presentation_->showSplash(*splash_);
}

// The splash is up: the choice goes on (its slow part off this thread), and then the rest of the
// start-up's slow steps.
void Application::beginHold()
{
    if (holdBegun_)
        return;
    holdBegun_ = true;
    holdTimer_->stop();
    choice_.start([self = QPointer<Application>(this)](platform::ScreenFill chosen) {
        if (self)
            self->choiceIn(chosen);
    });
    emit splashUp();
}

void Application::choiceIn(platform::ScreenFill presentation)
{
    if (chosen_)
        return;
    chosen_ = true;
    // The splash may already stand on the stage: a scaled start stays scaled.
    if (kind_ == platform::ScreenFill::SwitchedMode)
        kind_ = presentation;
    if (boardDue_)
        showBoard();
}

Application::~Application()
{
    // The members go in their declared order, the exit page first, told to the presentation.
    boardLoss_.reset();
    if (exitPage_)
        presentation_->windowGoing(*exitPage_);
}

void Application::letGoLater(std::unique_ptr<QObject> object)
{
    if (!object)
        return;
    leaving_.push_back(std::move(object));
    // A marker the loop deletes after the current event, in the same pass as deleteLater() would.
    auto* marker = new QObject(this);
    connect(marker, &QObject::destroyed, this, [this] { leaving_.clear(); });
    marker->deleteLater();
}

// The splash stays on the screen until the board shows. On a display to be switched, the switch
// is made now, once: the only change of mode on the way in. A switch the display refuses leaves
// it as it was, and the board comes scaled; one the desktop undoes within a moment (the display
// back at its own size) is found by the settle check, which gives the desktop its layout back and
// moves the board to the stage.
void Application::showBoard()
{
    boardDue_ = false;
    const QSize desktop = services_.display.screenSize();
    if (kind_ == platform::ScreenFill::SwitchedMode) {
        display_.switchToBoard();
        // A refused switch changed nothing, or put back what it had changed.
        if (services_.display.screenSize() != display_.boardSize()) {
            std::fprintf(stderr, "tessala: the display did not take the board's size; the board is scaled instead\n");
            kind_ = platform::ScreenFill::ScaledFullScreen;
        }
    }
    buildBoard();
    if (splash_) {
        splash_->close();
        letGoLater(std::move(splash_));
    }
    if (kind_ == platform::ScreenFill::SwitchedMode) {
        settleTimer_ = services_.clock.makeTimer(kSwitchSettleMs);
        // Undone is back at the desktop's own size while the board shows; another size is a change
        // the player made, and a minimised board gave the desktop its size back itself.
        settleTimer_->onTick([this, desktop] {
            settleTimer_->stop();
            if (board_ && !board_->frame().isMinimized() && desktop != display_.boardSize()
                && services_.display.screenSize() == desktop)
                fallToScaled();
        });
        settleTimer_->start();
    }
}

void Application::buildBoard()
{
    // The choice fell to the scaled board after the splash showed as a window of its own.
    if (presentation_->kind() != kind_)
        presentation_ = makePresentation(kind_, display_, services_.display);
    board_ = std::make_unique<BoardController>(services_, *presentation_, makeStore_());
    connect(board_.get(), &BoardController::exitPressed, this, &Application::quitToExitPage);
    presentation_->showBoard(board_->window());
    boardLoss_ = std::make_unique<ui::WindowLossWatch>(board_->frame(), [this] { boardLost(); });
}

void Application::fallToScaled()
{
    std::fprintf(stderr, "tessala: the display did not keep the board's size; the board is scaled instead\n");
    // A timer's tick, not an event of the board's: the board can go at once, before the
    // presentation it was shown through.
    boardLoss_.reset();
    board_->stopTimers();
    presentation_->leaveBoard();
    board_->closeWindows();
    board_.reset();
    kind_ = platform::ScreenFill::ScaledFullScreen;
    buildBoard();
}

// The toolkit would go on without a window, holding the lock and the switched display, so that
// the next start would only say the game is already running.
void Application::boardLost()
{
    std::fprintf(stderr, "tessala: another program destroyed the board's window; the game ends\n");
    // The board stops; its watch, which runs this, stays until the run's objects go.
    if (board_)
        board_->stopTimers();
    presentation_->leaveBoard();
    services_.end.end();
}

// EXIT: the game stops, the desktop gets its size back before the board goes, and the exit
// page shows in the middle of the desktop. This runs inside the board's own press handler, so
// the board is deleted once that handler is over.
void Application::quitToExitPage()
{
    if (!board_)
        return;
    boardLoss_.reset();
    board_->stopTimers();
    presentation_->leaveBoard();
    board_->closeWindows();
    letGoLater(std::move(board_));

    exitPage_ = std::make_unique<ui::ExitPage>(presentation_->art());
    connect(exitPage_.get(), &ui::ExitPage::linkClicked, this, &Application::openLink);
    connect(exitPage_.get(), &ui::ExitPage::quitClicked, this, [this] {
        exitPage_->close();
        services_.end.end();
    });
    presentation_->showExitPage(*exitPage_);
}

// The desktop's opener gets the address as an argument of its own, never through a shell.
void Application::openLink(const QString& address)
{
    const QString opener = services_.launcher.findOpener();
    if (!opener.isEmpty())
        services_.launcher.start(opener, {address});
    services_.end.end();
}

}  // namespace app
