// The way of each key past a screen reader.
#include "ui/readerkeys.h"

#include "ui/boardkeys.h"
#include "ui/stage.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace ui {

namespace {

quint32 identity(const QKeyEvent& e)
{
    return e.nativeScanCode() != 0 ? e.nativeScanCode() : quint32(e.key()) | 0x80000000u;
}

bool readerModifier(const QKeyEvent& e) { return e.key() == Qt::Key_Insert || e.key() == Qt::Key_CapsLock; }

}  // namespace

void KeyRoute::forgetOldAnswers(quint64 now)
{
    if (now == 0)
        return;
    std::erase_if(waiting_, [now](const Waiting& w) { return w.at != 0 && now > w.at + kReaderAnswerMs; });
}

KeyRoute::Way KeyRoute::route(const QKeyEvent& e, bool gameKey)
{
    const quint32 key = identity(e);
    forgetOldAnswers(e.timestamp());
    Way way = Way::ThroughReader;
    if (e.type() == QEvent::KeyPress) {
        if (readerModifier(e))
            readerModifiers_.insert(key);
        else if (gameKey && readerModifiers_.empty() && !(e.modifiers() & Qt::KeypadModifier) && waiting_.empty())
            way = Way::Straight;
        pressedWay_[key] = way;
    } else {
        if (readerModifier(e))
            readerModifiers_.erase(key);
        if (const auto it = pressedWay_.find(key); it != pressedWay_.end()) {
            way = it->second;
            if (!e.isAutoRepeat())
                pressedWay_.erase(it);
        }
    }
    if (way == Way::ThroughReader) {
        waiting_.push_back({int(e.type()), key, e.timestamp()});
        // Keys without a time stamp never grow old: keep only the latest.
        if (waiting_.size() > kMostWaiting)
            waiting_.erase(waiting_.begin());
    }
    return way;
}

bool KeyRoute::gameKey(int key, Qt::KeyboardModifiers modifiers)
{
    const KeyIntent intent = keyIntent(key, modifiers);
    return !std::holds_alternative<std::monostate>(intent) && !std::holds_alternative<ClosePanel>(intent);
}

void KeyRoute::handedOn(const QKeyEvent& e)
{
    const quint32 key = identity(e);
    const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                 [&](const Waiting& w) { return w.type == int(e.type()) && w.key == key; });
    if (it != waiting_.end())
        waiting_.erase(it);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { }

bool Application::notify(QObject* receiver, QEvent* e)
{
    if (e->type() == QEvent::ApplicationDeactivate)
        route_.deactivated();
    // Keys come from the window system to a window first; the window passes them to its focus.
    if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) || !receiver->isWindowType())
        return QApplication::notify(receiver, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (!e->spontaneous()) {
        route_.handedOn(*k);
        return QApplication::notify(receiver, e);
    }
    // On the scaled board's stage the focus is the stage: the name box is the focus of the window placed on it.
    const bool typing = qobject_cast<QLineEdit*>(keyboardFocusWithin(QApplication::focusWidget())) != nullptr;
    if (route_.route(*k, !typing && KeyRoute::gameKey(k->key(), k->modifiers())) == KeyRoute::Way::ThroughReader)
        return QApplication::notify(receiver, e);
    // The bridge asks the reader only about keys from the window system: a copy goes on as the
    // bridge itself would send it on, with the key's time stamp kept.
    QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                   k->nativeModifiers(), k->text(), k->isAutoRepeat(), quint16(k->count()), k->device());
    copy.setTimestamp(k->timestamp());
    const bool done = QApplication::notify(receiver, &copy);
    e->setAccepted(copy.isAccepted());
    return done;
}

}  // namespace ui
