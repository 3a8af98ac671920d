// The attract animation's steps and pacing.
#include "core/attract.h"

#include "core/ballrack.h"

namespace core {

AttractPace nextPace(AttractPace pace)
{
    pace.interval += pace.change;
    if (pace.interval == kFastestStepMs)
        pace.change = 5;
    if (pace.interval == kSlowestStepMs)
        pace.change = -10;
    return pace;
}

AttractAnimation::AttractAnimation(Clock& clock, BallRack& balls)
    : balls_(balls), timer_(clock.makeTimer(kSlowestStepMs))
{
    timer_->onTick([this] { step(); });
}

void AttractAnimation::step()
{
    balls_.setBright(lit_, false);
    balls_.setBright(next_, true);
    lit_ = next_;
    next_ = ballAt((indexOf(next_) + 1) % kBallCount);
    const AttractPace pace = nextPace({timer_->interval(), change_});
    timer_->setInterval(pace.interval);
    change_ = pace.change;
}

}  // namespace core
