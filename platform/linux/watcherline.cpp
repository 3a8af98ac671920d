// What the watcher hears on its line.
#include "platform/linux/watcherline.h"

namespace platform {

void WatcherNotes::hear(std::string_view bytes)
{
    // A line far longer than any desktop's is nothing we said: it is skipped whole.
    constexpr std::size_t kLongestLine = 64 * 1024;
    for (const char c : bytes) {
        if (c == '\n') {
            if (!overlong_)
                take(line_);
            line_.clear();
            overlong_ = false;
        } else if (line_.size() < kLongestLine) {
            line_ += c;
        } else {
            overlong_ = true;
        }
    }
}

void WatcherNotes::take(std::string_view line)
{
    if (line == kGuardSwitched) {
        switched_ = true;
    } else if (line == kGuardRestored) {
        switched_ = false;
    } else if (line.size() > kGuardDesktop.size() && line.substr(0, kGuardDesktop.size()) == kGuardDesktop
               && line[kGuardDesktop.size()] == ' ') {
        desktop_ = line.substr(kGuardDesktop.size() + 1);
    }
}

std::optional<std::string> WatcherNotes::desktopToPutBack() const
{
    if (!switched_ || desktop_.empty())
        return std::nullopt;
    return desktop_;
}

}  // namespace platform
