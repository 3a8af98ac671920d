// Display mode switches through XRandR 1.2, on a connection of our own to the X server, and the
// desktop's layout written down so that it can be put back exactly, by us or by our watcher.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _XDisplay;

namespace platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// A mode line: pixel clock in Hz and the horizontal and vertical timings, as X wants them.
struct ModeTimings {
    unsigned long dotClock = 0;
    unsigned width = 0, hSyncStart = 0, hSyncEnd = 0, hTotal = 0;
    unsigned height = 0, vSyncStart = 0, vSyncEnd = 0, vTotal = 0;
    bool hSyncNegative = true;  // CVT with standard blanking: -hsync +vsync
    bool vSyncPositive = true;
};

// Millimetres for a screen side of `px` pixels at the density of `mmBefore` over `pxBefore`, or at
// 96 dpi when that is not known.
int millimetresAt(int px, int mmBefore, int pxBefore);

// VESA Coordinated Video Timings with standard blanking, what `cvt W H R` prints.
ModeTimings cvtTimings(int width, int height, double refreshHz = 60.0);

// Creates a mode with these timings, named `name`, on the X server's screen whose root window is
// `root`; returns its id (0 when the server refuses, which arrives as an X error).
unsigned long createMode(_XDisplay* dpy, unsigned long root, const std::string& name, const ModeTimings& t);

// What one CRTC shows: a mode (0: it is dark) of width x height pixels at a place on the screen,
// turned and mirrored as `rotation` says (RandR's bits), on these outputs.
struct CrtcSetting {
    unsigned long crtc = 0;
    unsigned long mode = 0;
    int x = 0, y = 0;
    unsigned rotation = 1;  // RR_Rotate_0
    std::vector<unsigned long> outputs;
    int width = 0, height = 0;  // the mode's, unturned; 0 when dark
    bool operator==(const CrtcSetting&) const = default;

    bool lit() const { return mode != 0; }
    // The part of the screen it covers, turned: its right and bottom edges.
    int right() const;
    int bottom() const;
};

// Everything of the screen's layout that a switch of ours may change: the screen's size in
// pixels and millimetres, every CRTC, and the primary output.
struct DisplayLayout {
    ScreenSize size;
    int mmWidth = 0, mmHeight = 0;
    std::vector<CrtcSetting> crtcs;
    unsigned long primary = 0;
    bool operator==(const DisplayLayout&) const = default;

    // The monitors that show something: outputs on a CRTC that has a mode.
    int litOutputs() const;
    // One line of text (no line break) that fromText() reads back, for a watcher in another process.
    std::string toText() const;
    static std::optional<DisplayLayout> fromText(std::string_view text);
};

// What the program's display, its watcher and the next start need of a screen to switch it and
// give its layout back; RandrScreen below, or a test's double.
class LayoutScreen {
public:
    virtual ~LayoutScreen() = default;
    // The name another program connects to this server by.
    virtual std::string displayName() const = 0;
    // What tells this X server from a later one under the same name: for a server on this
    // machine, its process and that process's start; empty when that cannot be known (a server
    // on another machine, or in another process namespace).
    virtual std::string serverIdentity() const { return {}; }
    virtual ScreenSize size() = 0;
    virtual DisplayLayout layout() = 0;
    // Shows `target` on the one lit monitor (see RandrScreen); false and nothing changed otherwise.
    virtual bool showOnOneMonitor(ScreenSize target) = 0;
    // Sets the layout; true when the layout afterwards is the one given.
    virtual bool apply(const DisplayLayout& wanted) = 0;
    // Removes the modes the program made that no CRTC shows any more.
    virtual void removeOwnModes() = 0;
};

// The screen of an X server with RandR 1.2 or later.
//
// The connection stays open for the object's life: an X server may drop a mode, and with it the
// switch, when the client that made the mode goes away.
class RandrScreen final : public LayoutScreen {
public:
    // Empty when no X server answers at displayName (null: $DISPLAY) or it has no RandR 1.2.
    static std::unique_ptr<RandrScreen> open(const char* displayName = nullptr);
    ~RandrScreen() override;
    RandrScreen(const RandrScreen&) = delete;
    RandrScreen& operator=(const RandrScreen&) = delete;

    std::string displayName() const override;
    std::string serverIdentity() const override;
    ScreenSize size() override;
    std::vector<ScreenSize> sizeList();  // the RandR 1.1 sizes (the server probes its outputs for them)
    DisplayLayout layout() override;
    // Whether this is the X server of a Wayland desktop, whose modes only pretend to switch.
    bool onXwayland();
    // Whether a CRTC that shows something is scaled or transformed, or pans: a switch would not
    // keep that, so the desktop could not be given back as it was.
    bool transformedOrPanning();

    // Shows `target` on the one lit monitor: a mode of that size from the output's own list, or
    // one we make (named "tessala-WxH"), at the screen's top left corner, with the monitor's
    // rotation, and the screen cut to that size, its density kept. Refused (false, nothing
    // changed) unless exactly one output is lit. True when the screen has that size and the
    // monitor shows that mode afterwards; otherwise the layout from before is put back.
    bool showOnOneMonitor(ScreenSize target) override;
    // Sets a layout: every CRTC's mode, place, rotation and outputs, the screen's size in pixels
    // and millimetres, the primary output. Only modes the server has are used; none is made up.
    // True when the layout afterwards is the one given.
    bool apply(const DisplayLayout& wanted) override;
    // Removes the modes we made ("tessala-...") that no output shows any more.
    void removeOwnModes() override;
    // The modes we made that the server still has.
    int ownModes();

private:
    RandrScreen(_XDisplay* dpy, int version);
    // The screen's size in millimetres, as the server has it now.
    std::pair<int, int> millimetres();

    _XDisplay* dpy_;
    unsigned long root_;
    int version_;  // RandR's: major * 100 + minor
};

}  // namespace platform
