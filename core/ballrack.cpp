// The balls' looks and enabled flags.
#include "core/ballrack.h"

#include <algorithm>

namespace core {

bool BallRack::allAtRest() const
{
    // True only when no ball is bright; the enabled flags do not count.
    return std::none_of(state_.begin(), state_.end(), [](const State& s) { return s.bright; });
}

int BallRack::enabledCount() const
{
    return int(std::count_if(state_.begin(), state_.end(), [](const State& s) { return s.enabled; }));
}

void BallRack::setBright(Ball b, bool bright)
{
    State& s = state_[indexOf(b)];
    // Nothing is emitted unless the flag really changes, so changed fires once per actual change.
    if (s.bright == bright)
        return;
    s.bright = bright;
    emit changed(b);
}

void BallRack::setEnabled(Ball b, bool enabled)
{
    State& s = state_[indexOf(b)];
    if (s.enabled == enabled)
        return;
    s.enabled = enabled;
    emit changed(b);
}

void BallRack::setAllEnabled(bool enabled)
{
    // Only balls whose flag differs emit changed.
    for (Ball b : kBalls)
        setEnabled(b, enabled);
}

void BallRack::lock()
{
    // Sets the look first, then the enabled flag, so one ball may emit changed twice in a single
    // call.
    for (Ball b : kBalls) {
        setBright(b, false);
        setEnabled(b, false);
    }
}

void BallRack::unlock()
{
    for (Ball b : kBalls) {
        setBright(b, false);
        setEnabled(b, true);
    }
}

}  // namespace core
