// Watches the four balls of a board shown at the screen's top-left corner (or where
// BALLWATCH_BOARD="X Y SCALE" says the board shows, scaled) and tells which light up.
//
//   ballwatch calibrate MS              samples MS ms and prints one threshold per ball
//   ballwatch watch T1 T2 T3 T4 N MS    prints the numbers (1-4) of the next N balls to light up
//   ballwatch rest T1 T2 T3 T4 B MS     waits until ball B (0: none) has lit up, then until all
//                                       four are dim again: a press shown and the balls released
//   ballwatch log T1 T2 T3 T4           prints "ms ball on|off" for every change, until killed
//   ballwatch places                    prints "name x y" for the points a player clicks, and the
//                                       high-score panel as "panel X,Y WxH"
//
// A ball is bright when the colour sum at the centre of its picture is above its threshold;
// calibrate while the attract animation runs, so that every ball is seen dim and bright.
#include "ui/layout.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Where the board shows on the screen: its top-left corner and screen pixels per board pixel,
// from BALLWATCH_BOARD="X Y SCALE" (a scaled board); at the corner, one to one, without it.
struct BoardBox {
    double x = 0, y = 0, scale = 1;
};

BoardBox boardBox()
{
    BoardBox box;
    if (const char* given = std::getenv("BALLWATCH_BOARD"))
        if (std::sscanf(given, "%lf %lf %lf", &box.x, &box.y, &box.scale) != 3 || box.scale <= 0)
            box = BoardBox{};
    return box;
}

std::array<long, layout::kBallCount> sample(Display* dpy)
{
    static const BoardBox box = boardBox();
    std::array<long, layout::kBallCount> sums{};
    const Window root = DefaultRootWindow(dpy);
    for (int i = 0; i < layout::kBallCount; ++i) {
        const layout::Rect& b = layout::kBall[static_cast<std::size_t>(i)];
        const layout::Rect& p = layout::kBallPictureSize[static_cast<std::size_t>(i)];
        const int x = static_cast<int>(box.x + (b.x + p.w / 2) * box.scale);
        const int y = static_cast<int>(box.y + (b.y + p.h / 2) * box.scale);
        XImage* img = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img)
            continue;
        const unsigned long px = XGetPixel(img, 0, 0);
        sums[static_cast<std::size_t>(i)] = static_cast<long>(((px >> 16) & 0xff) + ((px >> 8) & 0xff) + (px & 0xff));
        XDestroyImage(img);
    }
    return sums;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "places") == 0) {
        auto centre = [](const char* name, const layout::Rect& r) {
            std::printf("%s %d %d\n", name, r.x + r.w / 2, r.y + r.h / 2);
        };
        for (int i = 0; i < layout::kBallCount; ++i) {
            const layout::Rect& b = layout::kBall[static_cast<std::size_t>(i)];
            const layout::Rect& p = layout::kBallPictureSize[static_cast<std::size_t>(i)];
            std::printf("ball%d %d %d\n", i + 1, b.x + p.w / 2, b.y + p.h / 2);
        }
        centre("start-zone", layout::kStartZone);
        centre("start-lit", layout::kStartLit);
        const layout::Rect& t = layout::kHighScorePanel;
        std::printf("panel %d,%d %dx%d\n", t.x, t.y, t.w, t.h);
        std::printf("board 0,0 %dx%d\n", layout::kBoardWidth, layout::kBoardHeight);
        return 0;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "ballwatch: no X display\n");
        return 2;
    }
    struct Closer {
        Display* d;
        ~Closer() { XCloseDisplay(d); }
    } closer{dpy};
    if (argc == 3 && std::strcmp(argv[1], "calibrate") == 0) {
        // How often each ball showed each colour sum. The attract animation lights one ball at a
        // time, so a ball's dim look is the one it shows most; its bright look is the one it shows
        // most of those well above that. A look seen only in passing (the splash going, an area
        // not yet repainted) decides neither.
        std::array<std::map<long, int>, layout::kBallCount> seen;
        const double end = nowMs() + std::atof(argv[2]);
        while (nowMs() < end) {
            const auto s = sample(dpy);
            for (std::size_t i = 0; i < s.size(); ++i)
                ++seen[i][s[i]];
            usleep(3000);
        }
        auto mostSeen = [](const std::map<long, int>& counts, long above) {
            long best = -1;
            int bestCount = 0;
            for (const auto& [sum, count] : counts)
                if (sum > above && count > bestCount)
                    best = sum, bestCount = count;
            return best;
        };
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const long dim = mostSeen(seen[i], -1);
            const long bright = mostSeen(seen[i], dim + 40);
            if (bright < 0) {
                std::fprintf(stderr, "ballwatch: ball %zu never looked bright (dim colour sum %ld)\n", i + 1, dim);
                return 1;
            }
            std::printf("%ld%c", (dim + bright) / 2, i + 1 < seen.size() ? ' ' : '\n');
        }
        return 0;
    }
    if (argc == 6 && std::strcmp(argv[1], "log") == 0) {
        std::array<long, layout::kBallCount> threshold{};
        for (std::size_t i = 0; i < threshold.size(); ++i)
            threshold[i] = std::atol(argv[2 + i]);
        std::array<int, layout::kBallCount> was{-1, -1, -1, -1};
        const double t0 = nowMs();
        for (;;) {
            const auto s = sample(dpy);
            for (std::size_t i = 0; i < was.size(); ++i) {
                const int bright = s[i] > threshold[i] ? 1 : 0;
                if (bright != was[i])
                    std::printf("%.0f %zu %s %ld\n", nowMs() - t0, i + 1, bright ? "on" : "off", s[i]);
                was[i] = bright;
            }
            std::fflush(stdout);
            usleep(3000);
        }
    }
    if (argc == 8 && std::strcmp(argv[1], "watch") == 0) {
        std::array<long, layout::kBallCount> threshold{};
        for (std::size_t i = 0; i < threshold.size(); ++i)
            threshold[i] = std::atol(argv[2 + i]);
        const int wanted = std::atoi(argv[6]);
        const double end = nowMs() + std::atof(argv[7]);
        // A ball already bright when the watch starts is not a new light.
        auto s = sample(dpy);
        std::array<bool, layout::kBallCount> was{};
        for (std::size_t i = 0; i < was.size(); ++i)
            was[i] = s[i] > threshold[i];
        int seen = 0;
        while (seen < wanted && nowMs() < end) {
            s = sample(dpy);
            for (std::size_t i = 0; i < was.size(); ++i) {
                const bool bright = s[i] > threshold[i];
                if (bright && !was[i]) {
                    std::printf("%zu\n", i + 1);
                    std::fflush(stdout);
                    ++seen;
                }
                was[i] = bright;
            }
            usleep(3000);
        }
        if (seen < wanted) {
            std::fprintf(stderr, "ballwatch: saw %d of %d balls light up\n", seen, wanted);
            return 1;
        }
        return 0;
    }
    if (argc == 8 && std::strcmp(argv[1], "rest") == 0) {
        std::array<long, layout::kBallCount> threshold{};
        for (std::size_t i = 0; i < threshold.size(); ++i)
            threshold[i] = std::atol(argv[2 + i]);
        const int ball = std::atoi(argv[6]);
        const double end = nowMs() + std::atof(argv[7]);
        bool pressSeen = ball < 1 || ball > layout::kBallCount;
        while (nowMs() < end) {
            const auto s = sample(dpy);
            bool anyBright = false;
            for (std::size_t i = 0; i < s.size(); ++i)
                anyBright = anyBright || s[i] > threshold[i];
            if (!pressSeen)
                pressSeen = s[static_cast<std::size_t>(ball - 1)] > threshold[static_cast<std::size_t>(ball - 1)];
            else if (!anyBright)
                return 0;
            usleep(3000);
        }
        std::fprintf(stderr, "ballwatch: %s\n",
                     pressSeen ? "the balls did not come back to rest" : "the pressed ball did not light up");
        return 1;
    }
    std::fprintf(stderr, "usage: ballwatch calibrate MS | watch T1 T2 T3 T4 N MS | rest T1 T2 T3 T4 B MS | places\n");
    return 2;
}
