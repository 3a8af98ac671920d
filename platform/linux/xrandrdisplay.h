// Display mode switches through XRandR, on a connection of our own to the X server.
#pragma once

#include "platform/services.h"

#include <memory>
#include <optional>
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

// VESA Coordinated Video Timings with standard blanking, what `cvt W H R` prints.
ModeTimings cvtTimings(int width, int height, double refreshHz = 60.0);

// The screen of an X server with the RandR extension. switchTo uses the RandR 1.1 size list
// when it holds the size; otherwise it gives the first output a mode of that size (an existing
// one or one we make, named "tessala-WxH") through RandR 1.2 and resizes the screen around it.
// Switching back to the size such a switch left puts the output's own mode back and removes
// the mode we made. A switch that the server refuses is undone, so the screen keeps its size.
//
// The connection stays open for the object's life: an X server may drop a mode, and with it the
// switch, when the client that made the mode goes away.
class RandrScreen {
public:
    // Empty when no X server answers at displayName (null: $DISPLAY) or it has no RandR 1.2.
    static std::unique_ptr<RandrScreen> open(const char* displayName = nullptr);
    ~RandrScreen();
    RandrScreen(const RandrScreen&) = delete;
    RandrScreen& operator=(const RandrScreen&) = delete;

    ScreenSize size();
    std::vector<ScreenSize> sizeList();  // the RandR 1.1 sizes
    // True when the screen has that size afterwards.
    bool switchTo(ScreenSize target);
    // Removes the modes we made ("tessala-...") that no output shows any more.
    void removeOwnModes();

private:
    explicit RandrScreen(_XDisplay* dpy);
    bool switchBySizeList(ScreenSize target);
    bool switchByOutputMode(ScreenSize target);
    bool putBackOutputMode();

    // How the output was before a RandR 1.2 switch of ours.
    struct Before {
        ScreenSize screen;
        int screenMmWidth = 0, screenMmHeight = 0;
        unsigned long output = 0, crtc = 0, mode = 0;
        int x = 0, y = 0;
        unsigned short rotation = 1;
    };

    _XDisplay* dpy_;
    unsigned long root_;
    std::optional<Before> before_;
};

// The program's display over a RandrScreen.
class XrandrDisplay final : public Display {
public:
    explicit XrandrDisplay(std::unique_ptr<RandrScreen> screen) : screen_(std::move(screen)) {}
    QSize screenSize() override;
    void switchTo(QSize size) override;

private:
    std::unique_ptr<RandrScreen> screen_;
};

}  // namespace platform
