// tessala-display-guard DISPLAY: started by Tessala before it may switch the display. It connects
// to the X display DISPLAY, says "ready" on its standard input (a socket to Tessala), and listens.
// When Tessala's end of the line closes while the display is switched (a crash, kill -9), it puts
// back the desktop Tessala wrote down, the way Tessala itself would.
#include "platform/linux/displayguard.h"
#include "platform/linux/xrandrdisplay.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace {

// An X server that stopped answering must not keep us alive.
constexpr unsigned kLongestXWaitSeconds = 10;

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    alarm(kLongestXWaitSeconds);
    const std::unique_ptr<platform::RandrScreen> screen = platform::RandrScreen::open(argv[1]);
    alarm(0);
    if (!screen)
        return 1;
    const std::string ready = std::string(platform::kGuardReady) + '\n';
    if (::write(0, ready.data(), ready.size()) != static_cast<ssize_t>(ready.size()))
        return 1;

    platform::WatcherNotes notes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        notes.hear(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    const std::optional<std::string> text = notes.desktopToPutBack();
    if (!text)
        return 0;
    const std::optional<platform::DisplayLayout> desktop = platform::DisplayLayout::fromText(*text);
    if (!desktop)
        return 1;
    alarm(kLongestXWaitSeconds);
    const bool back = screen->apply(*desktop);
    screen->removeOwnModes();
    return back ? 0 : 1;
}
