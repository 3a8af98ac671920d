// The attract animation's tick and pacing.
#include "board/attract.h"

#include "board/main1.h"

namespace board {

Pace nextPace(Pace p)
{
    p.interval += p.step;
    // These are two separate checks. With the timer at 400 and animstep at 0, the first tick
    // leaves 400 and sets the step to -10. The interval then runs 390 down to 50, which sets 5,
    // and 55 up to 400 sets -10 again.
    if (p.interval == kFastest)
        p.step = 5;
    if (p.interval == kSlowest)
        p.step = -10;
    return p;
}

Attract::Attract(main1& board) : w_(board) { w_.anim->onTick([this] { anim_Timer(); }); }

void Attract::anim_Timer()
{
    w_.setBallAtRest(animfrom, true);
    w_.setBallAtRest(animto, false);
    animfrom = animto;
    // Wraps 3 back to 0, so the balls light in turn 0, 1, 2, 3, 0.
    animto = std::uint8_t(animto + 1 == 4 ? 0 : animto + 1);
    const Pace p = nextPace({w_.anim->interval(), animstep});
    w_.anim->setInterval(p.interval);
    animstep = p.step;
}

}  // namespace board
