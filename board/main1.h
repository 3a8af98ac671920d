// The game board window: its controls, its timers and the game that runs on them.
#pragma once

#include "game/ballcontrol.h"
#include "shell/controls.h"
#include "shell/displaymodule.h"
#include "shell/services.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace game {
class Game;
class Reveal;
}  // namespace game
namespace board {
class Menu;
class Attract;
class About;
}  // namespace board
namespace scores {
class scoretable;
class PanelMenu;
}  // namespace scores

// The board: 800 x 600, borderless, at the screen's top-left corner. Its controls are public
// members named as the game's handlers know them; each subsystem connects its own handlers.
class main1 : public QWidget {
    Q_OBJECT
public:
    main1(shell::Services& services, shell::displaymodule& display);
    ~main1() override;

    shell::Services& services() { return services_; }
    game::Game& game() { return *game_; }
    board::Menu& menu() { return *menu_; }
    board::Attract& attract() { return *attract_; }
    board::About& about() { return *about_; }

    // The high-score panel, created and loaded on its first use. Asking whether it is shown is
    // a use too, so a missing score file is reported at that moment.
    scores::scoretable& scoretable();
    // The panel only if something has used it already.
    scores::scoretable* loadedScoretable() { return scoretable_.get(); }

    // Balls, by ball number minus one, and their reflections on the gem.
    game::BallControl *bouler, *boulev, *bouleb, *boulej;
    std::array<game::BallControl*, 4> balls;
    shell::Image *refletr, *refletv, *refletb, *refletj;
    std::array<shell::Image*, 4> reflets;

    // Menu: hover zones and lit images.
    shell::Image *play, *playlit, *norm, *lit, *hiscore, *hiscorelit, *quit, *quitlit;
    shell::Image *aboutnorm, *aboutlit, *minnorm, *minlit;
    // The mode button's picture holders, never shown.
    shell::Image *onenorm, *onelit, *twonorm, *twolit;

    shell::Label* ENVstatuslabel;
    std::array<shell::Label*, 2> scorelabel;  // scorelabel(1) and scorelabel(2)
    shell::Label* winn;
    shell::Label* cheat;
    shell::TextBox* scoreget;
    shell::Image* Image2;

    // The about panel and its two labels.
    shell::PictureBox* envabout;
    shell::Label* aboutLabel1;
    shell::Label* aboutLabel2;

    std::unique_ptr<shell::Timer> anim, Timer1, offbut, launch, flicker;

    QString creditstext;

    // Sets a ball and its reflection together: shown is at rest (dim), hidden is bright.
    void setBallAtRest(int index, bool atRest);

    // After the high-score panel closes: the about item (when asked) and the attract animation
    // come back, except during a game, which keeps them as START left them (the panel that a
    // game end shows stays open through the next START and may be closed while it plays).
    void releaseMenuAfterPanel(bool aboutItem);

signals:
    // Raised when the window is first shown and whenever its window state changes.
    void Form_Resize();

protected:
    void showEvent(class QShowEvent* e) override;
    void changeEvent(class QEvent* e) override;
    void paintEvent(class QPaintEvent* e) override;
    void mousePressEvent(class QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void Form_Load();

    shell::Services& services_;
    shell::displaymodule& display_;
    QPixmap board_;
    bool shownOnce_ = false;
    std::unique_ptr<game::Game> game_;
    std::unique_ptr<board::Menu> menu_;
    std::unique_ptr<board::Attract> attract_;
    std::unique_ptr<board::About> about_;
    std::unique_ptr<game::Reveal> reveal_;
    std::unique_ptr<scores::PanelMenu> panelMenu_;
    std::unique_ptr<scores::scoretable> scoretable_;
};
