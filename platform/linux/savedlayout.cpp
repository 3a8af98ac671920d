// The saved layout: its text, its file, and the layout that gives it back.
#include "platform/linux/savedlayout.h"

#include "core/filelock.h"
#include "core/wholefile.h"
#include "platform/linux/privatefolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sstream>

namespace platform {

namespace {

constexpr std::string_view kHeading = "tessala display layout 2";
// Written by earlier versions, without the server's identity: still given back.
constexpr std::string_view kFirstHeading = "tessala display layout 1";
// Far more than any layout's text; a bigger file is not ours.
constexpr off_t kLargestFile = 64 * 1024;

// Rectangles that only share an edge, where one's right() equals the other's x or bottom() equals
// the other's y, do not count as overlapping, so a monitor placed just beside the restored one is
// not moved.
bool overlap(const CrtcSetting& a, const CrtcSetting& b)
{
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

}  // namespace

std::string SavedLayout::toText() const
{
    std::ostringstream out;
    // One key and value per line, in the order fromText reads them. An empty server is written as
    // "-" so the line still has a value after its space, since fromText rejects a key with nothing
    // after it.
    out << kHeading << '\n'
        << "display " << display << '\n'
        << "server " << (server.empty() ? std::string("-") : server) << '\n'
        << "owner " << owner << '\n'
        << "crtc " << crtc << '\n'
        << "layout " << layout.toText() << '\n';
    return out.str();
}

std::optional<SavedLayout> SavedLayout::fromText(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::string line;
    // Gives what follows "key " on the next line. It gives nothing for a missing line, a line that
    // is just the key, another key such as "crtcs 63" for "crtc", or a line that getline ended at
    // end of text rather than at '\n'. So every line, the last too, must end with a newline, as
    // toText writes it.
    const auto next = [&](std::string_view key) -> std::optional<std::string> {
        if (!std::getline(in, line) || in.eof() || line.size() <= key.size() || !line.starts_with(key)
            || line[key.size()] != ' ')
            return std::nullopt;
        return line.substr(key.size() + 1);
    };
    if (!std::getline(in, line) || (line != kHeading && line != kFirstHeading))
        return std::nullopt;
    // Text under the first heading has no server line; "-" stands in for it so that it is read as
    // an empty server.
    const bool withServer = line == kHeading;
    SavedLayout s;
    const std::optional<std::string> display = next("display");
    const std::optional<std::string> server = withServer ? next("server") : std::optional<std::string>("-");
    const std::optional<std::string> owner = next("owner");
    const std::optional<std::string> crtc = next("crtc");
    const std::optional<std::string> layout = next("layout");
    // Anything after the layout line, even a blank line, makes the whole text rejected.
    if (!display || !server || !owner || !crtc || !layout || in.peek() != std::char_traits<char>::eof())
        return std::nullopt;
    // The server must be one word; "-" is read back as an empty server.
    if (server->empty() || server->find_first_of(" \t") != std::string::npos)
        return std::nullopt;
    s.server = *server == "-" ? std::string() : *server;
    if (display->empty() || display->find_first_of(" \t") != std::string::npos)
        return std::nullopt;
    s.display = *display;
    std::istringstream ownerIn(*owner), crtcIn(*crtc);
    // Each number must be the whole value: "12x" stops ownerIn short of its end and is rejected.
    // The owner must be positive.
    if (!(ownerIn >> s.owner) || !ownerIn.eof() || s.owner <= 0 || !(crtcIn >> s.crtc) || !crtcIn.eof())
        return std::nullopt;
    std::optional<DisplayLayout> l = DisplayLayout::fromText(*layout);
    if (!l)
        return std::nullopt;
    s.layout = std::move(*l);
    // The switch changes a monitor that was lit.
    const auto changed = std::find_if(s.layout.crtcs.begin(), s.layout.crtcs.end(),
                                      [&](const CrtcSetting& c) { return c.crtc == s.crtc; });
    // Every SavedLayout that fromText returns has its CRTC in its layout, lit, so restorePlan and
    // describeMonitor find it.
    if (changed == s.layout.crtcs.end() || !changed->lit())
        return std::nullopt;
    return s;
}

DisplayLayout restorePlan(const SavedLayout& saved, const DisplayLayout& now)
{
    const auto found = std::find_if(saved.layout.crtcs.begin(), saved.layout.crtcs.end(),
                                    [&](const CrtcSetting& c) { return c.crtc == saved.crtc; });
    // fromText never gives such a record, but one built in code can; the saved layout is then
    // given back whole.
    if (found == saved.layout.crtcs.end())
        return saved.layout;
    const CrtcSetting& back = *found;

    // Starting from the current layout keeps every CRTC lit since the switch.
    DisplayLayout plan = now;
    bool placed = false, covered = false;
    int leftmost = INT_MAX;
    for (CrtcSetting& c : plan.crtcs) {
        if (c.crtc == back.crtc) {
            // The switched CRTC takes its saved setting whole, outputs included.
            c = back;
            placed = true;
            continue;
        }
        // An output shows on one CRTC at a time: the restored monitor's own are taken back.
        std::erase_if(c.outputs, [&](unsigned long o) {
            return std::find(back.outputs.begin(), back.outputs.end(), o) != back.outputs.end();
        });
        // A CRTC whose outputs were all taken back by the restored monitor is reset to a blank
        // setting that keeps only its CRTC number.
        if (c.lit() && c.outputs.empty())
            c = CrtcSetting{c.crtc, 0, 0, 0, 1, {}, 0, 0};
        if (!c.lit())
            continue;
        // leftmost and covered come only from CRTCs still lit here, never from the restored one
        // itself.
        leftmost = std::min(leftmost, c.x);
        covered = covered || (back.lit() && overlap(c, back));
    }
    if (!placed)
        plan.crtcs.push_back(back);
    if (covered) {
        // All of them by the same step, so that they keep their places to each other.
        const int step = back.right() - leftmost;
        for (CrtcSetting& c : plan.crtcs)
            if (c.crtc != back.crtc && c.lit())
                c.x += step;
    }

    // The size starts at the saved one and only grows: saved 1920x1080 with a monitor now reaching
    // right 2944 gives 2944x1080.
    plan.size = saved.layout.size;
    for (const CrtcSetting& c : plan.crtcs) {
        if (!c.lit())
            continue;
        plan.size.width = std::max(plan.size.width, c.right());
        plan.size.height = std::max(plan.size.height, c.bottom());
    }
    const DisplayLayout& was = saved.layout;
    // An unchanged dimension keeps its saved millimetres exactly; a grown one gets them from
    // millimetresAt with the saved millimetres and pixels.
    plan.mmWidth
        = plan.size.width == was.size.width ? was.mmWidth : millimetresAt(plan.size.width, was.mmWidth, was.size.width);
    plan.mmHeight = plan.size.height == was.size.height
        ? was.mmHeight
        : millimetresAt(plan.size.height, was.mmHeight, was.size.height);
    plan.primary = now.primary;
    return plan;
}

std::string describeMonitor(const SavedLayout& saved)
{
    // Example: a saved CRTC of width 1280, height 1024 at 1920,0 gives "1280x1024+1920+0"; "?"
    // when the CRTC is not in the layout.
    for (const CrtcSetting& c : saved.layout.crtcs)
        if (c.crtc == saved.crtc)
            return std::to_string(c.width) + "x" + std::to_string(c.height) + "+" + std::to_string(c.x) + "+"
                + std::to_string(c.y);
    return "?";
}

bool giveBack(LayoutScreen& screen, const SavedLayout& saved)
{
    // The plan is made from the screen's layout at the moment of the call. The modes are removed
    // whatever apply returned, and only after it.
    const bool back = screen.apply(restorePlan(saved, screen.layout()));
    screen.removeOwnModes();
    return back;
}

LayoutFile::Contents LayoutFile::read() const
{
    // O_NOFOLLOW makes a link at the path fail with an error other than ENOENT, so it counts as
    // Damaged. O_NONBLOCK keeps a FIFO there from blocking the open; fstat's S_ISREG then rejects
    // it.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {errno == ENOENT ? State::Absent : State::Damaged, std::nullopt};
    struct stat st { };
    std::string text;
    // Checked on the opened descriptor, so they hold for the very file read, not for whatever the
    // path names later.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size <= kLargestFile;
    while (ok) {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        // The size is checked again while reading, as the file may have grown since fstat.
        ok = text.size() <= static_cast<std::size_t>(kLargestFile);
    }
    ::close(fd);
    // Any failure after open (stat, read, parse) is Damaged; only ENOENT at open is Absent.
    std::optional<SavedLayout> saved = ok ? SavedLayout::fromText(text) : std::nullopt;
    if (!saved)
        return {State::Damaged, std::nullopt};
    return {State::Present, std::move(saved)};
}

bool LayoutFile::write(const SavedLayout& saved) const
{
    core::WholeFile file(path_, 0600);
    file.setMode = 0600;  // whatever an earlier file of that name had
    return core::writeWholeFile(file, saved.toText());
}

// ENOENT counts as success, so the program and its watcher may both remove it. On failure errno
// stays set for removal() to report.
bool LayoutFile::remove() const { return ::unlink(path_.c_str()) == 0 || errno == ENOENT; }

LayoutFileLock::LayoutFileLock(const LayoutFile& file, std::chrono::milliseconds wait)
    : layoutPath_(file.path()), lockPath_(file.path() + ".lock")
{
    using Clock = std::chrono::steady_clock;
    // One deadline for all tries, so retries share the single wait.
    const Clock::time_point deadline = Clock::now() + wait;
    // The holder that leaves no layout behind removes the lock's file too: whoever waited on that
    // file then holds a lock on a name that is gone, and takes the lock again on the file now there.
    for (;;) {
        fd_ = openPrivateFile(lockPath_);
        if (fd_ < 0)
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Never given a negative wait, even once the deadline has passed.
        if (!core::lockWithin(fd_, std::max(left, std::chrono::milliseconds(0)))) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        struct stat held { };
        struct stat named { };
        // Same device and inode means the locked file is the one the name gives now; lstat does
        // not follow a link put at the name.
        if (::fstat(fd_, &held) == 0 && ::lstat(lockPath_.c_str(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return;
        ::close(fd_);
        fd_ = -1;
        if (Clock::now() >= deadline)
            return;
    }
}

LayoutFileLock::~LayoutFileLock()
{
    if (fd_ < 0)
        return;
    // Nothing left to give back: nothing of ours stays in the folder.
    struct stat st { };
    // The lock's file is unlinked before close, while the lock is still held, so a waiter that
    // gets it next finds the name gone and retries in the constructor's loop.
    if (::lstat(layoutPath_.c_str(), &st) != 0 && errno == ENOENT)
        ::unlink(lockPath_.c_str());
    ::close(fd_);
}

namespace {

// "removed", or why it could not be.
std::string removal(const LayoutFile& file)
{
    // errno is read right after remove() fails, before any other call can change it.
    if (file.remove())
        return "removed";
    return std::string("could not be removed (") + std::strerror(errno) + ")";
}

}  // namespace

std::string giveBackLeftLayout(const LayoutFile& file, ScreenSize boardSize)
{
    const LayoutFileLock lock(file);
    if (!lock.held()) {
        struct stat st { };
        // No lock and no layout file: nothing to report.
        if (::lstat(file.path().c_str(), &st) != 0 && errno == ENOENT)
            return {};
        return "the saved display layout " + file.path() + " is left alone: its lock " + file.path()
            + ".lock cannot be taken";
    }
    // Read under the lock, so no other holder writes or gives back the layout in between.
    const LayoutFile::Contents left = file.read();
    if (left.state == LayoutFile::State::Absent)
        return {};
    if (left.state == LayoutFile::State::Damaged)
        return "a damaged saved display layout, " + file.path() + ", " + removal(file);
    const SavedLayout& saved = *left.saved;
    const std::unique_ptr<RandrScreen> screen = RandrScreen::open(saved.display.c_str());
    // The identity is compared only when both are known; a mismatch removes the file and leaves
    // the display untouched.
    if (screen && !saved.server.empty() && screen->serverIdentity() != saved.server)
        return "the display " + saved.display + " is not the X server an earlier run left switched; "
            + "its layout is kept as it is, and the saved one " + removal(file);
    // Without the server's identity: a display that no longer shows the board's size on that
    // monitor may be a new X server under the same name; it is left as it is.
    if (screen && saved.server.empty()) {
        const DisplayLayout now = screen->layout();
        const auto crtc = std::find_if(now.crtcs.begin(), now.crtcs.end(),
                                       [&](const CrtcSetting& c) { return c.crtc == saved.crtc; });
        // The board's size no longer on that monitor: the program's modes are removed, but no
        // layout is applied.
        if (crtc == now.crtcs.end() || !crtc->lit() || ScreenSize{crtc->width, crtc->height} != boardSize) {
            screen->removeOwnModes();
            return "the display " + saved.display + " no longer shows what an earlier run left switched; "
                + "its layout is kept as it is, and the saved one " + removal(file);
        }
    }
    // Removed only once given back, so that a start killed in between leaves it to the next.
    const bool back = screen && giveBack(*screen, saved);
    // The file goes whether or not the layout came back whole.
    const std::string removed = removal(file);
    if (!screen)
        return "the display " + saved.display + " of a layout left by an earlier run does not answer; the layout "
            + removed;
    return back
        ? "gave the display " + saved.display + " back the layout an earlier run left switched; the layout " + removed
        : "gave the display " + saved.display + " back what it could of the layout an earlier run left switched; "
            + "the layout " + removed;
}

}  // namespace platform
