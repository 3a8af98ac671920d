// The board's keys.
#include "ui/boardkeys.h"

#include <optional>

namespace ui {

namespace {

// Keypad keys by their place on the pad, the digit with Num Lock on and the navigation key it
// turns into with Num Lock off; any other keypad key gives nothing.
std::optional<core::Ball> keypadBall(int key)
{
    switch (key) {
    case Qt::Key_7:
    case Qt::Key_Home: return core::Ball::Red;
    case Qt::Key_9:
    case Qt::Key_PageUp: return core::Ball::Green;
    case Qt::Key_3:
    case Qt::Key_PageDown: return core::Ball::Blue;
    case Qt::Key_1:
    case Qt::Key_End: return core::Ball::Yellow;
    default: return std::nullopt;
    }
}

}  // namespace

KeyIntent keyIntent(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift and the keypad flag are masked out, so only Ctrl, Alt and Meta count as held.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::ControlModifier)
        return key == Qt::Key_Q ? KeyIntent{MenuItem::Exit} : KeyIntent{};
    if (held != Qt::NoModifier)
        return {};

    // Keypad keys are settled before the digit row, so keypad 1 gives yellow by place, not red by
    // number, and keypad 2 gives nothing.
    if (modifiers & Qt::KeypadModifier) {
        if (const std::optional<core::Ball> ball = keypadBall(key))
            return *ball;
        return {};
    }
    // The digit keys' codes run in order, so Key_3 - Key_0 gives ball number 3.
    if (key >= Qt::Key_1 && key <= Qt::Key_4)
        return *core::ballNumbered(key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Space: return MenuItem::Start;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab.
    case Qt::Key_Backtab: return MenuItem::Mode;
    case Qt::Key_H: return MenuItem::HighScores;
    case Qt::Key_F1: return MenuItem::About;
    case Qt::Key_Escape: return ClosePanel{};
    case Qt::Key_M: return ToggleMute{};
    default: return {};
    }
}

}  // namespace ui
