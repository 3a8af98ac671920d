// tessala-display-guard WIDTH HEIGHT: started by Tessala when it switches the display; when
// Tessala's end of standard input closes before its last word was "restored" (a crash, kill -9),
// puts the X screen back to WIDTH x HEIGHT.
#include "platform/linux/displayguard.h"
#include "platform/linux/xrandrdisplay.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    if (width <= 0 || height <= 0)
        return 2;

    std::string received;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
        // Only the last word counts; a long run must not grow this.
        if (received.size() > 64)
            received.erase(0, received.size() - 64);
    }
    if (!platform::watcherMustRestore(received))
        return 0;

    alarm(10);  // an X server that stopped answering must not keep us alive
    std::unique_ptr<platform::RandrScreen> screen = platform::RandrScreen::open();
    if (!screen)
        return 1;
    const bool back = screen->switchTo({width, height});
    screen->removeOwnModes();
    return back ? 0 : 1;
}
