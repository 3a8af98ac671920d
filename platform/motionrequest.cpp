// The request for less motion, from the player and from the desktop.
#include "platform/motionrequest.h"

namespace platform {

template <class Change> void MotionRequest::update(Change change)
{
    const bool before = reduced();
    change();
    if (reduced() != before)
        emit changed(reduced());
}

void MotionRequest::setPlayerChoice(std::optional<bool> reduced)
{
    update([&] { player_ = reduced; });
}

void MotionRequest::setDesktopAsks(bool reduced)
{
    update([&] { desktop_ = reduced; });
}

}  // namespace platform
