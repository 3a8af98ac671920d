// Locks on the program's files that are never waited on for ever. No rule of the game uses them:
// they sit in the core, beside regularfile.h, so that the score store and the platform (and the
// display's watcher, which links no Qt library of ours) share one way of waiting.
#pragma once

#include <chrono>

namespace core {

// Takes an exclusive flock on fd, trying again until `wait` has passed: true once it is held.
// A wait of zero tries once. Whoever holds the lock meanwhile delays the caller by `wait` at most.
bool lockWithin(int fd, std::chrono::milliseconds wait);

}  // namespace core
