// Which keys go straight to the game while a screen reader listens, and that none overtakes
// another: the route of each key, key by key, as the window system sends them.
#include "ui/readerkeys.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Way = ui::KeyRoute::Way;
// Short names keep each step of the case table on one line: S means the key reaches the game
// directly, R means it goes through the screen reader first.
constexpr Way S = Way::Straight;
constexpr Way R = Way::ThroughReader;

// One key event from the window system, or one handed on by the reader's bridge.
struct Step {
    // A press or a release, which sets the QKeyEvent type that event() builds.
    bool press;
    int key;
    quint32 scanCode;
    // Event time in milliseconds, given to setTimestamp; the steps that stand for the bridge
    // handing a key on leave it at 0.
    quint64 at;
    // Passed as route's second argument; handed-on steps never use it.
    bool gameKey = true;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // When set, the step is fed to route.handedOn instead of route, and its want is not checked.
    bool handedOn = false;  // the bridge hands the key on (no way to check)
    Way want = S;
};

// Builds the event with the step's scan code, a native virtual key and native modifiers of 0, and
// the step's time, so the route can match keys and time its waits.
std::unique_ptr<QKeyEvent> event(const Step& s)
{
    auto e = std::make_unique<QKeyEvent>(s.press ? QEvent::KeyPress : QEvent::KeyRelease, s.key, s.modifiers,
                                         s.scanCode, 0, 0);
    e->setTimestamp(s.at);
    return e;
}

struct Case {
    std::string name;
    std::vector<Step> steps;
};

constexpr int kOne = Qt::Key_1, kTwo = Qt::Key_2, kM = Qt::Key_M, kIns = Qt::Key_Insert, kCaps = Qt::Key_CapsLock;

// Each case runs on a fresh KeyRoute, so no wait carries over from one case to the next. In the
// case of a key that waits, the 1 pressed at 120 goes through the reader because X is still
// unanswered. Both releases follow their presses. Only the press of 2 at 300, after every
// handed-on step, goes straight. In the Insert and one-second cases, a press goes straight only
// once over a second has passed since the last unanswered key: 1500 follows 160, and 2500 follows
// 1400.
TEST(KeyRoute, GameKeysGoStraightUnlessTheReaderMayTakeThemOrAKeyWaitsForIt)
{
    const std::vector<Case> cases{
        {"a game key and its release go straight", {{true, kOne, 10, 100}, {false, kOne, 10, 150}}},
        {"a key that is not the game's goes through the reader",
         {{true, Qt::Key_X, 53, 100, false, {}, false, R}, {false, Qt::Key_X, 53, 150, false, {}, false, R}}},
        {"the keypad is the reader's (flat review)",
         {{true, Qt::Key_Home, 79, 100, true, Qt::KeypadModifier, false, R},
          {false, Qt::Key_Home, 79, 150, true, Qt::KeypadModifier, false, R}}},
        {"while Insert is held every key is the reader's; after it, once answered, straight again",
         {{true, kIns, 118, 100, false, {}, false, R},
          {true, kM, 58, 120, true, {}, false, R},
          {false, kM, 58, 140, true, {}, false, R},
          {false, kIns, 118, 160, false, {}, false, R},
          {true, kM, 58, 1500, true, {}, false, S}}},
        {"Caps Lock is the laptop layout's reader modifier",
         {{true, kCaps, 66, 100, false, {}, false, R}, {true, kTwo, 11, 110, true, {}, false, R}}},
        {"a game key waits behind a key still waiting for the reader, then goes straight",
         {{true, Qt::Key_X, 53, 100, false, {}, false, R},
          {true, kOne, 10, 120, true, {}, false, R},
          {true, Qt::Key_X, 53, 0, false, {}, true},
          {true, kOne, 10, 0, true, {}, true},
          {false, kOne, 10, 200, true, {}, false, R},
          {false, Qt::Key_X, 53, 210, false, {}, false, R},
          {false, kOne, 10, 0, true, {}, true},
          {false, Qt::Key_X, 53, 0, false, {}, true},
          {true, kTwo, 11, 300}}},
        {"a release follows its press's way, even once the reader is waited on",
         {{true, kOne, 10, 100},
          {true, Qt::Key_X, 53, 110, false, {}, false, R},
          {false, kOne, 10, 120, true, {}, false, S}}},
        {"a key the reader took is no longer waited for after a second",
         {{true, kIns, 118, 100, false, {}, false, R},
          {false, kIns, 118, 200, false, {}, false, R},
          {true, kOne, 10, 700, true, {}, false, R},
          {false, kOne, 10, 800, true, {}, false, R},
          {true, kOne, 10, 1300, true, {}, false, R},
          {false, kOne, 10, 1400, true, {}, false, R},
          {true, kOne, 10, 2500}}},
    };
    for (const Case& c : cases) {
        ui::KeyRoute route;
        int i = 0;
        for (const Step& s : c.steps) {
            const std::unique_ptr<QKeyEvent> e = event(s);
            // Handed-on steps only feed the reader's answer, so nothing is expected of them.
            if (s.handedOn)
                route.handedOn(*e);
            else
                EXPECT_EQ(route.route(*e, s.gameKey), s.want) << c.name << ", step " << i;
            // Counted for every step, handed-on ones included, so the reported step number is the
            // index into steps.
            ++i;
        }
    }
}

// gameKey is static and is asked without a route: Ctrl+Q counts as a game key, while Alt+1 does
// not.
TEST(KeyRoute, TheGameKeysAreTheBoardsButEscapeAndTheKeypad)
{
    using K = ui::KeyRoute;
    EXPECT_TRUE(K::gameKey(Qt::Key_1, Qt::NoModifier));
    EXPECT_TRUE(K::gameKey(Qt::Key_Space, Qt::NoModifier));
    EXPECT_TRUE(K::gameKey(Qt::Key_Tab, Qt::NoModifier));
    EXPECT_TRUE(K::gameKey(Qt::Key_M, Qt::NoModifier));
    EXPECT_TRUE(K::gameKey(Qt::Key_Q, Qt::ControlModifier));
    EXPECT_FALSE(K::gameKey(Qt::Key_Escape, Qt::NoModifier)) << "Escape ends Orca's learn mode";
    EXPECT_FALSE(K::gameKey(Qt::Key_X, Qt::NoModifier));
    EXPECT_FALSE(K::gameKey(Qt::Key_1, Qt::AltModifier));
}

TEST(KeyRoute, AReaderModifierLetGoElsewhereHoldsNothing)
{
    ui::KeyRoute route;
    const QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier, 118, 0, 0);
    // Insert goes through the reader and is answered at once, yet as a held reader modifier it
    // would still pull later keys through the reader.
    route.route(insert, false);
    route.handedOn(insert);
    // Losing activation drops the held modifier, because its release goes to another window.
    route.deactivated();
    const QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, 10, 0, 0);
    EXPECT_EQ(route.route(one, true), S);
}

// All 100 presses keep the default timestamp of 0, so time can never end their wait. Distinct scan
// codes, 200 to 299, keep the presses apart.
TEST(KeyRoute, KeysWithoutATimeStampNeverHoldTheGameForGood)
{
    ui::KeyRoute route;
    for (int i = 0; i < 100; ++i) {
        const QKeyEvent e(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, quint32(200 + i), 0, 0);
        route.route(e, false);
    }
    // The reader hands on the latest keys; the oldest were dropped from the wait.
    for (int i = 100 - int(ui::KeyRoute::kMostWaiting); i < 100; ++i)
        route.handedOn(QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, quint32(200 + i), 0, 0));
    const QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, 10, 0, 0);
    EXPECT_EQ(route.route(one, true), S);
}

}  // namespace
