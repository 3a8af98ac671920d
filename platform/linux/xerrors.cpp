// Per-connection X error counts through an extension's error hook (XESetError), which only
// Xlib's internal header declares: it stays in this file.
#include "platform/linux/xerrors.h"

#include <map>
#include <mutex>
#include <utility>

// Last: it defines min() and max() as macros, which the standard headers must not meet.
// clang-format off
#include <X11/Xlibint.h>
#undef min
#undef max
// clang-format on

namespace platform::xerrors {

namespace {

std::mutex countsMutex;

std::map<::Display*, int>& counts()
{
    static std::map<::Display*, int> perConnection;
    return perConnection;
}

int onError(::Display* dpy, xError*, XExtCodes*, int* code)
{
    const std::lock_guard<std::mutex> lock(countsMutex);
    ++counts()[dpy];
    *code = 0;
    return 1;  // handled: the process-wide handler never hears of it
}

}  // namespace

void countOn(::Display* dpy)
{
    {
        const std::lock_guard<std::mutex> lock(countsMutex);
        counts()[dpy] = 0;
    }
    if (XExtCodes* codes = XAddExtension(dpy))
        XESetError(dpy, codes->extension, onError);
}

void forget(::Display* dpy)
{
    const std::lock_guard<std::mutex> lock(countsMutex);
    counts().erase(dpy);
}

int take(::Display* dpy)
{
    const std::lock_guard<std::mutex> lock(countsMutex);
    return std::exchange(counts()[dpy], 0);
}

void add(::Display* dpy, int errors)
{
    const std::lock_guard<std::mutex> lock(countsMutex);
    counts()[dpy] += errors;
}

int count(::Display* dpy)
{
    const std::lock_guard<std::mutex> lock(countsMutex);
    return counts()[dpy];
}

}  // namespace platform::xerrors
