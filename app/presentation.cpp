// The two presentations: the switched display, and the scaled stage.
#include "app/presentation.h"

#include "ui/art.h"
#include "ui/boardwindow.h"
#include "ui/exitpage.h"
#include "ui/layout.h"
#include "ui/splashwindow.h"
#include "ui/stage.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace app {

namespace {

// A window of the given size in the middle of the board, in board pixels.
QPoint middleOfBoard(int width, int height)
{
    return {(layout::kBoardWidth - width) / 2, (layout::kBoardHeight - height) / 2};
}

class SwitchedPresentation final : public Presentation {
public:
    SwitchedPresentation(platform::DisplayModeSwitcher& display, platform::Display& screen)
        : Presentation(ui::Art()), display_(display), screen_(screen)
    {
    }
    platform::ScreenFill kind() const override { return platform::ScreenFill::SwitchedMode; }

    void showSplash(ui::SplashWindow& splash) override { splash.show(); }
    // The display is switched before anything else of the board; it saves the desktop's layout.
    void enterBoard(ui::BoardWindow&) override { display_.switchToBoard(); }
    void showBoard(ui::BoardWindow& board) override { board.show(); }
    void placeOverBoard(QWidget&, QPoint) override { }
    void raiseOverBoard(QWidget& window) override
    {
        window.raise();
        window.activateWindow();
    }
    QWidget& frame(ui::BoardWindow& board) override { return board; }
    void minimise(ui::BoardWindow& board) override { board.showMinimized(); }
    void boardStateChanged(bool minimised) override
    {
        if (minimised)
            display_.restoreDesktop();
        else
            display_.switchToBoard();
    }
    void leaveBoard() override { display_.restoreDesktop(); }
    // The board that asked for the page has gone; without the activation the keyboard stays with it.
    void showExitPage(ui::ExitPage& page) override
    {
        page.centreOn(screen_.screenSize());
        page.show();
        page.activateWindow();
        page.raise();
    }
    void windowGoing(QWidget&) override { }

private:
    platform::DisplayModeSwitcher& display_;
    platform::Display& screen_;
};

// Where the program starts: the screen under the pointer, where the window system says where it
// is, or the primary screen.
QScreen* startScreen()
{
    if (QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

// Screen pixels per board pixel on that screen: its device pixels, so the pictures' density
// matches what the screen shows.
double screenScale(QScreen* screen)
{
    if (!screen)
        return 1;
    return ui::scaleToFill(screen->geometry().size()) * screen->devicePixelRatio();
}

// Every picture is loaded at the density of the board on the start screen, so drawn at the
// stage's scale it maps about one to one onto the screen's pixels. The stage covers the screen
// once the first window stands on it.
class ScaledPresentation final : public Presentation {
public:
    explicit ScaledPresentation(QScreen* screen)
        : Presentation(ui::Art::forScale(screenScale(screen))),
          screen_(screen),
          stage_(std::make_unique<ui::Stage>(art()))
    {
    }
    // A stage of that size, as a plain window.
    explicit ScaledPresentation(QSize room)
        : Presentation(ui::Art::forScale(ui::scaleToFill(room))),
          screen_(nullptr),
          room_(room),
          stage_(std::make_unique<ui::Stage>(art()))
    {
        stage_->resize(room);
    }
    platform::ScreenFill kind() const override { return platform::ScreenFill::ScaledFullScreen; }

    void showSplash(ui::SplashWindow& splash) override
    {
        stage_->place(splash, middleOfBoard(layout::kSplash.w, layout::kSplash.h));
        splash.show();
        fillScreen();
    }
    void enterBoard(ui::BoardWindow& board) override
    {
        fillScreen();
        stage_->place(board, {0, 0});
    }
    void showBoard(ui::BoardWindow& board) override
    {
        board.show();
        stage_->giveKeyboardTo(board);
    }
    void placeOverBoard(QWidget& window, QPoint boardPlace) override { stage_->place(window, boardPlace); }
    // On the stage a window is part of the one that holds the board, which the window system
    // stacks and activates as one.
    void raiseOverBoard(QWidget&) override { }
    QWidget& frame(ui::BoardWindow&) override { return *stage_; }
    void minimise(ui::BoardWindow&) override { stage_->minimise(); }
    // The display is never switched: the stage fills the screen again by itself.
    void boardStateChanged(bool) override { }
    void leaveBoard() override { }
    // The stage stays, black, with the page in the middle of where the board was.
    void showExitPage(ui::ExitPage& page) override
    {
        stage_->place(page, middleOfBoard(layout::kExitPageWidth, layout::kExitPageHeight));
        page.show();
        stage_->giveKeyboardTo(page);
    }
    // A window goes hidden before it is deleted, while it is whole: the stage moves the keyboard
    // away from a window that hides, which it cannot do for one half destroyed.
    void windowGoing(QWidget& window) override { window.hide(); }
    ui::Stage* stage() override { return stage_.get(); }

private:
    void fillScreen()
    {
        if (filled_)
            return;
        filled_ = true;
        if (room_.isEmpty())
            stage_->fillScreen(screen_);
        else
            stage_->show();
    }

    QScreen* screen_;
    QSize room_;  // empty: the stage fills screen_
    std::unique_ptr<ui::Stage> stage_;
    bool filled_ = false;
};

}  // namespace

std::unique_ptr<Presentation> makeScaledPresentation(QSize room) { return std::make_unique<ScaledPresentation>(room); }

std::unique_ptr<Presentation> makePresentation(platform::ScreenFill kind, platform::DisplayModeSwitcher& display,
                                               platform::Display& screen)
{
    if (kind == platform::ScreenFill::ScaledFullScreen)
        return std::make_unique<ScaledPresentation>(startScreen());
    return std::make_unique<SwitchedPresentation>(display, screen);
}

}  // namespace app
