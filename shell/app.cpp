// The program's run, from the start-up window to the exit page.
#include "shell/app.h"

#include "board/main1.h"
#include "scores/scoretable.h"
#include "shell/endpage.h"
#include "shell/intro.h"
#include "shell/windowloss.h"

#include <cstdio>

namespace shell {

App::App(Services& services, displaymodule& displayModule, InstanceLock& lock)
    : services_(services), displayModule_(displayModule)
{
    intro_ = new ::intro(services_, lock, [this] { showBoard(); });
    if (!intro_->loaded()) {
        // Only reached where ending the program returns (tests): this copy shows nothing.
        delete intro_;
        return;
    }
    intro_->show();
}

App::~App()
{
    boardLoss_.reset();
    delete endpage_;
    delete board_;
    delete intro_;
}

::intro* App::introWindow() const { return intro_; }
main1* App::board() const { return board_; }
::endpage* App::endPage() const { return endpage_; }

void App::showBoard()
{
    board_ = new main1(services_, displayModule_);
    QObject::connect(board_->quitlit, &Image::mouseDown, board_, [this](MouseArgs a) { quitlit_MouseDown(a); });
    board_->show();
    boardLoss_ = std::make_unique<WindowLossWatch>(*board_, [this] { boardLost(); });
}

// The toolkit would go on without a window, holding the lock and the switched display, so that
// the next start only says the game is already running.
void App::boardLost()
{
    std::fprintf(stderr, "tessala: another program destroyed the board's window; the game ends\n");
    displayModule_.restoreres();
    services_.end.end();
}

void App::quitlit_MouseDown(const MouseArgs& a)
{
    if (a.button != kLeft || !board_)
        return;
    boardLoss_.reset();
    board_->Timer1->setEnabled(false);
    board_->launch->setEnabled(false);
    displayModule_.restoreres();
    unloadBoard();
    endpage_ = new ::endpage(services_);
    endpage_->show();
}

// Unloads the board and, with it, the high-score panel it owns. This runs inside the board's
// own press handler, so the board cannot be deleted here: it is hidden, made deaf to input and
// its timers are stopped, so that nothing of it runs again before the event loop deletes it.
void App::unloadBoard()
{
    main1* b = board_;
    for (shell::Timer* t : {b->anim.get(), b->Timer1.get(), b->offbut.get(), b->launch.get(), b->flicker.get()})
        t->setEnabled(false);
    // The panel is a window of its own: hiding the board would leave it on screen.
    if (QWidget* panel = b->loadedScoretable()) {
        panel->hide();
        panel->setEnabled(false);
    }
    b->hide();
    b->setEnabled(false);
    b->deleteLater();
}

}  // namespace shell
