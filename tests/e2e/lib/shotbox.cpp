// Prints the box of a screenshot's pixels that are not black, as "X Y W H", or "none".
//
//   shotbox FILE [LEVEL]         the box of a picture file
//   shotbox --grab FILE [LEVEL]  takes the screenshot first: the root window of $DISPLAY,
//                                saved to FILE (PNG), at once (ImageMagick's import can take
//                                seconds where a nested compositor keeps the server busy)
//
// A pixel counts when one of its channels is above LEVEL (default 40): the black bars around a
// scaled board, and a desktop's black, stay out of the box.
#include <QGuiApplication>
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QImage grabRoot()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return {};
    const Window root = DefaultRootWindow(dpy);
    XWindowAttributes attrs{};
    XGetWindowAttributes(dpy, root, &attrs);
    XImage* x = XGetImage(dpy, root, 0, 0, unsigned(attrs.width), unsigned(attrs.height), AllPlanes, ZPixmap);
    QImage out;
    if (x) {
        out = QImage(attrs.width, attrs.height, QImage::Format_RGB32);
        for (int y = 0; y < attrs.height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int px = 0; px < attrs.width; ++px) {
                const unsigned long v = XGetPixel(x, px, y);
                row[px] = qRgb(int((v & x->red_mask) >> 16), int((v & x->green_mask) >> 8), int(v & x->blue_mask));
            }
        }
        XDestroyImage(x);
    }
    XCloseDisplay(dpy);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool grab = argc > 1 && std::strcmp(argv[1], "--grab") == 0;
    const int file = grab ? 2 : 1;
    if (argc <= file) {
        std::fprintf(stderr, "usage: shotbox [--grab] FILE [LEVEL]\n");
        return 2;
    }
    QImage shot;
    if (grab) {
        shot = grabRoot();
        if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[file]))) {
            std::fprintf(stderr, "shotbox: cannot take or save the screenshot\n");
            return 1;
        }
    } else {
        shot = QImage(QString::fromLocal8Bit(argv[file])).convertToFormat(QImage::Format_RGB32);
    }
    if (shot.isNull()) {
        std::fprintf(stderr, "shotbox: cannot read %s\n", argv[file]);
        return 1;
    }
    const int level = argc > file + 1 ? std::atoi(argv[file + 1]) : 40;
    int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if (std::max({qRed(row[x]), qGreen(row[x]), qBlue(row[x])}) > level) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        std::printf("none\n");
    else
        std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
    return 0;
}
