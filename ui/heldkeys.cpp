// Held keys and their repeats.
#include "ui/heldkeys.h"

#include <QKeyEvent>

namespace ui {

namespace {

// The key itself, whatever a modifier makes it type: Shift+1 on a layout that gives "!".
quint32 identity(const QKeyEvent& e)
{
    if (e.nativeScanCode() != 0)
        return e.nativeScanCode();
    return quint32(e.key()) | 0x80000000u;
}

}  // namespace

bool HeldKeys::press(const QKeyEvent& e)
{
    Key& k = keys_[identity(e)];
    const quint64 at = e.timestamp();
    const bool stamped = at != 0;
    const bool silentTooLong = stamped && k.down && at > k.lastPress + kSilentLetGoMs;
    const bool repeat = !silentTooLong && (e.isAutoRepeat() || k.down || (stamped && k.lastRelease == at));
    k.down = true;
    k.lastPress = at;
    return !repeat;
}

bool HeldKeys::release(const QKeyEvent& e)
{
    if (e.isAutoRepeat())
        return false;
    Key& k = keys_[identity(e)];
    const bool wasDown = k.down;
    k.down = false;
    k.lastRelease = e.timestamp();
    return wasDown;
}

}  // namespace ui
