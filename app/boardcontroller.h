// The board while it is up: the game, the attract animation, the menu and the high-score table,
// wired to the board window.
#pragma once

#include "app/highscores.h"
#include "app/presentation.h"
#include "core/attract.h"
#include "core/ballrack.h"
#include "core/memorygame.h"
#include "core/menustate.h"
#include "platform/playersettings.h"
#include "platform/services.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace ui {
class BoardWindow;
}  // namespace ui

namespace app {

// Exactly these modifier keys, held while the hidden spot in the board's top-left corner is
// pressed, reveal the current sequence.
inline constexpr Qt::KeyboardModifiers kRevealCombination = Qt::ShiftModifier | Qt::ControlModifier;

// Builds the board and loads it through the run's presentation (which switches the display to the
// board's size, or puts the board on its stage): the attract animation starts, the mode is one
// player, the balls wait. Minimising minimises the presentation's frame.
// Every press on the board comes here as what the player asked for, and every change of the
// game, the menu or the table goes back to the window from here.
class BoardController : public QObject {
    Q_OBJECT
public:
    BoardController(platform::Services& services, Presentation& presentation,
                    std::unique_ptr<scores::ScoreStore> store);
    ~BoardController() override;

    ui::BoardWindow& window() { return *window_; }
    // The window the window system sees: the presentation's frame.
    QWidget& frame();
    core::MemoryGame& game() { return *game_; }
    core::AttractAnimation& attract() { return *attract_; }
    const core::BallRack& balls() const { return balls_; }
    const core::MenuState& menu() const { return menu_; }
    HighScores& highScores() { return highScores_; }

    // The board goes away (EXIT), in two steps: first every timer stops, then the panel and
    // the board are hidden and take no more input. The caller deletes the controller once the
    // current event is over.
    void stopTimers();
    void closeWindows();

signals:
    void exitPressed();

private:
    void apply(core::MenuEvent event);
    void setStatus(const QString& text);
    // The ways the high-score panel closes; each leaves the menu and the status line its own way.
    enum class PanelClose { PanelPressed, MenuItem, BoardPressed, StatusLine, ScoreBox };
    void closeHighScores(PanelClose why);
    void closeHighScoresIfShown(PanelClose why);
    // The high-score panel shows, in front of the board.
    void showPanel();
    void onStartPressed();
    void onHighScoresPressed();
    void onAboutPressed();
    void closeAbout();
    void onBoardPressed();
    void onStatusLineClicked();
    void onScoreBoxClicked();
    void onHighScorePanelPressed();
    void onClosePanelPressed();
    void onMinimisePressed();
    void onRevealSpotPressed(Qt::KeyboardModifiers modifiers);
    void onPresentationChanged();
    void onMutePressed();
    void onModePressed();
    void sayStatus(const QString& status);
    QString gameOverLine();

    platform::Services& services_;
    Presentation& presentation_;
    std::unique_ptr<ui::BoardWindow> window_;
    core::BallRack balls_;
    HighScores highScores_;
    std::unique_ptr<core::MemoryGame> game_;
    std::unique_ptr<core::AttractAnimation> attract_;
    core::MenuState menu_;
    platform::PlayerSettings settings_;

    // What a screen reader is told beside what the board shows.
    QString roundScore_;  // the score of the round being repeated, said when the next one begins
    QString result_;  // the two-player result as it stands
    bool gameOverSaid_ = false;
    bool abandoning_ = false;
    QStringList ranks_;  // where the names entered since the game's end went in the table
};

}  // namespace app
