// The board's side of the high-score panel: HI-SCORE, the score boxes, the status line and the bare board.
#pragma once

#include "shell/controls.h"

class main1;

namespace scores {

// Opens and closes the panel from the board. Each handler that asks whether the panel is shown
// creates it on first use, so a missing score file is reported then.
class PanelMenu {
public:
    explicit PanelMenu(main1& board);

    // Left button only: opens the panel (menu frozen, balls locked) or closes it again.
    void hiscorelit_MouseDown(const shell::MouseArgs& a);
    // A score box or the status line: a remark, and an open panel closes.
    void scorelabel_Click();
    void ENVstatuslabel_Click();
    // A press on the bare board, after the about panel has had its turn.
    void Form_MouseDown();

private:
    main1& w_;
};

}  // namespace scores
