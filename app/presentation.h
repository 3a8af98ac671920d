// How the game's windows reach the screen in this run.
#pragma once

#include "platform/displaymodeswitcher.h"
#include "platform/services.h"
#include "ui/art.h"

#include <QPoint>
#include <QSize>

#include <memory>

class QWidget;

namespace ui {
class BoardWindow;
class ExitPage;
class SplashWindow;
class Stage;
}  // namespace ui

namespace app {

// The one place that knows how the board fills the screen. The application and the board's
// controller show every window through it and never ask which presentation it is:
// - switched (platform::ScreenFill::SwitchedMode): each window is a top-level window of its
//   own; the display runs at the board's size while the board shows, and gets the desktop's
//   size back when the board is minimised or goes; pictures at density 1;
// - scaled (ScaledFullScreen): one full-screen stage on the screen where the program starts holds
//   every window, scaled with the board; the display is never touched; pictures at the stage's
//   density (ui::Art::forScale).
class Presentation {
public:
    virtual ~Presentation() = default;
    virtual platform::ScreenFill kind() const = 0;
    // The pictures every window of this presentation is built with.
    const ui::Art& art() const { return art_; }

    // The splash, in the middle of the board's place.
    virtual void showSplash(ui::SplashWindow& splash) = 0;
    // The board comes (its window still hidden): the display switches to the board's size, or the
    // board takes the whole stage.
    virtual void enterBoard(ui::BoardWindow& board) = 0;
    // The board's window shows, with the keyboard.
    virtual void showBoard(ui::BoardWindow& board) = 0;
    // A window of the board's own (the high-score panel), newly built: it shows at `boardPlace`.
    virtual void placeOverBoard(QWidget& window, QPoint boardPlace) = 0;
    // That window, just shown, comes in front of the board.
    virtual void raiseOverBoard(QWidget& window) = 0;
    // The window the window system sees while the board is up: it is the one minimised.
    virtual QWidget& frame(ui::BoardWindow& board) = 0;
    // The board goes to the taskbar, at the player's asking.
    virtual void minimise(ui::BoardWindow& board) = 0;
    // The board's window was minimised or restored (`minimised` is its state now).
    virtual void boardStateChanged(bool minimised) = 0;
    // The board goes (EXIT, or its window lost): the desktop gets its own size back.
    virtual void leaveBoard() = 0;
    // The exit page, in the middle of the desktop or of the board's place, with the keyboard.
    virtual void showExitPage(ui::ExitPage& page) = 0;
    // A window of the game is about to be destroyed.
    virtual void windowGoing(QWidget& window) = 0;

    // The stage of the scaled presentation, or null.
    virtual ui::Stage* stage() { return nullptr; }

protected:
    explicit Presentation(ui::Art art) : art_(art) { }

private:
    ui::Art art_;
};

// The presentation of the given kind. `display` switches the display and `screen` is the display
// a window of its own is centred on (the switched one uses them).
std::unique_ptr<Presentation> makePresentation(platform::ScreenFill kind, platform::DisplayModeSwitcher& display,
                                               platform::Display& screen);

// The scaled presentation on a stage of the given size, shown as a plain window of that size
// rather than filling a screen: the board at a screen size of the caller's choice.
std::unique_ptr<Presentation> makeScaledPresentation(QSize room);

}  // namespace app
