// The board's Resize handler and the minimise button.
#include "shell/resize.h"

#include "board/main1.h"
#include "scores/scoretable.h"
#include "shell/displaymodule.h"

namespace shell {

// Parenting to the board makes Qt delete this handler along with the board.
Resize::Resize(main1& board, displaymodule& display) : QObject(&board), w_(board), display_(display)
{
    connect(&w_, &main1::Form_Resize, this, &Resize::Form_Resize);
    connect(w_.minlit, &Image::clicked, this, &Resize::minlit_Click);
}

void Resize::Form_Resize()
{
    // A minimised board gives the desktop back its own size; first show and every other window
    // state call setres instead.
    if (w_.isMinimized())
        display_.restoreres();
    else
        display_.setres();
}

void Resize::minlit_Click()
{
    w_.scoretable().hide();
    w_.showMinimized();
}

}  // namespace shell
