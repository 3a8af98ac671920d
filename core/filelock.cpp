// A bounded wait for a flock: tries without blocking, and sleeps a little between tries.
#include "core/filelock.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace core {

bool lockWithin(int fd, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return false;
        // A holder that lets go is seen within 10 ms; the caller never waits past its deadline.
        std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(10)));
    }
}

}  // namespace core
