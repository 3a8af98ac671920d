// Which keys reach the game at once while a screen reader listens, and which wait for it.
#pragma once

#include <QApplication>

#include <map>
#include <set>
#include <vector>

class QKeyEvent;

namespace ui {

// While an assistive technology listens to the accessibility bus, the toolkit's bridge holds
// every key the window system sends, asks the bus's registry whether a screen reader takes it
// (a screen reader's own commands: Orca's keypad and its Insert or Caps Lock combinations), and
// hands it on when the answer comes, or after 100 ms without one ("QSpiApplication::keyEventError
// ... NoReply"). A busy reader thus delays every key, and a stuck one every key by 100 ms.
//
// KeyRoute lets the game's own keys go straight to the game, and everything else through the
// reader as before:
//  - straight: a press the game would take (a board key but Escape, no text being typed), off the keypad,
//    with no reader modifier (Insert, Caps Lock) held, and none of the keys sent to the reader
//    still waiting for its answer (so that no key overtakes one typed before it);
//  - a release follows its press's way, so that the two arrive in order;
//  - the reader's modifiers, the keypad (Orca's flat review), every key while a reader modifier is
//    held and every key typed into the name box go through the reader, which may take them.
// A key sent to the reader is waiting until the bridge hands it on, or at most kReaderAnswerMs
// (by the keys' own time stamps): a key the reader takes is never handed on.
class KeyRoute {
public:
    enum class Way { Straight, ThroughReader };
    static constexpr quint64 kReaderAnswerMs = 1000;
    static constexpr std::size_t kMostWaiting = 16;

    // A key from the window system; gameKey: the game has the keyboard and the key is its own.
    Way route(const QKeyEvent& e, bool gameKey);
    // Whether a key is the game's own, with nothing being typed: a board key, apart from Escape,
    // which also ends Orca's learn mode.
    static bool gameKey(int key, Qt::KeyboardModifiers modifiers);
    // The window system gave the keyboard to another program: a reader modifier held now is let go
    // there.
    void deactivated() { readerModifiers_.clear(); }
    // A key the bridge hands on after asking the reader.
    void handedOn(const QKeyEvent& e);

private:
    struct Waiting {
        int type;
        quint32 key;
        quint64 at;
    };
    void forgetOldAnswers(quint64 now);

    std::set<quint32> readerModifiers_;
    std::map<quint32, Way> pressedWay_;
    std::vector<Waiting> waiting_;
};

// The program's application object: QApplication, with the game's keys sent on at once
// (KeyRoute) as a key the bridge handed on is sent.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* e) override;

private:
    KeyRoute route_;
};

}  // namespace ui
