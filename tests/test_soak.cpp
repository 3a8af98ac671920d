// A long, seeded random run of player actions on the real board, checking after every step what must always hold.
//
// TESSALA_SOAK_SEED picks the run (default: from the clock; the seed is printed, so a failure can
// be replayed), TESSALA_SOAK_ACTIONS and TESSALA_SOAK_SECONDS bound it, whichever comes first.
#include "scores/scorefile.h"
#include "tests/fixture.h"
#include "ui/highscorepanel.h"
#include "ui/widgets.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <random>
#include <string>

using testing_support::BoardTest;
using ui::MenuItem;

namespace {

// How deep the program's handlers are nested right now, and what broke the one-at-a-time rule.
struct Nesting {
    int ticks = 0;  // timer handlers running
    int inputs = 0;  // input events being delivered by the soak
    bool watchingLoop = false;
    int loopSpins = 0;  // event loop runs started from inside a handler
    std::vector<std::string> faults;
};
Nesting nesting;

// A timer of the virtual clock whose ticks are counted in and out, so that a tick running inside
// another handler is seen.
class CountedTimer final : public core::Timer {
public:
    // Wraps a timer made by the virtual clock; only the tick is intercepted, and every setting
    // below passes straight through to the inner timer.
    explicit CountedTimer(std::unique_ptr<core::Timer> inner) : inner_(std::move(inner))
    {
        inner_->onTick([this] {
            // A tick should only arrive from the top level of a step. An input still being
            // delivered, or another tick still running, means the virtual clock was advanced from
            // inside a handler, as NestingIsSeen provokes on purpose.
            if (nesting.ticks > 0 || nesting.inputs > 0)
                nesting.faults.push_back("a timer tick ran inside another handler");
            // The count brackets fire(), so a tick nested inside this one, or an input filtered
            // during it, sees ticks above zero.
            ++nesting.ticks;
            fire();
            --nesting.ticks;
        });
    }
    void setEnabled(bool on) override { inner_->setEnabled(on); }
    bool isEnabled() const override { return inner_->isEnabled(); }
    void setInterval(int ms) override { inner_->setInterval(ms); }
    int interval() const override { return inner_->interval(); }

private:
    std::unique_ptr<core::Timer> inner_;
};

// Wraps the fixture's virtual clock so that every timer the controller asks for comes back as a
// CountedTimer, while time itself still comes from p.clock, which the soak advances directly.
class CountingClock final : public core::Clock {
public:
    explicit CountingClock(core::VirtualClock& inner) : inner_(inner) { }
    std::unique_ptr<core::Timer> makeTimer(int intervalMs) override
    {
        return std::make_unique<CountedTimer>(inner_.makeTimer(intervalMs));
    }
    std::int64_t nowMs() const override { return inner_.nowMs(); }
    // Holding and releasing time are forwarded unchanged; only timer creation differs from the
    // inner clock.
    void hold() override { inner_.hold(); }
    void release() override { inner_.release(); }

private:
    core::VirtualClock& inner_;
};

// Ball draws from a seeded generator: a run is the same every time for one seed.
class SeededRandom final : public core::RandomSource {
public:
    // Seeded with seed_ + 1 in SetUp, so ball draws follow a stream apart from the action choices,
    // yet both are fixed by the one printed seed.
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) { }
    // Reseeding does nothing, so the draws stay the seeded sequence for the whole run and the run
    // can be replayed.
    void reseed() override { }
    double next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

private:
    std::mt19937_64 engine_;
};

// A widget as a failure report names it: its object name, or its class and place.
std::string nameOf(const QObject* o)
{
    // A named object is reported by its name alone.
    if (!o->objectName().isEmpty())
        return o->objectName().toStdString();
    std::string name = o->metaObject()->className();
    // Only widgets have a geometry, given relative to their parent; an unnamed QLabel at 12,40
    // reads "QLabel at 12,40", and other objects give just their class.
    if (o->isWidgetType()) {
        const QRect g = static_cast<const QWidget*>(o)->geometry();
        name += " at " + std::to_string(g.x()) + ',' + std::to_string(g.y());
    }
    return name;
}

// Input events that reach a widget while a timer handler runs were delivered from inside it.
class InputWatch final : public QObject {
protected:
    // Installed on the application, so it sees each event for each object before the target does.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Only ticks are checked here: inputs sent by the soak are expected, and CountedTimer
            // catches the other direction, a tick inside an input.
            if (nesting.ticks > 0)
                nesting.faults.push_back("an input event reached " + nameOf(o) + " inside a timer tick");
            break;
        default: break;
        }
        // Returning false lets every event go on to its target; the filter only watches.
        return false;
    }
};

// The offscreen platform says so each time the high-score panel is raised; thousands of times here.
QtMessageHandler previousHandler = nullptr;
void quietRaise(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Every other message goes to the handler installed before this one; when none was recorded,
    // all messages are dropped.
    if (!text.contains(QLatin1String("does not support raise()")) && previousHandler)
        previousHandler(type, context, text);
}

// An unset or unparsable variable, or a negative number, gives the fallback: "42" gives 42, "-5"
// and "" give the fallback.
long envNumber(const char* name, long fallback)
{
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const long n = v.toLong(&ok);
    return ok && n >= 0 ? n : fallback;
}

// describe() indexes its names by these values, so the order here and there must match.
enum class Kind {
    PressBoard,
    PressControl,
    PressRight,
    PressWrong,
    Move,
    Key,
    PressPanel,
    Start,
    Mode,
    Restore,
    Advance
};

// at is in board coordinates; key holds a key code for Key but a row choice for PressPanel; ms is
// used only by Advance; target is filled in when the action is performed.
struct Action {
    Kind kind = Kind::Advance;
    QPoint at;
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers mods;
    int key = 0;
    std::int64_t ms = 0;
    std::string target;
};

Action act(Kind kind, QPoint at = {})
{
    Action a;
    a.kind = kind;
    a.at = at;
    return a;
}

std::string describe(const Action& a)
{
    // One name per Kind in the same order; a new kind needs its name at the same place.
    static const char* const names[]
        = {"press board", "press control", "press right ball", "press wrong ball", "move", "key", "press panel",
           "START",       "mode",          "restore",          "advance"};
    std::string s = names[static_cast<int>(a.kind)];
    // Advance and Key print only their amount or key code, since their point is not used.
    if (a.kind == Kind::Advance)
        return s + ' ' + std::to_string(a.ms) + " ms";
    if (a.kind == Kind::Key)
        return s + ' ' + std::to_string(a.key);
    s += " at " + std::to_string(a.at.x()) + ',' + std::to_string(a.at.y());
    if (a.button != Qt::NoButton)
        s += " button " + std::to_string(static_cast<int>(a.button)) + " mods " + std::to_string(a.mods.toInt());
    if (!a.target.empty())
        s += " on " + a.target;
    return s;
}

class Soak : public BoardTest {
protected:
    void SetUp() override
    {
        // The seed comes from the environment, or else from steady-clock ticks reduced modulo
        // 1000000007; the test prints it, so setting the variable repeats the run.
        seed_ = static_cast<std::uint64_t>(
            envNumber("TESSALA_SOAK_SEED",
                      static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007)));
        // rng_ chooses the actions; draws_ feeds the game's ball draws.
        rng_.seed(seed_);
        draws_ = std::make_unique<SeededRandom>(seed_ + 1);
        // The fixture's parts, with the counting clock and the seeded draws swapped in, so the
        // controller's timers are watched and its draws replayable. These Services refer to clock_
        // and *draws_, declared before services_ so they outlive it.
        services_ = std::make_unique<platform::Services>(
            platform::Services{clock_, p.sound, *draws_, p.messages, p.end, p.display, p.launcher, p.folder.path(),
                               p.dataHome.path(), p.configHome.path(), p.motion});
        controller_ = std::make_unique<app::BoardController>(*services_, *p.switched, p.makeStore());
        board().show();
        qApp->installEventFilter(&watch_);
        previousHandler = qInstallMessageHandler(quietRaise);
        // An event loop started while a handler runs is where one handler could run inside another.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &watch_, [] {
            if (nesting.watchingLoop)
                ++nesting.loopSpins;
        });
        // Each ball and its reflection on the gem, found by their places on the board.
        for (core::Ball b : core::kBalls) {
            const auto i = static_cast<std::size_t>(core::indexOf(b));
            ballWidgets_[i] = widgetAt(layout::kBall[i], "ui::BallButton");
            reflections_[i] = widgetAt(layout::kReflection[i], "ui::Picture");
            // A fatal failure in SetUp makes gtest skip the test body.
            ASSERT_TRUE(ballWidgets_[i] && reflections_[i]) << "ball " << i + 1;
        }
        nameBox_ = board().findChild<QLineEdit*>(QStringLiteral("nameBox"));
        ASSERT_TRUE(nameBox_);
        // Every widget of the board, the about panel's texts included; a press aimed inside one
        // reaches whatever lies on top there.
        for (QWidget* w : board().findChildren<QWidget*>())
            controls_.push_back(w);
    }
    void TearDown() override
    {
        // Undoes SetUp's installs and resets nesting, so one test's faults never reach the next.
        qApp->removeEventFilter(&watch_);
        qInstallMessageHandler(previousHandler);
        nesting = Nesting{};
        BoardTest::TearDown();
    }

    QWidget* widgetAt(const layout::Rect& place, const char* className)
    {
        // Only direct children of the board are searched, and a match needs both the exact
        // geometry and the class, with subclasses matching through inherits().
        for (QWidget* w : board().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->geometry() == ui::toQRect(place) && w->inherits(className))
                return w;
        return nullptr;
    }

    // Uniform over 0 to n - 1; n must be at least 1, so pick(1501) gives 0 to 1500 ms.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double odds) { return std::bernoulli_distribution(odds)(rng_); }

    bool prompting() { return board().namePromptShown(); }
    // A point counts as EXIT if it falls in the item's zone or on its picture; perform() skips
    // presses there, since the test asserts the program never ends.
    bool exitItem(QPoint at)
    {
        return board().menuItemZone(MenuItem::Exit).contains(at) || board().menuItemPlace(MenuItem::Exit).contains(at);
    }

    Qt::MouseButton anyButton()
    {
        // Left is listed twice: half the picks are left, a quarter each right and middle.
        static const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        return buttons[pick(4)];
    }
    Qt::KeyboardModifiers anyModifiers()
    {
        // Each modifier is drawn independently at 15%, so about 61% of actions carry none (0.85
        // cubed).
        Qt::KeyboardModifiers m;
        if (chance(0.15))
            m |= Qt::ShiftModifier;
        if (chance(0.15))
            m |= Qt::ControlModifier;
        if (chance(0.15))
            m |= Qt::AltModifier;
        return m;
    }

    void deliver(QWidget* w, QEvent* e)
    {
        // Brackets sendEvent so that a tick firing synchronously during delivery is caught by
        // CountedTimer.
        ++nesting.inputs;
        QApplication::sendEvent(w, e);
        --nesting.inputs;
    }
    void pressAt(QWidget* w, QPoint local, Qt::MouseButton b, Qt::KeyboardModifiers mods)
    {
        const QPoint global = w->mapToGlobal(local);
        // The press carries b both as the button and as the buttons held; the release carries b
        // with nothing held.
        QMouseEvent down(QEvent::MouseButtonPress, local, global, b, b, mods);
        deliver(w, &down);
        // The press may have hidden or closed what it fell on.
        QMouseEvent up(QEvent::MouseButtonRelease, local, global, b, Qt::NoButton, mods);
        deliver(w, &up);
    }
    // Whatever lies on top at a point of the board takes the press, as on screen.
    QWidget* topAt(QPoint boardPos)
    {
        // The visible child at the point, or the board itself where nothing lies.
        QWidget* w = board().childAt(boardPos);
        return w ? w : &board();
    }
    void pressBoard(Action& a)
    {
        QWidget* w = topAt(a.at);
        // The target is recorded before the press, so the trail names what was hit even if the
        // press hides it.
        a.target = nameOf(w);
        pressAt(w, w->mapFrom(&board(), a.at), a.button, a.mods);
    }
    void sendKey(int k, const QString& text)
    {
        // Keys go straight to the name box, without modifiers, whatever has the focus.
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
        deliver(nameBox_, &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
        deliver(nameBox_, &up);
    }

    // A roll of 0 to 99 picks the action. While prompting, 0 to 24 types a key. While the panel
    // shows, 0 to 29 presses it, so 25 to 29 only when a prompt is also up. During a game, 0 to 54
    // presses the right ball and 55 to 62 a wrong one. Otherwise the ladder below runs, and during
    // a game only from 63 up. For example, roll 90 with no game and no prompt gives START.
    Action next()
    {
        Action a = act(Kind::Advance);
        const int roll = pick(100);
        if (prompting() && roll < 25) {
            static const int keys[]
                = {Qt::Key_A,     Qt::Key_N,      Qt::Key_Comma,     Qt::Key_Apostrophe, Qt::Key_QuoteDbl,
                   Qt::Key_Space, Qt::Key_Escape, Qt::Key_Backspace, Qt::Key_Return,     Qt::Key_Enter};
            a.kind = Kind::Key;
            a.key = keys[pick(10)];
            return a;
        }
        if (panelShown() && roll < 30) {
            a.kind = Kind::PressPanel;
            a.button = anyButton();
            a.mods = anyModifiers();
            // The reused key field picks a label row below the label count; larger values press
            // the panel itself.
            a.key = pick(2 * core::kHighScoreRows + 1);  // a name, a score, or the panel itself
            // A point within the panel's size, used only when the panel itself is pressed.
            a.at = {pick(layout::kHighScorePanel.w), pick(layout::kHighScorePanel.h)};
            return a;
        }
        if (game().underWay() && roll < 63) {
            a.kind = roll < 55 ? Kind::PressRight : Kind::PressWrong;
            return a;
        }
        if (roll < 22) {
            a.kind = Kind::Advance;
            a.ms = pick(1501);
        } else if (roll < 40) {
            a.kind = Kind::PressBoard;
            a.at = {pick(layout::kBoardWidth), pick(layout::kBoardHeight)};
        } else if (roll < 60) {
            a.kind = Kind::PressControl;
            QWidget* w = controls_[static_cast<std::size_t>(pick(static_cast<int>(controls_.size())))];
            // A random point inside a random widget, mapped to board coordinates. pressBoard then
            // hits whatever lies on top there, which need not be w. max(1, …) keeps pick's range
            // non-empty for zero-sized widgets.
            a.at = board().mapFromGlobal(
                w->mapToGlobal(QPoint(pick(std::max(1, w->width())), pick(std::max(1, w->height())))));
        } else if (roll < 72) {
            a.kind = Kind::PressRight;
        } else if (roll < 88) {
            a.kind = Kind::Move;
            a.at = {pick(layout::kBoardWidth), pick(layout::kBoardHeight)};
            // Moves return early, keeping no button and no modifiers.
            return a;
        } else if (roll < 92) {
            a.kind = Kind::Start;
        } else if (roll < 95) {
            a.kind = Kind::Mode;
        } else if (roll < 96) {
            a.kind = Kind::Restore;
        } else {
            a.kind = Kind::Advance;
            a.ms = pick(120);
        }
        // Right and wrong ball presses get a button here but later overwrite it with the left
        // button and no modifiers.
        a.button = anyButton();
        a.mods = anyModifiers();
        return a;
    }

    // The pointer moves into the item's zone, which lights it, and the press falls on its lit picture.
    void pressMenuItem(Action& a, MenuItem item)
    {
        // The nested perform delivers the move as its own input before the press.
        Action m = act(Kind::Move, board().menuItemZone(item).center());
        perform(m);
        a.at = board().menuItemPlace(item).center();
        pressBoard(a);
    }

    void perform(Action& a)
    {
        switch (a.kind) {
        // Advancing fires due timers from the top level of the step, so their ticks do not count
        // as nested.
        case Kind::Advance: p.clock.advance(a.ms); break;
        case Kind::PressBoard:
        case Kind::PressControl:
            if (!exitItem(a.at))
                pressBoard(a);
            break;
        case Kind::PressRight:
        case Kind::PressWrong: {
            // The ball the sequence wants next, so that games grow long enough to reach the table,
            // or on purpose another one, so that they end.
            const std::vector<core::Ball>& sequence = game().sequence();
            const int at = game().inputIndex();
            // With no sequence, or an input index outside it, nothing is pressed.
            if (at < 0 || at >= static_cast<int>(sequence.size()))
                break;
            core::Ball ball = sequence[static_cast<std::size_t>(at)];
            if (a.kind == Kind::PressWrong)
                ball = core::ballAt((core::indexOf(ball) + 1 + pick(3)) % core::kBallCount);  // one of the other three
            // A player waits for the ball to be back and pressable, as long as a round lasts.
            for (int i = 0; i < 15 && !board().ballTakesPresses(ball); ++i)
                p.clock.advance(100);
            const layout::Rect& r = layout::kBall[static_cast<std::size_t>(core::indexOf(ball))];
            // The middle of the ball's rect: x 10 and width 50 give 35.
            a.at = {r.x + r.w / 2, r.y + r.h / 2};
            a.button = Qt::LeftButton;
            a.mods = {};
            pressBoard(a);
            break;
        }
        case Kind::Move: {
            QWidget* w = topAt(a.at);
            a.target = nameOf(w);
            const QPoint local = w->mapFrom(&board(), a.at);
            QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            deliver(w, &e);
            break;
        }
        case Kind::Key: {
            // Escape and Backspace carry no text; Return and Enter both carry "\r"; N is typed as
            // a capital.
            QString text;
            switch (a.key) {
            case Qt::Key_A: text = "a"; break;
            case Qt::Key_N: text = "N"; break;
            case Qt::Key_Comma: text = ","; break;
            case Qt::Key_Apostrophe: text = "'"; break;
            case Qt::Key_QuoteDbl: text = "\""; break;
            case Qt::Key_Space: text = " "; break;
            case Qt::Key_Return:
            case Qt::Key_Enter: text = "\r"; break;
            default: break;
            }
            sendKey(a.key, text);
            break;
        }
        case Kind::PressPanel: {
            // next() picks PressPanel only while panelShown(), and nothing runs between the choice
            // and this point.
            ui::HighScorePanel* t = loadedPanel();
            const QList<QLabel*> rows = t->findChildren<QLabel*>();
            // Labels are taken in findChildren's order; a row choice at or past their count
            // presses the panel itself.
            QWidget* w = a.key < rows.size() ? static_cast<QWidget*>(rows[a.key]) : static_cast<QWidget*>(t);
            a.target = nameOf(w);
            // A label is pressed at its middle, the panel at the random point drawn in next().
            pressAt(w, w == t ? a.at : w->rect().center(), a.button, a.mods);
            break;
        }
        case Kind::Start: pressMenuItem(a, MenuItem::Start); break;
        case Kind::Mode: pressMenuItem(a, MenuItem::Mode); break;
        case Kind::Restore:
            // Restore acts only on a minimized board; otherwise the step does nothing.
            if (board().isMinimized())
                board().showNormal();
            break;
        }
    }

    // Everything that must hold between two steps; the first broken rule, or nothing.
    std::string broken()
    {
        // Recorded nesting faults come first, and only the earliest is reported.
        if (!nesting.faults.empty())
            return nesting.faults.front();
        if (nesting.loopSpins > 0)
            return "a handler ran an event loop of its own";
        const core::MemoryGame& g = game();
        const int length = static_cast<int>(g.sequence().size());
        if (length > core::MemoryGame::kLongestSequence)
            return "the sequence holds " + std::to_string(length) + " balls";
        if (g.underWay() && length == 0)
            return "a game is under way without a sequence";
        for (int player = 1; player <= 2; ++player) {
            const int s = g.score(player);
            // Scores must be non-negative multiples of ten: 30 passes, 35 and -10 fail.
            if (s < 0 || s % 10 != 0)
                return "player " + std::to_string(player) + " has the score " + std::to_string(s);
            // The box must show exactly the decimal score, so a score of 0 must read "0".
            if (board().scoreText(player) != QString::number(s))
                return "score box " + std::to_string(player) + " shows " + board().scoreText(player).toStdString()
                    + " for the score " + std::to_string(s);
        }
        if (g.currentPlayer() != 1 && g.currentPlayer() != 2)
            return "the current player is " + std::to_string(g.currentPlayer());
        if (g.underWay() && g.currentPlayer() > g.playerCount())
            return "player " + std::to_string(g.currentPlayer()) + " plays in " + std::to_string(g.playerCount())
                + "-player mode";
        // A name is asked only for a score that reaches at least the table's lowest.
        if (g.phase() == core::Phase::NameEntry && g.score(g.currentPlayer()) < controller().highScores().lowestScore())
            return "a name is asked for the score " + std::to_string(g.score(g.currentPlayer())) + ", below the table";
        // Whenever a sequence exists, both input and playback indexes must lie in 0 to length - 1.
        if (length > 0
            && (g.inputIndex() < 0 || g.inputIndex() >= length || g.playbackIndex() < 0 || g.playbackIndex() >= length))
            return "input at " + std::to_string(g.inputIndex()) + " / playback at " + std::to_string(g.playbackIndex())
                + " outside a sequence of " + std::to_string(length);
        int brightBalls = 0;
        for (core::Ball b : core::kBalls) {
            const auto i = static_cast<std::size_t>(core::indexOf(b));
            const std::string which = "ball " + std::to_string(i + 1);
            if (ballWidgets_[i]->isHidden() != reflections_[i]->isHidden())
                return which + " and its reflection differ";
            // What the board shows must match the controller's ball state, both for looks and for
            // taking presses.
            if (board().ballLooksBright(b) != controller().balls().bright(b))
                return which + " looks other than the game set it";
            if (board().ballTakesPresses(b) != controller().balls().takesPress(b))
                return which + " takes presses other than the game set it";
            brightBalls += bright(core::numberOf(b)) ? 1 : 0;
        }
        const bool attract = controller().attract().running();
        // With the attract animation running and no game, at most one ball may be bright at a
        // time.
        if (attract && !g.underWay() && brightBalls > 1)
            return std::to_string(brightBalls) + " balls bright while only the attract animation moves them";
        if (g.underWay() && !p.sound.inPlay)
            return "a game is under way but the sound may let its device go";
        if (g.underWay() && attract)
            return "the attract animation runs during a game";
        // Checked only when the panel is loaded; an empty or non-numeric score text fails like a
        // bad number.
        if (const ui::HighScorePanel* t = loadedPanel()) {
            for (int r = 0; r < core::kHighScoreRows; ++r) {
                bool ok = false;
                const int s = t->scoreAt(r).toInt(&ok);
                if (!ok || s < 0 || s % 10 != 0)
                    return "the table shows the score \"" + t->scoreAt(r).toStdString() + '"';
            }
        }
        // The score file is reread from disk after every step in which it exists; each good read
        // is counted for the summary.
        QFile f(controller().highScores().store().path());
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                return "the score file cannot be opened";
            const auto table = scores::readScoreFile(f.readAll());
            if (!table)
                return "the score file does not read back";
            for (const core::HighScoreRow& row : *table)
                if (row.score < 0 || row.score % 10 != 0)
                    return "the score file holds the score " + std::to_string(row.score);
            ++fileReads_;
        }
        // An empty string means every rule held; the tests compare against "".
        return {};
    }

    // p belongs to the BoardTest base and is built before this member, so the reference is valid.
    CountingClock clock_{p.clock};
    std::unique_ptr<SeededRandom> draws_;
    std::unique_ptr<platform::Services> services_;
    InputWatch watch_;
    std::mt19937_64 rng_;
    std::uint64_t seed_ = 0;
    std::array<QWidget*, core::kBallCount> ballWidgets_{};
    std::array<QWidget*, core::kBallCount> reflections_{};
    QLineEdit* nameBox_ = nullptr;
    std::vector<QWidget*> controls_;
    long fileReads_ = 0;
};

TEST_F(Soak, RandomPlayerActionsKeepEveryRule)
{
    // By default at most a million actions or 180 seconds.
    const long maxActions = envNumber("TESSALA_SOAK_ACTIONS", 1000000);
    const long maxSeconds = envNumber("TESSALA_SOAK_SECONDS", 180);
    std::printf("soak: seed %llu (TESSALA_SOAK_SEED), at most %ld actions or %ld s\n",
                static_cast<unsigned long long>(seed_), maxActions, maxSeconds);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(maxSeconds);

    std::deque<Action> recent;
    long done = 0;
    int games = 0, entries = 0, maxLen = 0;
    std::string fault;
    for (; done < maxActions; ++done) {
        // The wall clock is checked once every 256 actions: at 0, 256, 512 and so on.
        if ((done & 255) == 0 && std::chrono::steady_clock::now() >= deadline)
            break;
        Action a = next();
        // Prompt and length are taken before the action, so changes can be counted after it.
        const bool wasPrompting = prompting();
        const std::size_t length = game().sequence().size();
        // Set only around perform(), so the processEvents below does not count as a loop spin.
        nesting.watchingLoop = true;
        perform(a);
        nesting.watchingLoop = false;
        recent.push_back(a);
        // The trail keeps the last 25 actions.
        if (recent.size() > 25)
            recent.pop_front();
        // A new game shows as the sequence turning one long from any other length: 0 to 1, or 7 to
        // 1.
        if (game().sequence().size() == 1 && length != 1)
            ++games;
        // An entry counts when the prompt closes, whether by confirming or escaping.
        if (wasPrompting && !prompting())
            ++entries;
        maxLen = std::max(maxLen, static_cast<int>(game().sequence().size()));
        fault = broken();
        if (!fault.empty())
            break;
        // What the event loop would do between two events: paint, delete, deliver posted events.
        if ((done & 15) == 0)
            QCoreApplication::processEvents();
        // ASSERT ends the run at once if the end service was called.
        ASSERT_EQ(p.end.ended, 0) << "the program ended; EXIT is not part of the run";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The run's rate divides by at least a millisecond, so a near-instant run cannot divide by
    // zero.
    std::printf("soak: %ld actions in %.1f s (%.0f/s), virtual time %lld s, %d games, %d names entered, "
                "longest sequence %d, %ld score file reads, %zu messages\n",
                done, seconds, static_cast<double>(done) / std::max(seconds, 1e-3),
                static_cast<long long>(p.clock.nowMs() / 1000), games, entries, maxLen, fileReads_,
                p.messages.shown.size());
    if (!fault.empty()) {
        std::string trail;
        for (const Action& a : recent)
            trail += "  " + describe(a) + '\n';
        // done is zero-based, so the failing action is reported as done + 1.
        FAIL() << "after action " << done + 1 << " (seed " << seed_ << "): " << fault << "\nlast actions:\n" << trail;
    }
    // Passes only if at least one game started during the run.
    EXPECT_GT(games, 0) << "the run never started a game";
}

// The watch itself: a handler that runs the event loop, or a tick that runs inside a press,
// is reported.
TEST_F(Soak, NestingIsSeen)
{
    ASSERT_EQ(broken(), "");
    auto spinning
        = QObject::connect(&board(), &ui::BoardWindow::startPressed, [] { QCoreApplication::processEvents(); });
    Action start = act(Kind::Start);
    start.button = Qt::LeftButton;
    nesting.watchingLoop = true;
    perform(start);
    nesting.watchingLoop = false;
    EXPECT_EQ(broken(), "a handler ran an event loop of its own");
    // Disconnected so the MODE press below does not spin the loop as well.
    QObject::disconnect(spinning);

    // Reset, since broken() would otherwise report the first check's fault again.
    nesting = Nesting{};
    // Advancing the clock inside the MODE handler fires due ticks while inputs is above zero,
    // which CountedTimer records.
    QObject::connect(&board(), &ui::BoardWindow::modePressed, [this] { p.clock.advance(1000); });
    Action mode = act(Kind::Mode);
    mode.button = Qt::LeftButton;
    perform(mode);
    EXPECT_EQ(broken(), "a timer tick ran inside another handler");
}

}  // namespace
