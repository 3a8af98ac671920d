// Start-up time as the user sees it: from starting the program to its first window mapped and drawn.
//
//   tessala_startwatch WIDTH HEIGHT RGB PROGRAM [ARGS...]
//
// Watches the X server for the first window of WIDTH x HEIGHT to be mapped, then samples the
// pixel at its centre until it shows the colour RGB (hex, e.g. c0c0c0), which is the moment the
// window is on screen with its content; RGB "-" takes the mapping as that moment. Prints "map_ms"
// and "drawn_ms" from just before the program was started, then ends the program: SIGTERM, and
// SIGKILL (with a note on stderr) when it is still there 10 s later. The program's standard
// output goes to /dev/null, so that a program that outlives the watcher holds no pipe of the
// caller's open.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: tessala_startwatch WIDTH HEIGHT RGB PROGRAM [ARGS...]\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const bool anyColour = std::strcmp(argv[3], "-") == 0;
    const unsigned long colour = anyColour ? 0 : std::strtoul(argv[3], nullptr, 16);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "startwatch: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const double t0 = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execv(argv[4], argv + 4);
        _exit(127);
    }

    double mapped = -1, drawn = -1;
    Window win = 0;
    const double deadline = t0 + 30000;
    while (nowMs() < deadline && drawn < 0) {
        if (!win) {
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                if (e.type != MapNotify || win)
                    continue;
                XWindowAttributes a;
                if (XGetWindowAttributes(dpy, e.xmap.window, &a) && a.width == width && a.height == height) {
                    win = e.xmap.window;
                    mapped = nowMs() - t0;
                    if (anyColour)
                        drawn = mapped;
                }
            }
            if (drawn >= 0)
                break;
            if (!win) {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    std::fprintf(stderr, "startwatch: the program ended before its window appeared\n");
                    return 1;
                }
                usleep(200);
                continue;
            }
        }
        XImage* img = XGetImage(dpy, win, width / 2, height / 2, 1, 1, AllPlanes, ZPixmap);
        if (img) {
            const unsigned long px = XGetPixel(img, 0, 0) & 0xffffff;
            XDestroyImage(img);
            if (px == colour)
                drawn = nowMs() - t0;
        }
        if (drawn < 0)
            usleep(200);
    }
    kill(pid, SIGTERM);
    bool ended = false;
    for (const double until = nowMs() + 10000; !ended && nowMs() < until;) {
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (!ended)
            usleep(10000);
    }
    if (!ended) {
        std::fprintf(stderr, "startwatch: the program was still there 10 s after SIGTERM; killed\n");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (drawn < 0) {
        std::fprintf(stderr, "startwatch: no %dx%d window showed #%06lx within 30 s\n", width, height, colour);
        return 1;
    }
    std::printf("map_ms %.3f\ndrawn_ms %.3f\n", mapped, drawn);
    return 0;
}
