// Which menu items take presses, and whether the attract animation runs: one value, and the
// events that change it.
#pragma once

namespace core {

// START, HI-SCORE and the about item are the only items ever disabled; the mode button, EXIT
// and the minimise button always take presses. A disabled item still lights under the pointer.
// The attract animation stops and starts with the same events, so it is part of the value.
struct MenuState {
    bool start = true;
    bool highScores = true;
    bool about = true;
    bool attract = true;
    friend bool operator==(const MenuState&, const MenuState&) = default;
};

enum class MenuEvent {
    GameStarted,  // START: no panel opens during a game
    GameAborted,  // the mode button ended a game in a player's turn
    GameEndedMissed,  // a game ended without a name to ask for
    NamePromptOpened,  // a game ended with a score for the table
    NameStored,  // a name and score went into the table
    AboutOpened,  // by the about item
    AboutClosed,  // by the about item, a press on the panel or on the bare board
    ScoresOpenedFromMenu,  // HI-SCORE opened the high-score panel
    ScoresClosedFromMenu,  // HI-SCORE closed it again
    ScoresClosed,  // a press on the panel, on the bare board, or a click on the status line
    ScoresClosedByScoreBox,  // a click on a player's score box
};

// The state after the event. gameUnderWay: a sequence is playing, a player is repeating it, or
// the next round is about to begin. A high-score panel left open by the last game's end may be
// closed during the next game: that leaves the items and the animation as the game set them,
// apart from START, which a close always enables.
MenuState after(MenuState state, MenuEvent event, bool gameUnderWay);

}  // namespace core
