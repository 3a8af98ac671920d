// The timer layer's rules, on the virtual clock.
#include "core/clock.h"

#include <gtest/gtest.h>

#include <vector>

using core::VirtualClock;

TEST(VirtualTimer, TicksEveryIntervalFromWhenItWasEnabled)
{
    VirtualClock clock;
    auto t = clock.makeTimer(300);
    std::vector<std::int64_t> ticks;
    t->onTick([&] { ticks.push_back(clock.nowMs()); });
    clock.advance(100);
    EXPECT_TRUE(ticks.empty()) << "a disabled timer never ticks";
    t->setEnabled(true);
    clock.advance(1000);
    // Enabled at 100 ms, the count starts there: 100 + 300 = 400, then 700 and 1000, with the tick
    // due at exactly 1000 included.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{400, 700, 1000}));
}

TEST(VirtualTimer, HandlerThatDisablesItsTimerMakesItOneShot)
{
    VirtualClock clock;
    auto t = clock.makeTimer(500);
    int ticks = 0;
    t->onTick([&] {
        ++ticks;
        // Disabling from inside the handler stops every later tick, so a 500 ms timer run over
        // 5000 ms ticks once.
        t->setEnabled(false);
    });
    t->setEnabled(true);
    clock.advance(5000);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(t->isEnabled());
}

TEST(VirtualTimer, EnablingARunningTimerKeepsItsCountAndReenablingRestartsIt)
{
    VirtualClock clock;
    auto t = clock.makeTimer(1000);
    std::vector<std::int64_t> ticks;
    t->onTick([&] { ticks.push_back(clock.nowMs()); });
    t->setEnabled(true);
    clock.advance(600);
    // The second enable at 600 ms keeps the count begun at 0, so the tick still falls at 1000.
    t->setEnabled(true);  // already running: no restart
    clock.advance(600);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000}));
    t->setEnabled(false);
    // Disable then enable at 1200 ms starts a fresh count, so the next tick is 1200 + 1000 = 2200.
    t->setEnabled(true);  // restarts from 1200
    clock.advance(1000);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000, 2200}));
}

TEST(VirtualTimer, IntervalChangedInTheHandlerSetsTheNextTick)
{
    VirtualClock clock;
    auto t = clock.makeTimer(400);
    std::vector<std::int64_t> ticks;
    t->onTick([&] {
        ticks.push_back(clock.nowMs());
        t->setInterval(t->interval() - 100);
    });
    t->setEnabled(true);
    clock.advance(1000);
    // The new interval applies from the current tick: 400, then +300 = 700, +200 = 900, +100 =
    // 1000, where it drops to 0.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{400, 700, 900, 1000}));
}

TEST(VirtualTimer, TicksDueTogetherRunInTheOrderTheirCountsStarted)
{
    VirtualClock clock;
    auto a = clock.makeTimer(100);
    auto b = clock.makeTimer(50);
    std::vector<char> order;
    a->onTick([&] {
        order.push_back('a');
        a->setEnabled(false);
    });
    b->onTick([&] {
        order.push_back('b');
        b->setEnabled(false);
    });
    a->setEnabled(true);
    clock.advance(50);
    // Both are due at 100 ms (a from 0 + 100, b from 50 + 50); a runs first because its count
    // began earlier.
    b->setEnabled(true);  // due at 100 too, but started later
    clock.advance(100);
    EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));
}

TEST(VirtualTimer, ZeroIntervalNeverTicksAndADestroyedTimerIsForgotten)
{
    VirtualClock clock;
    auto zero = clock.makeTimer(0);
    int zeroTicks = 0;
    zero->onTick([&] { ++zeroTicks; });
    zero->setEnabled(true);
    auto gone = clock.makeTimer(10);
    // The handler destroys its own timer mid-tick; advance must go on to 100 ms without it.
    gone->onTick([&] { gone.reset(); });
    gone->setEnabled(true);
    clock.advance(100);
    EXPECT_EQ(zeroTicks, 0);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(clock.nowMs(), 100);
}
