// tessala-display-guard DISPLAY LAYOUT-FILE: started by Tessala before it may switch the display.
// It connects to the X display DISPLAY, says "ready" on its standard input (a socket to Tessala),
// and listens. When Tessala's end of the line closes (it quit, crashed or was killed) and the
// layout file holds a layout Tessala saved, the display was left switched: the watcher gives that
// layout back, the way Tessala itself would, and removes the file (kept for the next start when
// the display did not take it back).
#include "platform/linux/savedlayout.h"
#include "platform/linux/xrandrdisplay.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// An X server that stopped answering must not keep us alive.
constexpr unsigned kLongestXWaitSeconds = 10;

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    // The program that started us, whose layout we give back.
    const long program = static_cast<long>(::getppid());
    const platform::LayoutFile file(argv[2]);
    alarm(kLongestXWaitSeconds);
    const std::unique_ptr<platform::RandrScreen> screen = platform::RandrScreen::open(argv[1]);
    alarm(0);
    if (!screen)
        return 1;
    const std::string ready = std::string(platform::kGuardReady) + '\n';
    if (::write(0, ready.data(), ready.size()) != static_cast<ssize_t>(ready.size()))
        return 1;

    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
    }
    alarm(kLongestXWaitSeconds);
    const platform::LayoutFileLock lock(file);
    // Held too long by a new start, which gives the layout back itself, or no lock of ours.
    if (!lock.held())
        return 1;
    const platform::LayoutFile::Contents left = file.read();
    // A file of another run (a later start's) is not ours to give back.
    if (left.state != platform::LayoutFile::State::Present || left.saved->owner != program)
        return 0;
    // What did not come back stays in the file for the next start.
    const bool back = platform::giveBack(*screen, *left.saved);
    if (back)
        file.remove();
    return back ? 0 : 1;
}
