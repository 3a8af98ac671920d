// Opening and closing the high-score panel from the board.
#include "scores/panelmenu.h"

#include "board/main1.h"
#include "board/menu.h"
#include "game/game.h"
#include "scores/scoretable.h"

namespace scores {

// Connects the HI-SCORE image, each score box, the status line and the menu's close-from-board
// hook to the handlers below, which all act through the board reference w_. HI-SCORE toggles the
// panel, and only a left press opens it. The other handlers only hide a panel that is shown. Each
// handler asks the board for the panel and tests isHidden() first, so with the panel closed a
// click changes at most the status line.
PanelMenu::PanelMenu(main1& board) : w_(board)
{
    QObject::connect(w_.hiscorelit, &shell::Image::mouseDown, w_.hiscorelit,
                     [this](shell::MouseArgs a) { hiscorelit_MouseDown(a); });
    for (shell::Label* box : w_.scorelabel)
        QObject::connect(box, &shell::Label::clicked, box, [this] { scorelabel_Click(); });
    QObject::connect(w_.ENVstatuslabel, &shell::Label::clicked, w_.ENVstatuslabel, [this] { ENVstatuslabel_Click(); });
    // Calling this hook runs Form_MouseDown, which does nothing while the panel is hidden.
    w_.menu().closeScorePanelFromBoard = [this] { Form_MouseDown(); };
}

void PanelMenu::hiscorelit_MouseDown(const shell::MouseArgs& a)
{
    if (a.button != shell::kLeft)
        return;
    scoretable& panel = w_.scoretable();
    if (panel.isHidden()) {
        // Opening locks the balls and disables about, play and anim; closing re-enables those same
        // three.
        w_.game().lockballs();
        w_.aboutlit->setEnabled(false);
        w_.playlit->setEnabled(false);
        w_.anim->setEnabled(false);
        panel.showOverBoard();
        w_.ENVstatuslabel->setText(QStringLiteral("> Let's see the Hi-scores..."));
    } else {
        panel.hide();
        w_.aboutlit->setEnabled(true);
        w_.playlit->setEnabled(true);
        w_.anim->setEnabled(true);
        w_.ENVstatuslabel->setText(QStringLiteral("> Waiting...."));
    }
}

void PanelMenu::scorelabel_Click()
{
    w_.ENVstatuslabel->setText(QStringLiteral("> Eh you , don't click anywhere..."));
    scoretable& panel = w_.scoretable();
    if (!panel.isHidden()) {
        // The menu items stay as they are: a panel opened from HI-SCORE leaves them disabled.
        panel.hide();
        // Passes false here; the other two closing paths pass true and re-enable playlit first.
        w_.releaseMenuAfterPanel(false);
        // Replaces the remark set above, so the remark stays only when the panel was already
        // hidden.
        w_.ENVstatuslabel->setText(QStringLiteral("> Waiting  ...."));
    }
}

void PanelMenu::ENVstatuslabel_Click()
{
    w_.ENVstatuslabel->setText(QStringLiteral("> So what , you like my text ?" "?!..."));
    scoretable& panel = w_.scoretable();
    if (!panel.isHidden()) {
        panel.hide();
        w_.playlit->setEnabled(true);
        // No new status text, so the remark set above stays.
        w_.releaseMenuAfterPanel(true);
    }
}

void PanelMenu::Form_MouseDown()
{
    scoretable& panel = w_.scoretable();
    if (!panel.isHidden()) {
        w_.playlit->setEnabled(true);
        panel.hide();
        w_.ENVstatuslabel->setText(QStringLiteral("> Waiting ...."));
        w_.releaseMenuAfterPanel(true);
    }
}

}  // namespace scores
