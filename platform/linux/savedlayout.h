// The desktop's layout as it was before the program switched the display: one record, kept in a
// file of the user's runtime folder while the display is switched, so that the program, its
// watcher (tessala-display-guard) and the next start all give back the same layout.
#pragma once

#include "platform/linux/xrandrdisplay.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The watcher's one word on its line to the program: it is connected to the display and stands by.
inline constexpr std::string_view kGuardReady = "ready";

struct SavedLayout {
    std::string display;  // the X display it belongs to, as a program connects to it
    std::string server;  // that X server's identity (LayoutScreen::serverIdentity), may be empty
    long owner = 0;  // the process that switched the display
    unsigned long crtc = 0;  // the CRTC that the switch changes
    DisplayLayout layout;  // everything as it was before the switch
    bool operator==(const SavedLayout&) const = default;

    std::string toText() const;
    // Empty for anything toText() did not write, or that names no CRTC of its layout.
    static std::optional<SavedLayout> fromText(std::string_view text);
};

// What the layout should be when the display is given back, from the saved layout and the one
// the screen has now. The CRTC the switch changed gets its mode, place, rotation and outputs
// back; every other CRTC stays as it is now, so that a monitor lit since the switch stays lit.
// Those are moved, all by the same step to the right, only when one of them would cover the
// restored monitor. The screen is the saved size, grown to hold every lit monitor; its
// millimetres are the saved ones, or at the saved density when it grew. The primary output is
// the one the screen has now.
DisplayLayout restorePlan(const SavedLayout& saved, const DisplayLayout& now);

// The monitor the switch changed as it was saved, for a message: "1024x768+0+0".
std::string describeMonitor(const SavedLayout& saved);

// Gives the saved layout back on `screen` (restorePlan) and removes the modes the program made.
// True when the layout afterwards is the plan.
bool giveBack(LayoutScreen& screen, const SavedLayout& saved);

// The file that holds the saved layout while the display is switched.
class LayoutFile {
public:
    explicit LayoutFile(std::string path) : path_(std::move(path)) { }
    const std::string& path() const { return path_; }

    enum class State { Absent, Damaged, Present };
    struct Contents {
        State state = State::Absent;
        std::optional<SavedLayout> saved;  // when Present
    };
    // Damaged: unreadable, not ours (another owner, writable by others, not a plain file), or
    // not a saved layout.
    Contents read() const;
    // Written whole or not at all (a file beside it, then renamed over it), readable by the user
    // alone (0600), on disk before this returns true.
    bool write(const SavedLayout& saved) const;
    // True when no file is left under the name.
    bool remove() const;

private:
    std::string path_;
};

// The layout file's lock, held for its life (flock on the file's path with ".lock" added): the
// program, its watcher and the next start give the display back one at a time. The lock's file
// goes when the last holder leaves no layout file behind. It is a file of the user's alone (see
// openPrivateFile): a link, a file of another owner or one that others may open is no lock, and
// is never waited on. Its holders are the user's own processes, each done within seconds; the
// lock is waited on for `wait` at most, and held() says whether it was had.
class LayoutFileLock {
public:
    static constexpr std::chrono::milliseconds kWait{3000};

    explicit LayoutFileLock(const LayoutFile& file, std::chrono::milliseconds wait = kWait);
    ~LayoutFileLock();
    LayoutFileLock(const LayoutFileLock&) = delete;
    LayoutFileLock& operator=(const LayoutFileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    std::string layoutPath_;
    std::string lockPath_;
    int fd_ = -1;
};

// At the start, once the program holds its single-copy lock: a layout file left by a run that
// died with the display switched is given back on the display it names, as the run's own end
// would have (the monitor it switched gets its saved mode back, whatever it shows now), and
// removed. Only on the X server it was saved from: a new server under the same display name is
// left as it is, and only the file goes. (Where the file cannot tell the server, as for a
// server on another machine, only while that monitor still shows `boardSize`.) A damaged file,
// or one for a display that no longer answers, is removed. Returns what it did, for a line on
// standard error; empty when there was no file. Nothing is done while the
// lock cannot be had.
std::string giveBackLeftLayout(const LayoutFile& file, ScreenSize boardSize);

}  // namespace platform
