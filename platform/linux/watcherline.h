// The line between Tessala and its display watcher (tessala-display-guard), and what a display
// needs to be watched: its desktop written down as text.
#pragma once

#include "platform/services.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The line between the program and its watcher, a word and its text a line. The watcher says
// "ready" once it is connected to the display and can put a desktop back. The program says
// "desktop <text>" with the desktop to put back, written down before a switch away from it,
// "switched" before such a switch and "restored" once the desktop is back.
inline constexpr std::string_view kGuardReady = "ready";
inline constexpr std::string_view kGuardDesktop = "desktop";
inline constexpr std::string_view kGuardSwitched = "switched";
inline constexpr std::string_view kGuardRestored = "restored";

// What the watcher has heard so far, taken in as it comes.
class WatcherNotes {
public:
    void hear(std::string_view bytes);
    // The desktop to put back when the line closes now: the last one written down, when the
    // program's last whole word was "switched". A line cut off by the end counts for nothing.
    std::optional<std::string> desktopToPutBack() const;

private:
    void take(std::string_view line);

    std::string line_;
    bool overlong_ = false;
    std::string desktop_;
    bool switched_ = false;
};

// A display whose desktop can be written down as text, from which the watcher, a process of its
// own, puts it back the same way the display itself does.
class GuardedDisplay : public Display {
public:
    // Writes the desktop down as it is now; the next switch back to the desktop's size puts this
    // one back.
    virtual std::string recordDesktop() = 0;
    // Whether the display shows a switch of ours, so that the desktop is still to be put back.
    virtual bool switchedAway() = 0;
};

}  // namespace platform
