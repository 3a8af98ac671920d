// The program's run: the splash, the board, and the exit page.
#pragma once

#include "app/boardcontroller.h"
#include "app/presentation.h"
#include "core/clock.h"
#include "platform/displaymodeswitcher.h"
#include "platform/services.h"
#include "scores/scorestore.h"
#include "ui/exitpage.h"
#include "ui/splashwindow.h"
#include "ui/windowloss.h"

#include <QObject>

namespace ui {
class Stage;
}

#include <functional>
#include <memory>
#include <vector>

namespace app {

// Starting it refuses a second copy of the program (a message, then the end; nothing else
// happens, however long the message stays up). Otherwise the start-up sound starts, the splash
// shows its logo after 300 ms, and 3 s after the start the board comes and the splash goes.
// EXIT on the board gives the desktop its size back, closes the board and shows the exit page.
// A board whose window another program destroys ends the run: the display gets its size back
// and the program ends, as after the exit page's button.
//
// Scaled full screen, the display is never switched: one full-screen stage on the screen where
// the program starts holds the splash (in the middle), then the board scaled to fill it, the
// high-score panel over the board and at last the exit page (in the middle), each scaled with
// the board and drawn from pictures made for that scale.
class Application : public QObject {
    Q_OBJECT
public:
    // Makes the store of the high-score table when the board is built.
    using StoreFactory = std::function<std::unique_ptr<scores::ScoreStore>()>;

    // choice: how the board fills the screen on this desktop.
    Application(platform::Services& services, platform::DisplayModeSwitcher& display, platform::InstanceLock& lock,
                platform::ScreenFillChoice& choice, StoreFactory makeStore);
    ~Application() override;

    // What the windows show through (switched, or scaled on its stage); null before the start.
    Presentation* presentation() const { return presentation_.get(); }

    static constexpr int kLogoAfterMs = 300;
    static constexpr int kBoardAfterMs = 3000;
    // The choice goes on once the splash is drawn, or after this long if no drawing is seen (a
    // splash hidden behind another window).
    static constexpr int kHoldLatestMs = 250;
    // How long a switch of the display made when the board comes must hold: a desktop's own
    // settings daemon may put its mode back as soon as it sees ours.
    static constexpr int kSwitchSettleMs = 250;

signals:
    // The splash is on the screen: the slow steps of the start (the audio device) may run now.
    void splashUp();

public:
    // Whether another copy was running: this one then showed its message and ended.
    bool refused() const { return refused_; }
    // Each is null while its window is not up.
    ui::SplashWindow* splash() const { return splash_.get(); }
    BoardController* board() const { return board_.get(); }
    ui::ExitPage* exitPage() const { return exitPage_.get(); }

private:
    void beginHold();
    void choiceIn(platform::ScreenFill presentation);
    void showBoard();
    // The board, built and shown through the presentation of kind_.
    void buildBoard();
    // The switch made for the board did not hold: the board goes to the scaled stage.
    void fallToScaled();
    void quitToExitPage();
    void openLink(const QString& address);
    void boardLost();
    // Lets go of a window (or the board) once the event being handled is over: it may be the
    // one handling it.
    void letGoLater(std::unique_ptr<QObject> object);

    platform::Services& services_;
    platform::DisplayModeSwitcher& display_;
    platform::ScreenFillChoice& choice_;
    // The presentation chosen; the one the windows show through follows it when the board comes.
    platform::ScreenFill kind_ = platform::ScreenFill::SwitchedMode;
    bool holdBegun_ = false;
    bool chosen_ = false;
    bool boardDue_ = false;
    std::unique_ptr<core::Timer> holdTimer_;
    std::unique_ptr<QObject> firstPaint_;
    StoreFactory makeStore_;
    bool refused_ = false;
    std::unique_ptr<core::Timer> logoTimer_;
    std::unique_ptr<core::Timer> boardTimer_;
    std::unique_ptr<core::Timer> settleTimer_;
    // What the run owns, destroyed in the reverse order: the watch on the board's window, the
    // windows (the exit page, the board, the splash, and those let go of and not yet destroyed),
    // and last the presentation they show through (with its stage).
    std::unique_ptr<Presentation> presentation_;
    std::vector<std::unique_ptr<QObject>> leaving_;
    std::unique_ptr<ui::SplashWindow> splash_;
    std::unique_ptr<BoardController> board_;
    std::unique_ptr<ui::ExitPage> exitPage_;
    std::unique_ptr<ui::WindowLossWatch> boardLoss_;
};

}  // namespace app
