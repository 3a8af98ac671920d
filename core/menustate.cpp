// How each event changes the menu.
#include "core/menustate.h"

namespace core {

MenuState after(MenuState s, MenuEvent event, bool gameUnderWay)
{
    switch (event) {
    // START stays enabled, so a new START may be pressed in the middle of the game it began.
    case MenuEvent::GameStarted: s.highScores = s.about = s.attract = false; break;
    case MenuEvent::GameAborted:
    case MenuEvent::NamePromptOpened:
    case MenuEvent::NameStored: s.highScores = s.about = s.attract = true; break;
    case MenuEvent::GameEndedMissed: s = MenuState{}; break;
    case MenuEvent::AboutOpened: s.start = s.highScores = s.attract = false; break;
    case MenuEvent::AboutClosed: s.start = s.highScores = s.attract = true; break;
    case MenuEvent::ScoresOpenedFromMenu: s.start = s.about = s.attract = false; break;
    case MenuEvent::ScoresClosedFromMenu: s.start = s.about = s.attract = true; break;
    // START is always enabled again; about and the animation only when no game runs, so a panel
    // left open by the last game's end and closed during a new game keeps what GameStarted
    // disabled.
    case MenuEvent::ScoresClosed:
        s.start = true;
        if (!gameUnderWay)
            s.about = s.attract = true;
        break;
    case MenuEvent::ScoresClosedByScoreBox:
        if (!gameUnderWay)
            s.attract = true;
        break;
    }
    return s;
}

}  // namespace core
