// XRandR mode switching: the 1.1 size list first, else a mode of our own on the first output.
#include "platform/linux/xrandrdisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace platform {

ModeTimings cvtTimings(int width, int height, double refreshHz)
{
    // The constants and the rounding follow the VESA CVT 1.1 formula as X's own cvt tool does it,
    // so that a mode made here is the one a user would make by hand.
    constexpr double kMinVsyncBackPorchUs = 550.0;
    constexpr int kMinVPorch = 3;
    constexpr int kMinVBackPorch = 6;
    constexpr double kCPrime = 30.0;
    constexpr double kMPrime = 300.0;
    constexpr int kHSyncPercent = 8;
    constexpr int kCell = 8;
    constexpr long kClockStepKHz = 250;

    const int h = width - width % kCell;
    const int v = height;
    int vsync = 10;
    if (v % 3 == 0 && v * 4 / 3 == h)
        vsync = 4;
    else if (v % 9 == 0 && v * 16 / 9 == h)
        vsync = 5;
    else if (v % 10 == 0 && v * 16 / 10 == h)
        vsync = 6;
    else if ((v % 4 == 0 && v * 5 / 4 == h) || (v % 9 == 0 && v * 15 / 9 == h))
        vsync = 7;

    const double hPeriodUs = (1000000.0 / refreshHz - kMinVsyncBackPorchUs) / (v + kMinVPorch);
    int vsyncBackPorch = static_cast<int>(kMinVsyncBackPorchUs / hPeriodUs) + 1;
    vsyncBackPorch = std::max(vsyncBackPorch, vsync + kMinVBackPorch);
    const int vTotal = v + vsyncBackPorch + kMinVPorch;

    const double blankPercent = std::max(20.0, kCPrime - kMPrime * hPeriodUs / 1000.0);
    int hBlank = static_cast<int>(h * blankPercent / (100.0 - blankPercent));
    hBlank -= hBlank % (2 * kCell);
    const int hTotal = h + hBlank;
    const int hSyncEnd = h + hBlank / 2;
    int hSyncStart = hSyncEnd - hTotal * kHSyncPercent / 100;
    hSyncStart += kCell - hSyncStart % kCell;

    long clockKHz = static_cast<long>(hTotal * 1000.0 / hPeriodUs);
    clockKHz -= clockKHz % kClockStepKHz;

    ModeTimings t;
    t.dotClock = static_cast<unsigned long>(clockKHz) * 1000UL;
    t.width = static_cast<unsigned>(h);
    t.hSyncStart = static_cast<unsigned>(hSyncStart);
    t.hSyncEnd = static_cast<unsigned>(hSyncEnd);
    t.hTotal = static_cast<unsigned>(hTotal);
    t.height = static_cast<unsigned>(v);
    t.vSyncStart = static_cast<unsigned>(v + kMinVPorch);
    t.vSyncEnd = static_cast<unsigned>(v + kMinVPorch + vsync);
    t.vTotal = static_cast<unsigned>(vTotal);
    return t;
}

namespace {

constexpr const char* kOwnModePrefix = "tessala-";

// Xlib's default error handler ends the program; a refused request must only undo the switch.
int xErrors = 0;
int countError(::Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(::Display* dpy) : dpy_(dpy)
    {
        XSync(dpy_, False);
        xErrors = 0;
        previous_ = XSetErrorHandler(countError);
    }
    ~ErrorTrap()
    {
        XSync(dpy_, False);
        XSetErrorHandler(previous_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the server's answers so far; true when one of them was an error.
    bool failed()
    {
        XSync(dpy_, False);
        return xErrors > 0;
    }

private:
    ::Display* dpy_;
    XErrorHandler previous_;
};

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const
    {
        if (p)
            Free(p);
    }
};
using Resources = std::unique_ptr<XRRScreenResources, Freer<XRRScreenResources, XRRFreeScreenResources>>;
using OutputInfo = std::unique_ptr<XRROutputInfo, Freer<XRROutputInfo, XRRFreeOutputInfo>>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, Freer<XRRCrtcInfo, XRRFreeCrtcInfo>>;
using ScreenConfig = std::unique_ptr<XRRScreenConfiguration, Freer<XRRScreenConfiguration, XRRFreeScreenConfigInfo>>;

const XRRModeInfo* findMode(const XRRScreenResources* res, RRMode id)
{
    for (int i = 0; i < res->nmode; ++i)
        if (res->modes[i].id == id)
            return &res->modes[i];
    return nullptr;
}

bool sideways(Rotation r) { return (r & (RR_Rotate_90 | RR_Rotate_270)) != 0; }

// The output the switch acts on: the primary one if it shows something, else the first connected one that does.
RROutput pickOutput(::Display* dpy, Window root, XRRScreenResources* res)
{
    const RROutput primary = XRRGetOutputPrimary(dpy, root);
    RROutput first = None;
    for (int i = 0; i < res->noutput; ++i) {
        OutputInfo info(XRRGetOutputInfo(dpy, res, res->outputs[i]));
        if (!info || info->connection != RR_Connected || info->crtc == None)
            continue;
        if (res->outputs[i] == primary)
            return primary;
        if (first == None)
            first = res->outputs[i];
    }
    return first;
}

}  // namespace

std::unique_ptr<RandrScreen> RandrScreen::open(const char* displayName)
{
    // A server under load may hang up on a new connection now and then; a few more tries cost
    // little next to a display left switched.
    ::Display* dpy = nullptr;
    for (int attempt = 0; attempt < 10 && !dpy; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dpy = XOpenDisplay(displayName);
    }
    if (!dpy)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor)
        || major < 1 || (major == 1 && minor < 2)) {
        XCloseDisplay(dpy);
        return nullptr;
    }
    return std::unique_ptr<RandrScreen>(new RandrScreen(dpy));
}

RandrScreen::RandrScreen(_XDisplay* dpy) : dpy_(dpy), root_(DefaultRootWindow(dpy)) {}

RandrScreen::~RandrScreen() { XCloseDisplay(dpy_); }

ScreenSize RandrScreen::size()
{
    // The root window's geometry comes from the server, so it follows changes made by anyone.
    Window rootOut = None;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(dpy_, root_, &rootOut, &x, &y, &w, &h, &border, &depth);
    return {static_cast<int>(w), static_cast<int>(h)};
}

std::vector<ScreenSize> RandrScreen::sizeList()
{
    std::vector<ScreenSize> list;
    ScreenConfig conf(XRRGetScreenInfo(dpy_, root_));
    if (!conf)
        return list;
    int n = 0;
    const XRRScreenSize* sizes = XRRConfigSizes(conf.get(), &n);
    for (int i = 0; i < n; ++i)
        list.push_back({sizes[i].width, sizes[i].height});
    return list;
}

bool RandrScreen::switchTo(ScreenSize target)
{
    if (target.width <= 0 || target.height <= 0)
        return false;
    if (size() == target)
        return true;
    if (before_ && before_->screen == target)
        return putBackOutputMode();
    if (switchBySizeList(target))
        return true;
    return switchByOutputMode(target);
}

bool RandrScreen::switchBySizeList(ScreenSize target)
{
    ScreenConfig conf(XRRGetScreenInfo(dpy_, root_));
    if (!conf)
        return false;
    int n = 0;
    const XRRScreenSize* sizes = XRRConfigSizes(conf.get(), &n);
    int index = -1;
    for (int i = 0; i < n && index < 0; ++i)
        if (sizes[i].width == target.width && sizes[i].height == target.height)
            index = i;
    if (index < 0)
        return false;
    Rotation rotation = RR_Rotate_0;
    XRRConfigCurrentConfiguration(conf.get(), &rotation);
    ErrorTrap trap(dpy_);
    const Status st = XRRSetScreenConfig(dpy_, conf.get(), root_, index, rotation, CurrentTime);
    return !trap.failed() && st == RRSetConfigSuccess && size() == target;
}

bool RandrScreen::switchByOutputMode(ScreenSize target)
{
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (!XRRGetScreenSizeRange(dpy_, root_, &minW, &minH, &maxW, &maxH) || target.width < minW
        || target.height < minH || target.width > maxW || target.height > maxH)
        return false;

    Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
    if (!res)
        return false;
    const RROutput output = pickOutput(dpy_, root_, res.get());
    if (output == None)
        return false;
    OutputInfo out(XRRGetOutputInfo(dpy_, res.get(), output));
    CrtcInfo crtc(out ? XRRGetCrtcInfo(dpy_, res.get(), out->crtc) : nullptr);
    if (!crtc || crtc->mode == None)
        return false;

    // A turned output shows the mode's width as the screen's height.
    const bool turned = sideways(crtc->rotation);
    const unsigned modeW = static_cast<unsigned>(turned ? target.height : target.width);
    const unsigned modeH = static_cast<unsigned>(turned ? target.width : target.height);

    const ScreenSize now = size();
    if (!before_) {
        Before b;
        b.screen = now;
        ScreenConfig conf(XRRGetScreenInfo(dpy_, root_));
        if (conf) {
            int n = 0;
            Rotation r = RR_Rotate_0;
            const XRRScreenSize* sizes = XRRConfigSizes(conf.get(), &n);
            const int current = XRRConfigCurrentConfiguration(conf.get(), &r);
            if (current >= 0 && current < n) {
                b.screenMmWidth = sizes[current].mwidth;
                b.screenMmHeight = sizes[current].mheight;
            }
        }
        b.output = output;
        b.crtc = out->crtc;
        b.mode = crtc->mode;
        b.x = crtc->x;
        b.y = crtc->y;
        b.rotation = crtc->rotation;
        before_ = b;
    }

    ErrorTrap trap(dpy_);
    RRMode mode = None;
    for (int i = 0; i < out->nmode && mode == None; ++i) {
        const XRRModeInfo* m = findMode(res.get(), out->modes[i]);
        if (m && m->width == modeW && m->height == modeH && !(m->modeFlags & RR_Interlace))
            mode = m->id;
    }
    if (mode == None) {
        const ModeTimings t = cvtTimings(static_cast<int>(modeW), static_cast<int>(modeH));
        const std::string name = kOwnModePrefix + std::to_string(modeW) + 'x' + std::to_string(modeH);
        XRRModeInfo* info = XRRAllocModeInfo(name.c_str(), static_cast<int>(name.size()));
        info->width = t.width;
        info->height = t.height;
        info->dotClock = t.dotClock;
        info->hSyncStart = t.hSyncStart;
        info->hSyncEnd = t.hSyncEnd;
        info->hTotal = t.hTotal;
        info->vSyncStart = t.vSyncStart;
        info->vSyncEnd = t.vSyncEnd;
        info->vTotal = t.vTotal;
        info->modeFlags = (t.hSyncNegative ? RR_HSyncNegative : RR_HSyncPositive)
                          | (t.vSyncPositive ? RR_VSyncPositive : RR_VSyncNegative);
        mode = XRRCreateMode(dpy_, root_, info);
        XRRFreeModeInfo(info);
        XRRAddOutputMode(dpy_, output, mode);
        if (trap.failed()) {
            putBackOutputMode();
            return false;
        }
    }

    const ScreenSize mm{before_->screenMmWidth, before_->screenMmHeight};
    auto millimetres = [&](int px, int mmBefore, int pxBefore) {
        return mmBefore > 0 && pxBefore > 0 ? mmBefore * px / pxBefore : px * 254 / 960;
    };
    const int bigW = std::max(now.width, target.width), bigH = std::max(now.height, target.height);
    if (bigW != now.width || bigH != now.height)
        XRRSetScreenSize(dpy_, root_, bigW, bigH, millimetres(bigW, mm.width, before_->screen.width),
                         millimetres(bigH, mm.height, before_->screen.height));
    RROutput outputs[] = {output};
    const Status st = XRRSetCrtcConfig(dpy_, res.get(), out->crtc, CurrentTime, crtc->x, crtc->y, mode,
                                       crtc->rotation, outputs, 1);
    if (st == RRSetConfigSuccess && !trap.failed())
        XRRSetScreenSize(dpy_, root_, target.width, target.height,
                         millimetres(target.width, mm.width, before_->screen.width),
                         millimetres(target.height, mm.height, before_->screen.height));
    if (st != RRSetConfigSuccess || trap.failed() || size() != target) {
        putBackOutputMode();
        return false;
    }
    return true;
}

bool RandrScreen::putBackOutputMode()
{
    if (!before_)
        return false;
    const Before b = *before_;
    before_.reset();
    Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
    if (!res)
        return false;
    {
        ErrorTrap trap(dpy_);
        const ScreenSize now = size();
        const int bigW = std::max(now.width, b.screen.width), bigH = std::max(now.height, b.screen.height);
        if (bigW != now.width || bigH != now.height)
            XRRSetScreenSize(dpy_, root_, bigW, bigH, b.screenMmWidth, b.screenMmHeight);
        RROutput outputs[] = {b.output};
        XRRSetCrtcConfig(dpy_, res.get(), b.crtc, CurrentTime, b.x, b.y, b.mode, b.rotation, outputs, 1);
        XRRSetScreenSize(dpy_, root_, b.screen.width, b.screen.height,
                         b.screenMmWidth > 0 ? b.screenMmWidth : b.screen.width * 254 / 960,
                         b.screenMmHeight > 0 ? b.screenMmHeight : b.screen.height * 254 / 960);
    }
    removeOwnModes();
    return size() == b.screen;
}

void RandrScreen::removeOwnModes()
{
    Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
    if (!res)
        return;
    ErrorTrap trap(dpy_);
    const std::size_t prefix = std::strlen(kOwnModePrefix);
    for (int i = 0; i < res->nmode; ++i) {
        const XRRModeInfo& m = res->modes[i];
        if (m.nameLength < prefix || std::strncmp(m.name, kOwnModePrefix, prefix) != 0)
            continue;
        bool shown = false;
        for (int c = 0; c < res->ncrtc && !shown; ++c) {
            CrtcInfo crtc(XRRGetCrtcInfo(dpy_, res.get(), res->crtcs[c]));
            shown = crtc && crtc->mode == m.id;
        }
        if (shown)
            continue;
        for (int o = 0; o < res->noutput; ++o) {
            OutputInfo out(XRRGetOutputInfo(dpy_, res.get(), res->outputs[o]));
            if (out && std::find(out->modes, out->modes + out->nmode, m.id) != out->modes + out->nmode)
                XRRDeleteOutputMode(dpy_, res->outputs[o], m.id);
        }
        XRRDestroyMode(dpy_, m.id);
    }
}

QSize XrandrDisplay::screenSize()
{
    const ScreenSize s = screen_->size();
    return {s.width, s.height};
}


void XrandrDisplay::switchTo(QSize size) { screen_->switchTo({size.width(), size.height()}); }

}  // namespace platform
