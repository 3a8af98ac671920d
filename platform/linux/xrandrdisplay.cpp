// XRandR mode switching on one monitor through RandR 1.2, and the desktop's layout put back whole.
#include "platform/linux/xrandrdisplay.h"

#include "platform/linux/xerrors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

namespace platform {

// Computes the timings of a mode from its size and refresh rate. For 1920x1080 at 60 Hz the steps
// below give a 173.00 MHz clock, horizontal 1920 2048 2248 2576 and vertical 1080 1083 1088 1120.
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

    // The width drops to a whole number of 8-pixel cells, so 1366 becomes 1360, while the height
    // is kept as given.
    const int h = width - width % kCell;
    const int v = height;
    int vsync = 10;
    // The sync length follows the aspect ratio, checked against the width already cut to cells.
    // 1080 is a multiple of 9 and 1080 * 16 / 9 is 1920, so 1920x1080 takes 5 lines. A size that
    // matches no ratio takes 10.
    if (v % 3 == 0 && v * 4 / 3 == h)
        vsync = 4;
    else if (v % 9 == 0 && v * 16 / 9 == h)
        vsync = 5;
    else if (v % 10 == 0 && v * 16 / 10 == h)
        vsync = 6;
    else if ((v % 4 == 0 && v * 5 / 4 == h) || (v % 9 == 0 && v * 15 / 9 == h))
        vsync = 7;

    // This estimates one line's period: the frame's time minus the least sync and back porch,
    // shared over the visible lines and the front porch. At 60 Hz and 1080 lines that is (16666.7
    // - 550) / 1083, about 14.88 us.
    const double hPeriodUs = (1000000.0 / refreshHz - kMinVsyncBackPorchUs) / (v + kMinVPorch);
    // This gives the lines needed to cover 550 us, plus one: int(550 / 14.88) + 1 = 37. It is
    // never fewer than the sync plus 6, which would be 11 here.
    int vsyncBackPorch = static_cast<int>(kMinVsyncBackPorchUs / hPeriodUs) + 1;
    vsyncBackPorch = std::max(vsyncBackPorch, vsync + kMinVBackPorch);
    const int vTotal = v + vsyncBackPorch + kMinVPorch;

    // The blanking share shrinks as the line period grows, down to 20 percent at the least. At
    // 14.88 us it is 30 - 4.46, about 25.5 percent.
    const double blankPercent = std::max(20.0, kCPrime - kMPrime * hPeriodUs / 1000.0);
    int hBlank = static_cast<int>(h * blankPercent / (100.0 - blankPercent));
    // Blanking is cut to a multiple of 16 pixels, so that each half of it stays a whole number of
    // cells: 658 becomes 656.
    hBlank -= hBlank % (2 * kCell);
    const int hTotal = h + hBlank;
    const int hSyncEnd = h + hBlank / 2;
    int hSyncStart = hSyncEnd - hTotal * kHSyncPercent / 100;
    // This adds what takes the sync start to the next multiple of 8 above it, so 2042 becomes
    // 2048.
    hSyncStart += kCell - hSyncStart % kCell;

    long clockKHz = static_cast<long>(hTotal * 1000.0 / hPeriodUs);
    // The clock is cut down to a 250 kHz step, so 173094 kHz becomes 173000 kHz.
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

// Sends the mode to the server and returns its new id. The mode is not yet attached to any output;
// the caller adds it to one with XRRAddOutputMode.
unsigned long createMode(::Display* dpy, unsigned long root, const std::string& name, const ModeTimings& t)
{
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
    const RRMode mode = XRRCreateMode(dpy, root, info);
    XRRFreeModeInfo(info);
    return mode;
}

namespace {

// Any mode whose name begins with this is treated as one this code made. ownModes() counts them,
// and removeOwnModes() deletes those that no CRTC shows.
constexpr const char* kOwnModePrefix = "tessala-";

// Xlib's default error handler ends the program; a refused request must only undo the switch,
// and a question about a CRTC or output that just went away must only go unanswered. Errors on
// our own connection are counted for it alone (xerrors.h), so nothing process-wide is swapped
// while other threads (the toolkit's) use Xlib.
class ErrorTrap {
public:
    // The sync first lets errors from earlier requests land in the count before it is taken.
    // take() then saves that count in outer_ and starts this trap at zero.
    explicit ErrorTrap(::Display* dpy) : dpy_(dpy)
    {
        XSync(dpy_, False);
        outer_ = xerrors::take(dpy_);
    }
    // The sync lets the errors of this trap's own requests arrive before its count is handed back
    // to whatever counted outside it.
    ~ErrorTrap()
    {
        XSync(dpy_, False);
        xerrors::add(dpy_, outer_);  // a trap around this one hears of these errors too
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the server's answers so far; true when one of them was an error.
    bool failed()
    {
        // The count is never set back inside a trap. Once failed() is true it stays true until the
        // trap ends, so later checks also see an earlier error.
        XSync(dpy_, False);
        return xerrors::count(dpy_) > 0;
    }

private:
    ::Display* dpy_;
    int outer_ = 0;
};

// A unique_ptr deleter that hands the pointer to Xlib's own free function for that structure.
template <typename T, void (*Free)(T*)> struct Freer {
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

// This is a linear search of the resources' modes. It returns null for None and for an id that the
// resources no longer list.
const XRRModeInfo* findMode(const XRRScreenResources* res, RRMode id)
{
    for (int i = 0; i < res->nmode; ++i)
        if (res->modes[i].id == id)
            return &res->modes[i];
    return nullptr;
}

bool sideways(unsigned rotation) { return (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0; }

// The part of the screen a CRTC covers.
ScreenSize extent(const XRRScreenResources* res, const CrtcSetting& c)
{
    // A CRTC without a known mode, a dark one included, covers an empty ScreenSize.
    const XRRModeInfo* m = findMode(res, c.mode);
    if (!m)
        return {};
    const int w = static_cast<int>(m->width), h = static_cast<int>(m->height);
    // A CRTC at x 0 showing a 1920x1080 mode turned by 90 degrees covers 1080 pixels across and
    // 1920 down.
    return sideways(c.rotation) ? ScreenSize{c.x + h, c.y + w} : ScreenSize{c.x + w, c.y + h};
}

// Width and height stay as CrtcSetting sets them by default when the CRTC is dark or its mode is
// not among the resources.
CrtcSetting settingOf(const XRRScreenResources* res, RRCrtc id, const XRRCrtcInfo& info)
{
    CrtcSetting c;
    c.crtc = id;
    c.mode = info.mode;
    c.x = info.x;
    c.y = info.y;
    c.rotation = info.rotation;
    c.outputs.assign(info.outputs, info.outputs + info.noutput);
    if (const XRRModeInfo* m = info.mode != None ? findMode(res, info.mode) : nullptr) {
        c.width = static_cast<int>(m->width);
        c.height = static_cast<int>(m->height);
    }
    return c;
}

// The server held for the length of a change of several steps, so that no other client sees
// or makes a change in between.
class ServerGrab {
public:
    // The destructor flushes so that the ungrab goes out at once. Otherwise it would wait in
    // Xlib's buffer and keep other clients out until the next request.
    explicit ServerGrab(::Display* dpy) : dpy_(dpy) { XGrabServer(dpy_); }
    ~ServerGrab()
    {
        XUngrabServer(dpy_);
        XFlush(dpy_);
    }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    ::Display* dpy_;
};

}  // namespace

// This keeps the old density, counted in 64 bits so large products do not overflow: 600 mm over
// 1920 px gives 400 mm at 1280 px. Without an earlier size it assumes 96 dpi (254 / 960 mm per
// px), so 1920 px gives 508 mm.
int millimetresAt(int px, int mmBefore, int pxBefore)
{
    return mmBefore > 0 && pxBefore > 0 ? static_cast<int>(static_cast<long long>(mmBefore) * px / pxBefore)
                                        : px * 254 / 960;
}

// The right edge on the screen; a turned CRTC spans its mode's height across.
int CrtcSetting::right() const { return x + (sideways(rotation) ? height : width); }

int CrtcSetting::bottom() const { return y + (sideways(rotation) ? width : height); }

// Counts outputs, not CRTCs: one lit CRTC that drives two outputs counts 2. Dark CRTCs add
// nothing.
int DisplayLayout::litOutputs() const
{
    int n = 0;
    for (const CrtcSetting& c : crtcs)
        if (c.mode != None)
            n += static_cast<int>(c.outputs.size());
    return n;
}

// The text is "screen W H mmW mmH primary P", then "crtc id mode w h x y rotation n" with n output
// ids for each CRTC. fromText() reads exactly this order back, so the two change together.
std::string DisplayLayout::toText() const
{
    std::ostringstream out;
    out << "screen " << size.width << ' ' << size.height << ' ' << mmWidth << ' ' << mmHeight << " primary " << primary;
    for (const CrtcSetting& c : crtcs) {
        out << " crtc " << c.crtc << ' ' << c.mode << ' ' << c.width << ' ' << c.height << ' ' << c.x << ' ' << c.y
            << ' ' << c.rotation << ' ' << c.outputs.size();
        for (const unsigned long o : c.outputs)
            out << ' ' << o;
    }
    return out.str();
}

// Any word out of place, a missing number, a negative size or too many CRTCs or outputs rejects
// the whole text.
std::optional<DisplayLayout> DisplayLayout::fromText(std::string_view text)
{
    // Far more than any machine has; a count beyond it is not ours.
    constexpr std::size_t kMostCrtcs = 64, kMostOutputs = 64;
    std::istringstream in{std::string(text)};
    DisplayLayout l;
    std::string word;
    if (!(in >> word) || word != "screen" || !(in >> l.size.width >> l.size.height >> l.mmWidth >> l.mmHeight)
        || !(in >> word) || word != "primary" || !(in >> l.primary))
        return std::nullopt;
    if (l.size.width <= 0 || l.size.height <= 0 || l.mmWidth < 0 || l.mmHeight < 0)
        return std::nullopt;
    while (in >> word) {
        CrtcSetting c;
        std::size_t outputs = 0;
        // The check against kMostCrtcs runs before the push, so a 65th CRTC is refused and at most
        // 64 are kept.
        if (word != "crtc" || !(in >> c.crtc >> c.mode >> c.width >> c.height >> c.x >> c.y >> c.rotation >> outputs)
            || outputs > kMostOutputs || l.crtcs.size() == kMostCrtcs || c.width < 0 || c.height < 0)
            return std::nullopt;
        c.outputs.resize(outputs);
        for (unsigned long& o : c.outputs)
            if (!(in >> o))
                return std::nullopt;
        l.crtcs.push_back(std::move(c));
    }
    // Text is accepted only when reading ran to its end.
    if (!in.eof())
        return std::nullopt;
    return l;
}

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
    // Counting starts before the first RandR request, so an error from the queries below is
    // counted rather than handed to the process-wide handler.
    xerrors::countOn(dpy);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor) || major < 1
        || (major == 1 && minor < 2)) {
        xerrors::forget(dpy);
        XCloseDisplay(dpy);
        return nullptr;
    }
    // The version is kept as one number, major * 100 + minor, so RandR 1.6 is 106.
    return std::unique_ptr<RandrScreen>(new RandrScreen(dpy, major * 100 + minor));
}

RandrScreen::RandrScreen(_XDisplay* dpy, int version) : dpy_(dpy), root_(DefaultRootWindow(dpy)), version_(version)
{
    // Screen change events are what millimetres() feeds to XRRUpdateConfiguration to keep the
    // screen record's millimetres current.
    XRRSelectInput(dpy_, root_, RRScreenChangeNotifyMask);
}

RandrScreen::~RandrScreen()
{
    XCloseDisplay(dpy_);
    // The pointer serves only as a key here, so it is dropped after the connection closes.
    xerrors::forget(dpy_);
}

std::string RandrScreen::displayName() const { return DisplayString(dpy_); }

// Returns "pid@start". The start time tells a later process apart from a server with a reused pid.
// Any failure on the way gives an empty string.
std::string RandrScreen::serverIdentity() const
{
    // The connection's peer, when it is a local socket: the server's process.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(ConnectionNumber(dpy_), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0)
        return {};
    // Its start, in clock ticks since boot: the 22nd field of its stat, after the name in brackets.
    const std::string statPath = "/proc/" + std::to_string(peer.pid) + "/stat";
    std::FILE* f = std::fopen(statPath.c_str(), "re");
    if (!f)
        return {};
    // At most 1023 bytes are read. That is enough to reach field 22 unless the name in brackets is
    // very long, in which case the search below fails and the result is empty.
    char buffer[1024];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    const std::string_view stat(buffer, n);
    // The last bracket is searched for because the name itself may hold spaces or brackets.
    const std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos)
        return {};
    std::size_t at = close + 2;  // the state, the 3rd field
    // Each pass skips one field. After the passes for fields 3 to 21, at points at the start of
    // field 22.
    for (int field = 3; field < 22 && at < stat.size(); ++field) {
        at = stat.find(' ', at);
        if (at == std::string_view::npos)
            return {};
        ++at;
    }
    const std::size_t end = stat.find(' ', at);
    if (at >= stat.size() || end == std::string_view::npos)
        return {};
    return std::to_string(peer.pid) + "@" + std::string(stat.substr(at, end - at));
}

ScreenSize RandrScreen::size()
{
    // The root window's geometry comes from the server, so it follows changes made by anyone.
    Window rootOut = None;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // The reply is not checked, so a failed request gives 0x0.
    XGetGeometry(dpy_, root_, &rootOut, &x, &y, &w, &h, &border, &depth);
    return {static_cast<int>(w), static_cast<int>(h)};
}

// The sizes RandR 1.1 lists for the screen. The list is empty when the server gives no
// configuration.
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

std::pair<int, int> RandrScreen::millimetres()
{
    // The connection's screen record has them from the start, and the events about the screen
    // keep it up to date; asking the server through RandR 1.1 instead would make it probe every
    // output, which a driver may answer with changes of its own.
    XSync(dpy_, False);
    // Every queued event of this connection is taken here. Only RandR's screen events change
    // anything through XRRUpdateConfiguration.
    while (XPending(dpy_) > 0) {
        XEvent e;
        XNextEvent(dpy_, &e);
        XRRUpdateConfiguration(&e);
    }
    return {DisplayWidthMM(dpy_, DefaultScreen(dpy_)), DisplayHeightMM(dpy_, DefaultScreen(dpy_))};
}

DisplayLayout RandrScreen::layout()
{
    // A CRTC that vanishes between the resources and its own query only goes missing from the
    // list; the trap counts the error.
    ErrorTrap trap(dpy_);
    DisplayLayout l;
    l.size = size();
    std::tie(l.mmWidth, l.mmHeight) = millimetres();
    Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
    // Without resources the layout keeps the size and millimetres but lists no CRTC.
    if (!res)
        return l;
    for (int i = 0; i < res->ncrtc; ++i)
        if (CrtcInfo info{XRRGetCrtcInfo(dpy_, res.get(), res->crtcs[i])})
            l.crtcs.push_back(settingOf(res.get(), res->crtcs[i], *info));
    l.primary = XRRGetOutputPrimary(dpy_, root_);
    return l;
}

bool RandrScreen::onXwayland()
{
    ErrorTrap trap(dpy_);
    int opcode = 0, event = 0, error = 0;
    // Either the XWAYLAND extension or an output whose name begins with XWAYLAND counts.
    if (XQueryExtension(dpy_, "XWAYLAND", &opcode, &event, &error))
        return true;
    Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
    for (int i = 0; res && i < res->noutput; ++i) {
        OutputInfo out(XRRGetOutputInfo(dpy_, res.get(), res->outputs[i]));
        if (out && std::strncmp(out->name, "XWAYLAND", 8) == 0)
            return true;
    }
    return false;
}

bool RandrScreen::transformedOrPanning()
{
    if (version_ < 103)  // transforms and panning came with RandR 1.3
        return false;
    ErrorTrap trap(dpy_);
    Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
    for (int i = 0; res && i < res->ncrtc; ++i) {
        CrtcInfo info(XRRGetCrtcInfo(dpy_, res.get(), res->crtcs[i]));
        if (!info || info->mode == None)
            continue;
        XRRCrtcTransformAttributes* attributes = nullptr;
        if (XRRGetCrtcTransform(dpy_, res->crtcs[i], &attributes) && attributes) {
            const XTransform& t = attributes->currentTransform;
            bool identity = true;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    identity = identity && t.matrix[r][c] == (r == c ? XDoubleToFixed(1) : 0);
            XFree(attributes);
            if (!identity)
                return true;
        }
        // A panning area of any nonzero size counts, even one that equals the mode.
        if (XRRPanning* panning = XRRGetPanning(dpy_, res.get(), res->crtcs[i])) {
            const bool pans = panning->width != 0 || panning->height != 0;
            XRRFreePanning(panning);
            if (pans)
                return true;
        }
    }
    return false;
}

// Switches only when exactly one output is lit and the target lies within the server's size range.
// It reuses an existing mode of that size or makes a CVT one. It checks the result by reading it
// back and puts the earlier layout back on any failure.
bool RandrScreen::showOnOneMonitor(ScreenSize target)
{
    if (target.width <= 0 || target.height <= 0)
        return false;
    const DisplayLayout before = layout();
    if (before.litOutputs() != 1)
        return false;
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (!XRRGetScreenSizeRange(dpy_, root_, &minW, &minH, &maxW, &maxH) || target.width < minW || target.height < minH
        || target.width > maxW || target.height > maxH)
        return false;
    const CrtcSetting lit
        = *std::find_if(before.crtcs.begin(), before.crtcs.end(), [](const CrtcSetting& c) { return c.mode != None; });
    const RROutput output = lit.outputs.front();

    // A turned monitor shows the mode's width as the screen's height.
    const bool turned = sideways(lit.rotation);
    // On a monitor turned by 90 degrees, a 1024x768 target needs a 768x1024 mode.
    const unsigned modeW = static_cast<unsigned>(turned ? target.height : target.width);
    const unsigned modeH = static_cast<unsigned>(turned ? target.width : target.height);

    ErrorTrap trap(dpy_);
    RRMode mode = None;
    {
        Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
        OutputInfo out(res ? XRRGetOutputInfo(dpy_, res.get(), output) : nullptr);
        if (!out)
            return false;
        // Only the lit output's own modes are searched. The first non-interlaced one of the exact
        // size is taken.
        for (int i = 0; i < out->nmode && mode == None; ++i) {
            const XRRModeInfo* m = findMode(res.get(), out->modes[i]);
            if (m && m->width == modeW && m->height == modeH && !(m->modeFlags & RR_Interlace))
                mode = m->id;
        }
    }
    if (mode == None) {
        const ModeTimings t = cvtTimings(static_cast<int>(modeW), static_cast<int>(modeH));
        // Such a mode is named "tessala-1024x768", for example, so removeOwnModes() finds it
        // later.
        const std::string name = kOwnModePrefix + std::to_string(modeW) + 'x' + std::to_string(modeH);
        mode = createMode(dpy_, root_, name, t);
        XRRAddOutputMode(dpy_, output, mode);
        if (trap.failed()) {
            removeOwnModes();
            return false;
        }
    }

    // The screen keeps its density: its millimetres shrink with its pixels.
    const int mmW = millimetresAt(target.width, before.mmWidth, before.size.width);
    const int mmH = millimetresAt(target.height, before.mmHeight, before.size.height);
    bool done = false;
    {
        // The grow, the CRTC change and the final size go out under one grab, so no client sees
        // the screen in between.
        ServerGrab grab(dpy_);
        Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
        if (res) {
            // The monitor moves to the top left corner, so the screen must hold it there first.
            const int bigW = std::max(before.size.width, target.width);
            const int bigH = std::max(before.size.height, target.height);
            if (bigW != before.size.width || bigH != before.size.height)
                XRRSetScreenSize(dpy_, root_, bigW, bigH, millimetresAt(bigW, before.mmWidth, before.size.width),
                                 millimetresAt(bigH, before.mmHeight, before.size.height));
            RROutput outputs[] = {output};
            const Status st = XRRSetCrtcConfig(dpy_, res.get(), lit.crtc, CurrentTime, 0, 0, mode,
                                               static_cast<Rotation>(lit.rotation), outputs, 1);
            // The final resize goes out only after the CRTC took the mode without any error in
            // this trap.
            if (st == RRSetConfigSuccess && !trap.failed()) {
                XRRSetScreenSize(dpy_, root_, target.width, target.height, mmW, mmH);
                done = !trap.failed();
            }
        }
    }
    if (done) {
        const DisplayLayout now = layout();
        const auto shown = std::find_if(now.crtcs.begin(), now.crtcs.end(),
                                        [&](const CrtcSetting& c) { return c.crtc == lit.crtc; });
        // The read-back must show the target size, one lit output, and the same CRTC showing the
        // chosen mode at 0,0.
        done = now.size == target && now.litOutputs() == 1 && shown != now.crtcs.end() && shown->mode == mode
            && shown->x == 0 && shown->y == 0;
    }
    if (!done) {
        // The earlier layout comes back first, so a mode of ours is no longer shown and
        // removeOwnModes() can delete it.
        apply(before);
        removeOwnModes();
    }
    return done;
}

// Works in three steps under one grab: CRTCs that are in the way go dark, the screen takes its
// size, then changed CRTCs are lit. The result is true only when the layout read back equals the
// wanted one.
bool RandrScreen::apply(const DisplayLayout& wanted)
{
    {
        ErrorTrap trap(dpy_);
        ServerGrab grab(dpy_);
        Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
        if (!res)
            return false;
        // A CRTC the wanted layout does not name is set dark, its fields left at their defaults.
        const auto wantedFor = [&](RRCrtc crtc) {
            const auto w = std::find_if(wanted.crtcs.begin(), wanted.crtcs.end(),
                                        [&](const CrtcSetting& c) { return c.crtc == crtc; });
            if (w != wanted.crtcs.end())
                return *w;
            CrtcSetting dark;  // a CRTC that was not there is left dark
            dark.crtc = crtc;
            return dark;
        };
        const auto fits = [&](const CrtcSetting& c) {
            const ScreenSize e = extent(res.get(), c);
            return e.width <= wanted.size.width && e.height <= wanted.size.height;
        };

        // First out of the way: a CRTC that is to go dark, to show other outputs, or that would
        // stick out of the screen's new size.
        std::vector<CrtcSetting> changed;
        for (int i = 0; i < res->ncrtc; ++i) {
            CrtcInfo info(XRRGetCrtcInfo(dpy_, res.get(), res->crtcs[i]));
            if (!info)
                continue;
            const CrtcSetting now = settingOf(res.get(), res->crtcs[i], *info);
            const CrtcSetting want = wantedFor(res->crtcs[i]);
            if (now == want)
                continue;
            changed.push_back(want);
            // A lit CRTC goes dark first when it is to be dark, is to show other outputs, or would
            // stick out of the new size. The screen cannot shrink around it, and an output cannot
            // be taken by another CRTC while this one still shows it.
            if (now.mode != None && (want.mode == None || now.outputs != want.outputs || !fits(now)))
                XRRSetCrtcConfig(dpy_, res.get(), now.crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
        }

        // When the wanted layout has no millimetres, the size is set at 96 dpi.
        if (size() != wanted.size || millimetres() != std::pair{wanted.mmWidth, wanted.mmHeight})
            XRRSetScreenSize(dpy_, root_, wanted.size.width, wanted.size.height,
                             wanted.mmWidth > 0 ? wanted.mmWidth : millimetresAt(wanted.size.width, 0, 0),
                             wanted.mmHeight > 0 ? wanted.mmHeight : millimetresAt(wanted.size.height, 0, 0));

        for (CrtcSetting& want : changed) {
            if (want.mode == None)
                continue;  // already dark
            // Such a CRTC stays as the first step left it, so the read-back differs and apply()
            // returns false.
            if (!findMode(res.get(), want.mode))
                continue;  // the mode is gone: no other is made up in its place
            XRRSetCrtcConfig(dpy_, res.get(), want.crtc, CurrentTime, want.x, want.y, want.mode,
                             static_cast<Rotation>(want.rotation), want.outputs.data(),
                             static_cast<int>(want.outputs.size()));
        }
        if (XRRGetOutputPrimary(dpy_, root_) != wanted.primary)
            XRRSetOutputPrimary(dpy_, root_, wanted.primary);
    }
    // The read-back runs after the grab has ended, in a trap of its own.
    return layout() == wanted;
}

int RandrScreen::ownModes()
{
    Resources res(XRRGetScreenResourcesCurrent(dpy_, root_));
    int n = 0;
    // Counts modes of ours that the server still lists, shown or not.
    for (int i = 0; res && i < res->nmode; ++i)
        n += std::string_view(res->modes[i].name, res->modes[i].nameLength).starts_with(kOwnModePrefix) ? 1 : 0;
    return n;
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
        // A mode a CRTC still shows is kept, since the server would refuse to destroy it.
        bool shown = false;
        for (int c = 0; c < res->ncrtc && !shown; ++c) {
            CrtcInfo crtc(XRRGetCrtcInfo(dpy_, res.get(), res->crtcs[c]));
            shown = crtc && crtc->mode == m.id;
        }
        if (shown)
            continue;
        // The mode is taken off every output that lists it before it is destroyed.
        for (int o = 0; o < res->noutput; ++o) {
            OutputInfo out(XRRGetOutputInfo(dpy_, res.get(), res->outputs[o]));
            if (out && std::find(out->modes, out->modes + out->nmode, m.id) != out->modes + out->nmode)
                XRRDeleteOutputMode(dpy_, res->outputs[o], m.id);
        }
        XRRDestroyMode(dpy_, m.id);
    }
}

}  // namespace platform
