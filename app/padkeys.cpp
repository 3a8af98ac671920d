// The pads' buttons, pressed as keys.
#include "app/padkeys.h"

#include "ui/stage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace app {

using platform::PadButton;

std::optional<Qt::Key> padKey(PadButton button, bool typing)
{
    if (typing) {
        switch (button) {
        case PadButton::A: return Qt::Key_Return;
        case PadButton::B: return Qt::Key_Escape;
        default: return std::nullopt;
        }
    }
    switch (button) {
    case PadButton::A: return Qt::Key_2;
    case PadButton::B: return Qt::Key_1;
    case PadButton::X: return Qt::Key_3;
    case PadButton::Y: return Qt::Key_4;
    case PadButton::Up: return Qt::Key_1;
    case PadButton::Right: return Qt::Key_2;
    case PadButton::Down: return Qt::Key_3;
    case PadButton::Left: return Qt::Key_4;
    case PadButton::Start: return Qt::Key_Space;
    case PadButton::Back: return Qt::Key_Tab;
    case PadButton::LeftShoulder: return Qt::Key_H;
    case PadButton::RightShoulder: return Qt::Key_F1;
    case PadButton::Guide: return std::nullopt;
    }
    return std::nullopt;
}

quint32 PadKeys::scanCode(int pad, PadButton button)
{
    // Keyboards' codes stay below 0x10000 (X's key codes below 256).
    return 0x10000u + (quint32(pad) & 0xffffu) * 32u + quint32(button);
}

void PadKeys::listenTo(platform::Gamepads& pads)
{
    pads.onButton([this](int pad, PadButton button, bool down) { this->button(pad, button, down); });
}

namespace {

QString typedText(Qt::Key key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(key));
    switch (key) {
    case Qt::Key_Space: return QStringLiteral(" ");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Return: return QStringLiteral("\r");
    case Qt::Key_H: return QStringLiteral("h");
    default: return {};
    }
}

// As the window system sends a key: to the window, which hands it to its focused widget (or its
// modal dialog's, or nobody while another window is modal).
void send(QWindow* to, QEvent::Type type, Qt::Key key, quint32 scanCode)
{
    QKeyEvent e(type, key, Qt::NoModifier, scanCode, 0, 0, typedText(key));
    QCoreApplication::sendEvent(to, &e);
}

}  // namespace

void PadKeys::button(int pad, PadButton button, bool down)
{
    const std::pair id{pad, button};
    if (!down) {
        const auto it = held_.find(id);
        if (it == held_.end())
            return;
        const Sent sent = it->second;
        held_.erase(it);
        if (sent.to)
            send(sent.to, QEvent::KeyRelease, sent.key, scanCode(pad, button));
        return;
    }
    if (held_.contains(id))
        return;  // held: it pressed once already
    // The game's own windows only, and only while one of them has the keyboard.
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return;
    QWindow* to = active->windowHandle() ? active->windowHandle() : QGuiApplication::focusWindow();
    if (!to)
        return;
    // On the scaled board's stage the name box is the focus of the window placed on it.
    QWidget* focus = active->focusWidget() ? active->focusWidget() : active;
    const bool typing = qobject_cast<QLineEdit*>(ui::keyboardFocusWithin(focus)) != nullptr;
    const std::optional<Qt::Key> key = padKey(button, typing);
    if (!key)
        return;
    held_.emplace(id, Sent{to, *key});
    send(to, QEvent::KeyPress, *key, scanCode(pad, button));
}

}  // namespace app
