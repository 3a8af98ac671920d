// The menu's hover highlights and the board's own mouse events.
#pragma once

#include "shell/controls.h"

#include <functional>

class main1;

namespace board {

class Menu {
public:
    explicit Menu(main1& board);

    void play_MouseMove();
    void hiscore_MouseMove();
    void quit_MouseMove();
    void norm_MouseMove();
    void aboutnorm_MouseMove();
    void minnorm_MouseMove();

    // The pointer over the bare board puts every item back to its painted look.
    void Form_MouseMove(const shell::MouseArgs& a);
    // A press on the bare board, any button, closes whichever panel is open.
    void Form_MouseDown(const shell::MouseArgs& a);

    // Asked by a press on the bare board after the about panel: closes the high-score panel
    // when it is shown. Set by the high-score panel's owner; asking it may create the panel.
    std::function<void()> closeScorePanelFromBoard;

private:
    main1& w_;
};

}  // namespace board
