// Showing and hiding the current sequence.
#include "game/reveal.h"

#include "board/main1.h"
#include "game/game.h"

namespace game {

Reveal::Reveal(main1& board) : w_(board)
{
    QObject::connect(w_.Image2, &shell::Image::mouseDown, w_.Image2, [this](shell::MouseArgs a) { Image2_MouseDown(a); });
}

void Reveal::Image2_MouseDown(const shell::MouseArgs& a)
{
    if (!w_.cheat->isHidden()) {
        w_.cheat->hide();
        return;
    }
    if (a.shift != kRevealCombination)
        return;
    w_.cheat->show();
    const auto& seqtab = w_.game().seqtab;
    if (!seqtab) {
        // No game has been started since the program started: there is nothing to show.
        w_.cheat->setText(QStringLiteral("Hey you , Cheater ?" "?!!!"));
        return;
    }
    w_.cheat->setText(seqtab->join(QString()));
}

}  // namespace game
