// The attract animation: its pacing, its timeline on the real board, and its stops and restarts.
#include "board/attract.h"
#include "tests/fixture.h"

#include <QApplication>
#include <QPaintEvent>

using board::Pace;
using testing_support::BoardTest;

namespace {

TEST(AttractPace, SwingsBetween400And50ms)
{
    struct Case {
        int tick;
        Pace after;  // interval and step once that tick has run
    };
    const std::vector<Case> cases{
        {1, {400, -10}},   // the first tick adds nothing and sets the step
        {2, {390, -10}},   {3, {380, -10}}, {35, {60, -10}},
        {36, {50, 5}},     // the fastest pace: from here on the gap grows
        {37, {55, 5}},     {105, {395, 5}},
        {106, {400, -10}}, // back to the slowest pace
        {107, {390, -10}}, {141, {50, 5}}, {211, {400, -10}},
    };
    Pace p;  // as the load leaves it: 400 ms, no step yet
    std::vector<Pace> seen;
    for (int tick = 1; tick <= 211; ++tick) {
        p = board::nextPace(p);
        seen.push_back(p);
        ASSERT_GE(p.interval, board::kFastest) << "tick " << tick;
        ASSERT_LE(p.interval, board::kSlowest) << "tick " << tick;
    }
    for (const Case& c : cases)
        EXPECT_EQ(seen[std::size_t(c.tick - 1)], c.after) << "tick " << c.tick;

    // One cycle runs from tick 1 to tick 106: 105 gaps that add up to 23,625 ms; the next
    // cycle repeats it exactly.
    long cycle = 0;
    for (std::size_t i = 0; i < 105; ++i) {
        cycle += seen[i].interval;
        EXPECT_EQ(seen[i + 105], seen[i]) << "tick " << i + 106;
    }
    EXPECT_EQ(cycle, 23625);
}

TEST(AttractPace, EveryOtherIntervalJustAddsTheStep)
{
    EXPECT_EQ(board::nextPace({210, 5}), (Pace{215, 5}));
    EXPECT_EQ(board::nextPace({210, -10}), (Pace{200, -10}));
    EXPECT_EQ(board::nextPace({55, -5}), (Pace{50, 5}));
    EXPECT_EQ(board::nextPace({395, 5}), (Pace{400, -10}));
}

class Attract : public BoardTest {
protected:
    std::vector<int> brightBalls() const
    {
        std::vector<int> out;
        for (int n = 1; n <= 4; ++n)
            if (bright(n))
                out.push_back(n);
        return out;
    }
    // Each tick restarts the timer's count with the new interval, so the next tick is one
    // interval away.
    void nextTick() { advance(board().anim->interval()); }
};

TEST_F(Attract, TimelineFromTheLoadOverTwoCycles)
{
    ASSERT_TRUE(board().anim->isEnabled());
    const QString statusAtLoad = status();
    std::vector<std::pair<std::int64_t, int>> steps;  // when the bright ball changed, and to which
    std::vector<int> last;
    for (std::int64_t t = 1; t <= 47700; ++t) {
        advance(1);
        const std::vector<int> now = brightBalls();
        if (t < 400)
            ASSERT_TRUE(now.empty()) << t;
        else
            ASSERT_EQ(now.size(), 1u) << "exactly one ball is bright between ticks, at " << t;
        ASSERT_EQ(enabledBalls(), 0) << t;
        if (now != last && !now.empty())
            steps.emplace_back(t, now.front());
        last = now;
    }
    EXPECT_TRUE(p.sound.played.empty()) << "the animation plays no sound";
    EXPECT_EQ(status(), statusAtLoad) << "nor writes a status";

    ASSERT_EQ(steps.size(), 211u);
    const std::vector<std::pair<std::int64_t, int>> first{{400, 1}, {800, 2}, {1190, 3}, {1570, 4}, {1940, 1}};
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(steps[i], first[i]) << "tick " << i + 1;
    // Tick n makes ball (n - 1) mod 4 + 1 bright: clockwise, red first.
    for (std::size_t i = 0; i < steps.size(); ++i)
        ASSERT_EQ(steps[i].second, int(i % 4) + 1) << "tick " << i + 1;
    auto at = [&](int tick) { return steps[std::size_t(tick - 1)].first; };
    EXPECT_EQ(at(36), 8450);
    EXPECT_EQ(at(37) - at(36), 50) << "the shortest gap";
    EXPECT_EQ(at(38) - at(37), 55);
    EXPECT_EQ(at(106), 400 + 23625);
    EXPECT_EQ(at(107) - at(106), 400) << "the longest gap";
    EXPECT_EQ(at(211), 400 + 2 * 23625);
    for (int tick = 2; tick <= 211; ++tick) {
        EXPECT_GE(at(tick) - at(tick - 1), 50);
        EXPECT_LE(at(tick) - at(tick - 1), 400);
    }
}

TEST_F(Attract, StoppingAndStartingKeepThePaceAndTheDirection)
{
    struct Case {
        int ticks;     // ticks run before the stop
        int interval;  // the gap the stop leaves
        int nextGap;   // the gap after the first tick once started again
    };
    const std::vector<Case> cases{
        {10, 310, 300},  // quickening
        {50, 120, 125},  // slowing down
    };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        for (; done < c.ticks; ++done)
            nextTick();
        ASSERT_EQ(board().anim->interval(), c.interval);
        const int lit = c.ticks % 4 == 0 ? 4 : c.ticks % 4;  // the ball of the last tick
        const int next = lit % 4 + 1;

        board().anim->setEnabled(false);
        advance(5000);
        EXPECT_TRUE(bright(lit)) << "a stopped animation leaves its ball bright";
        EXPECT_EQ(board().anim->interval(), c.interval);

        board().anim->setEnabled(true);
        advance(c.interval - 1);
        EXPECT_TRUE(bright(lit));
        EXPECT_FALSE(bright(next));
        advance(1);
        EXPECT_FALSE(bright(lit));
        EXPECT_TRUE(bright(next));
        EXPECT_EQ(board().anim->interval(), c.nextGap);
        ++done;
    }
}

TEST_F(Attract, AGameStopsItWithEveryBallAtRestAndItsEndCarriesOn)
{
    for (int i = 0; i < 3; ++i)
        nextTick();  // blue bright, the gap now 380 ms
    ASSERT_TRUE(bright(3));
    p.random.pushBalls({1});
    startGame();
    EXPECT_TRUE(allAtRest());
    EXPECT_FALSE(board().anim->isEnabled());
    advance(1500);  // the first ball sounds and is released; the animation stays still
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(board().anim->interval(), 380);
    EXPECT_EQ(board().attract().animto, 3);

    pressBall(2);  // wrong: the game ends and the animation carries on where it stopped
    ASSERT_TRUE(board().anim->isEnabled());
    EXPECT_TRUE(allAtRest());
    advance(379);
    EXPECT_TRUE(allAtRest());
    advance(1);
    EXPECT_TRUE(bright(4));
    EXPECT_EQ(board().anim->interval(), 370);
}

TEST_F(Attract, TheFirstTickOnlyEverTouchesTheBallItLit)
{
    // A ball put back to rest by someone else is shown again by the next tick's first step,
    // which changes nothing; the tick must not disturb the other balls.
    nextTick();
    ASSERT_TRUE(bright(1));
    board().setBallAtRest(0, true);
    board().setBallAtRest(2, false);  // blue made bright from outside the animation
    nextTick();
    EXPECT_TRUE(bright(2));
    EXPECT_FALSE(bright(1));
    EXPECT_TRUE(bright(3)) << "the tick returns to rest only the ball it lit itself";
    EXPECT_EQ(board().attract().animfrom, 1);
    EXPECT_EQ(board().attract().animto, 2);
}

// Records what the board itself repaints.
class PaintProbe : public QObject {
public:
    QRegion painted;
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++events;
        }
        return false;
    }
};

TEST_F(Attract, ATickRepaintsOnlyTheTwoBallsItChanges)
{
    QApplication::processEvents();  // the first full painting of the board
    PaintProbe probe;
    board().installEventFilter(&probe);
    auto area = [&](int n) {
        return QRegion(board().balls[std::size_t(n - 1)]->geometry()) + board().reflets[std::size_t(n - 1)]->geometry();
    };
    for (int tick = 1; tick <= 40; ++tick) {  // through the fastest pace
        probe.painted = {};
        probe.events = 0;
        nextTick();
        QApplication::processEvents();
        const int lit = (tick - 1) % 4 + 1;
        const int before = tick == 1 ? 1 : (tick - 2) % 4 + 1;
        ASSERT_GT(probe.events, 0) << "the board repaints under the balls that changed, tick " << tick;
        const QRegion allowed = area(lit) + area(before);
        EXPECT_TRUE((probe.painted - allowed).isEmpty())
            << "tick " << tick << " repainted " << probe.painted.boundingRect().x() << "," << probe.painted.boundingRect().y()
            << " " << probe.painted.boundingRect().width() << "x" << probe.painted.boundingRect().height();
    }
}

}  // namespace
