// From the splash to the board, and from the board to the exit page.
#include "app/application.h"

#include "app/boardcontroller.h"
#include "core/browsercommand.h"
#include "core/texts.h"
#include "platform/playersettings.h"
#include "ui/art.h"
#include "ui/boardwindow.h"
#include "ui/exitpage.h"
#include "ui/layout.h"
#include "ui/splashwindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace app {

namespace {

// Where the program starts: the screen under the pointer, where the window system says where it
// is, or the primary screen.
QScreen* startScreen()
{
    if (QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

// A window of the given size in the middle of the board, in board pixels.
QPoint middleOfBoard(int width, int height)
{
    return {(layout::kBoardWidth - width) / 2, (layout::kBoardHeight - height) / 2};
}

}  // namespace

Application::Application(platform::Services& services, platform::DisplayModeSwitcher& display,
                         platform::InstanceLock& lock, platform::Presentation presentation, StoreFactory makeStore)
    : services_(services), display_(display), presentation_(presentation), makeStore_(std::move(makeStore))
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
        showBoard();
    });
    logoTimer_->start();
    boardTimer_->start();

    // A player who muted the game hears nothing from the start, this sound included.
    services_.sound.setMuted(platform::PlayerSettings(services_.configHome).muted());
    services_.sound.play(services_.dataFile(QStringLiteral("ZedaviRodiz1.dat")), true);
    if (switchesDisplay()) {
        ui::setArtDensity(1);
        splash_ = new ui::SplashWindow();
        splash_->show();
        return;
    }
    // Every picture is loaded at the density of the board on this screen, so drawn at the
    // stage's scale it maps about one to one onto the screen's pixels.
    QScreen* screen = startScreen();
    const QSize room = screen ? screen->geometry().size() : QSize(layout::kBoardWidth, layout::kBoardHeight);
    const double scale
        = std::min(room.width() / double(layout::kBoardWidth), room.height() / double(layout::kBoardHeight));
    ui::setArtScale(scale * (screen ? screen->devicePixelRatio() : 1.0));
    stage_ = std::make_unique<ui::Stage>();
    splash_ = new ui::SplashWindow();
    stage_->place(*splash_, middleOfBoard(layout::kSplash.w, layout::kSplash.h));
    splash_->show();
    stage_->fillScreen(screen);
}

Application::~Application()
{
    boardLoss_.reset();
    // On the stage a window goes hidden before it is deleted (see BoardController).
    if (exitPage_)
        exitPage_->hide();
    delete exitPage_;
    delete board_;
    delete splash_;
}

// The splash stays on the screen until the board shows.
void Application::showBoard()
{
    board_ = new BoardController(services_, display_, makeStore_(), stage_.get());
    connect(board_, &BoardController::exitPressed, this, &Application::quitToExitPage);
    board_->window().show();
    if (stage_)
        stage_->giveKeyboardTo(board_->window());
    boardLoss_ = std::make_unique<ui::WindowLossWatch>(board_->frame(), [this] { boardLost(); });
    if (splash_)
        splash_->close();
}

// The toolkit would go on without a window, holding the lock and the switched display, so that
// the next start would only say the game is already running.
void Application::boardLost()
{
    std::fprintf(stderr, "tessala: another program destroyed the board's window; the game ends\n");
    if (switchesDisplay())
        display_.restoreDesktop();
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
    if (switchesDisplay())
        display_.restoreDesktop();
    board_->closeWindows();
    board_->deleteLater();
    board_ = nullptr;

    exitPage_ = new ui::ExitPage();
    connect(exitPage_, &ui::ExitPage::linkClicked, this, &Application::openLink);
    connect(exitPage_, &ui::ExitPage::quitClicked, this, [this] {
        exitPage_->close();
        services_.end.end();
    });
    if (stage_) {
        // The stage stays, black, with the page in the middle of where the board was.
        stage_->place(*exitPage_, middleOfBoard(layout::kExitPageWidth, layout::kExitPageHeight));
        exitPage_->show();
        stage_->giveKeyboardTo(*exitPage_);
        return;
    }
    exitPage_->centreOn(services_.display.screenSize());
    exitPage_->show();
}

// The desktop's opener gets the address as an argument of its own, never through a shell.
void Application::openLink(const QString& address)
{
    const QString opener = core::stripQuotes(services_.launcher.findOpener());
    if (!opener.isEmpty())
        services_.launcher.start(opener, {address});
    services_.end.end();
}

}  // namespace app
