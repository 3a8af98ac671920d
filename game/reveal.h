// The hidden hot spot in the board's top-left corner that shows the current sequence.
#pragma once

#include "shell/controls.h"

class main1;

namespace game {

// The modifier keys that must be held, exactly, for the hot spot to reveal the sequence.
inline constexpr int kRevealCombination = shell::kShift | shell::kCtrl;

class Reveal {
public:
    explicit Reveal(main1& board);
    void Image2_MouseDown(const shell::MouseArgs& a);

private:
    main1& w_;
};

}  // namespace game
