// The attract animation: its pacing, its timeline from the start, and its stops and restarts.
#include "core/attract.h"
#include "tests/game_fixture.h"

#include <algorithm>
#include <set>

namespace {

using core::AttractPace;
using testing_support::GameTest;
using enum core::Ball;

TEST(AttractPace, SwingsBetween400And50ms)
{
    struct Case {
        int step;
        AttractPace after;  // the gap and its change once that step has run
    };
    const std::vector<Case> cases{
        {1, {400, -10}},  // the first step adds nothing and sets the change
        {2, {390, -10}},   {3, {380, -10}}, {35, {60, -10}},
        {36, {50, 5}},  // the fastest pace: from here on the gap grows
        {37, {55, 5}},     {105, {395, 5}}, {106, {400, -10}},  // back to the slowest pace
        {107, {390, -10}}, {141, {50, 5}},  {211, {400, -10}},
    };
    AttractPace pace;  // as it starts: 400 ms, no change yet
    std::vector<AttractPace> seen;
    for (int step = 1; step <= 211; ++step) {
        pace = core::nextPace(pace);
        seen.push_back(pace);
        ASSERT_GE(pace.interval, core::kFastestStepMs) << "step " << step;
        ASSERT_LE(pace.interval, core::kSlowestStepMs) << "step " << step;
    }
    for (const Case& c : cases)
        EXPECT_EQ(seen[std::size_t(c.step - 1)], c.after) << "step " << c.step;

    // One swing runs from step 1 to step 106: 105 gaps that add up to 23,625 ms; the next swing
    // repeats it exactly.
    long swing = 0;
    for (std::size_t i = 0; i < 105; ++i) {
        swing += seen[i].interval;
        EXPECT_EQ(seen[i + 105], seen[i]) << "step " << i + 106;
    }
    EXPECT_EQ(swing, 23625);
}

TEST(AttractPace, EveryOtherGapJustAddsTheChange)
{
    EXPECT_EQ(core::nextPace({210, 5}), (AttractPace{215, 5}));
    EXPECT_EQ(core::nextPace({210, -10}), (AttractPace{200, -10}));
    EXPECT_EQ(core::nextPace({55, -5}), (AttractPace{50, 5}));
    EXPECT_EQ(core::nextPace({395, 5}), (AttractPace{400, -10}));
}

class Attract : public GameTest {
protected:
    std::vector<core::Ball> brightBalls() const
    {
        std::vector<core::Ball> out;
        for (core::Ball b : core::kBalls)
            if (balls.bright(b))
                out.push_back(b);
        return out;
    }
    // Each step restarts the timer's count with the new gap, so the next step is one gap away.
    void nextStep() { advance(attract.interval()); }
    // Runs the clock 1 ms at a time for `ms` and gives when a ball became bright, and which.
    std::vector<std::pair<std::int64_t, core::Ball>> stepsOver(std::int64_t ms)
    {
        std::vector<std::pair<std::int64_t, core::Ball>> steps;
        std::vector<core::Ball> last = brightBalls();
        for (std::int64_t end = clock.nowMs() + ms; clock.nowMs() < end;) {
            advance(1);
            const std::vector<core::Ball> lit = brightBalls();
            if (lit != last && lit.size() == 1)
                steps.emplace_back(clock.nowMs(), lit.front());
            last = lit;
        }
        return steps;
    }
    // The most steps that fall in any closed one-second span.
    static int mostStepsInASecond(const std::vector<std::pair<std::int64_t, core::Ball>>& steps)
    {
        int most = 0;
        for (std::size_t i = 0, j = 0; i < steps.size(); ++i) {
            while (steps[j].first < steps[i].first - 1000)
                ++j;
            most = std::max(most, int(i - j + 1));
        }
        return most;
    }
};

TEST_F(Attract, TimelineFromTheStartOverTwoSwings)
{
    ASSERT_TRUE(attract.running());
    std::vector<std::pair<std::int64_t, core::Ball>> steps;  // when the bright ball changed, and to which
    std::vector<core::Ball> last;
    for (std::int64_t t = 1; t <= 47700; ++t) {
        advance(1);
        const std::vector<core::Ball> lit = brightBalls();
        if (t < 400)
            ASSERT_TRUE(lit.empty()) << t;
        else
            ASSERT_EQ(lit.size(), 1u) << "exactly one ball is bright between steps, at " << t;
        ASSERT_EQ(balls.enabledCount(), 0) << t;
        if (lit != last && !lit.empty())
            steps.emplace_back(t, lit.front());
        last = lit;
    }
    EXPECT_TRUE(sounded.empty()) << "the animation plays no sound";
    EXPECT_TRUE(statuses.empty()) << "nor writes a status";

    ASSERT_EQ(steps.size(), 211u);
    const std::vector<std::pair<std::int64_t, core::Ball>> first{
        {400, Red}, {800, Green}, {1190, Blue}, {1570, Yellow}, {1940, Red}};
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(steps[i], first[i]) << "step " << i + 1;
    // Step n makes ball (n - 1) mod 4 bright: clockwise, red first.
    for (std::size_t i = 0; i < steps.size(); ++i)
        ASSERT_EQ(steps[i].second, core::ballAt(int(i % 4))) << "step " << i + 1;
    auto at = [&](int step) { return steps[std::size_t(step - 1)].first; };
    EXPECT_EQ(at(36), 8450);
    EXPECT_EQ(at(37) - at(36), 50) << "the shortest gap";
    EXPECT_EQ(at(38) - at(37), 55);
    EXPECT_EQ(at(106), 400 + 23625);
    EXPECT_EQ(at(107) - at(106), 400) << "the longest gap";
    EXPECT_EQ(at(211), 400 + 2 * 23625);
    for (int step = 2; step <= 211; ++step) {
        EXPECT_GE(at(step) - at(step - 1), 50);
        EXPECT_LE(at(step) - at(step - 1), 400);
    }
}

TEST_F(Attract, LessMotionLengthensOnlyTheFastGapsAndKeepsTheOrder)
{
    // The default's steps over two swings, then a fresh animation with less motion asked for
    // before its first step.
    const auto usual = stepsOver(47700);
    ASSERT_EQ(usual.size(), 211u);
    EXPECT_EQ(mostStepsInASecond(usual), 14) << "the default's fastest second";

    core::BallRack calmBalls;
    core::AttractAnimation calm(clock, calmBalls);
    calm.setReducedMotion(true);
    EXPECT_EQ(calm.interval(), 400) << "the first gap is a slow one and stays";
    std::vector<std::int64_t> calmSteps;
    QObject::connect(&calmBalls, &core::BallRack::changed, [&](core::Ball b) {
        if (calmBalls.bright(b)) {
            EXPECT_EQ(b, core::ballAt(int(calmSteps.size() % 4))) << "clockwise from red";
            calmSteps.push_back(clock.nowMs());
        }
    });
    attract.setRunning(false);
    const std::int64_t start = clock.nowMs();
    calm.setRunning(true);
    while (calmSteps.size() < usual.size())
        advance(1);
    for (std::size_t i = 0; i < usual.size(); ++i) {
        const std::int64_t usualGap = usual[i].first - (i ? usual[i - 1].first : 0);
        const std::int64_t calmGap = calmSteps[i] - (i ? calmSteps[i - 1] : start);
        ASSERT_EQ(calmGap, std::max<std::int64_t>(usualGap, core::kCalmestStepMs)) << "step " << i + 1;
    }
    std::vector<std::pair<std::int64_t, core::Ball>> timed;
    for (std::int64_t t : calmSteps)
        timed.emplace_back(t, core::Ball::Red);
    EXPECT_EQ(mostStepsInASecond(timed), 3);
}

TEST_F(Attract, LessMotionAskedForOrGivenUpWhileItRuns)
{
    for (int i = 0; i < 36; ++i)
        nextStep();  // yellow bright, the fastest gap (50 ms) next
    ASSERT_EQ(attract.interval(), 50);
    advance(30);
    attract.setReducedMotion(true);  // the next step comes a calm gap from now, not sooner
    EXPECT_EQ(attract.interval(), core::kCalmestStepMs);
    auto steps = stepsOver(core::kCalmestStepMs - 1);
    EXPECT_TRUE(steps.empty());
    steps = stepsOver(1);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].second, Red) << "the order goes on";
    EXPECT_EQ(attract.interval(), core::kCalmestStepMs) << "the pace's 55 ms, lengthened";

    // The pace went on swinging underneath: given up, the next step is the pace's own gap away.
    nextStep();
    nextStep();  // the pace's 55 and 60 ms gaps, each 350 ms long
    attract.setReducedMotion(false);
    EXPECT_EQ(attract.interval(), 65);
    steps = stepsOver(65);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].second, Yellow);
    EXPECT_EQ(attract.interval(), 70);

    // Asked for in the slow phase, it changes nothing there.
    while (attract.interval() < 390)
        nextStep();
    attract.setReducedMotion(true);
    EXPECT_EQ(attract.interval(), 390);
    attract.setReducedMotion(true);
    EXPECT_EQ(attract.interval(), 390);
}

TEST_F(Attract, StoppingAndStartingKeepThePaceAndTheDirection)
{
    struct Case {
        int steps;  // steps run before the stop
        int gap;  // the gap the stop leaves
        int nextGap;  // the gap after the first step once started again
    };
    const std::vector<Case> cases{
        {10, 310, 300},  // quickening
        {50, 120, 125},  // slowing down
    };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        for (; done < c.steps; ++done)
            nextStep();
        ASSERT_EQ(attract.interval(), c.gap);
        const core::Ball lit = core::ballAt((c.steps - 1) % 4);  // the ball of the last step
        const core::Ball next = core::ballAt(c.steps % 4);

        attract.setRunning(false);
        advance(5000);
        EXPECT_TRUE(balls.bright(lit)) << "a stopped animation leaves its ball bright";
        EXPECT_EQ(attract.interval(), c.gap);

        attract.setRunning(true);
        advance(c.gap - 1);
        EXPECT_TRUE(balls.bright(lit));
        EXPECT_FALSE(balls.bright(next));
        advance(1);
        EXPECT_FALSE(balls.bright(lit));
        EXPECT_TRUE(balls.bright(next));
        EXPECT_EQ(attract.interval(), c.nextGap);
        ++done;
    }
}

TEST_F(Attract, AGameStopsItWithEveryBallAtRestAndItsEndCarriesOn)
{
    for (int i = 0; i < 3; ++i)
        nextStep();  // blue bright, the gap now 380 ms
    ASSERT_TRUE(balls.bright(Blue));
    startWith({1});
    EXPECT_TRUE(balls.allAtRest());
    EXPECT_FALSE(attract.running());
    advance(1500);  // the first ball sounds and is released; the animation stays still
    EXPECT_TRUE(balls.allAtRest());
    EXPECT_EQ(attract.interval(), 380);

    game.press(Green);  // wrong: the game ends and the animation carries on where it stopped
    ASSERT_TRUE(attract.running());
    EXPECT_TRUE(balls.allAtRest());
    advance(379);
    EXPECT_TRUE(balls.allAtRest());
    advance(1);
    EXPECT_EQ(brightBalls(), std::vector<core::Ball>{Yellow});
    EXPECT_EQ(attract.interval(), 370);
}

TEST_F(Attract, AStepPutsBackToRestOnlyTheBallItLitItself)
{
    // A ball put back to rest by someone else is put to rest again by the next step, which
    // changes nothing; the step must not disturb the other balls.
    nextStep();
    ASSERT_TRUE(balls.bright(Red));
    balls.setBright(Red, false);
    balls.setBright(Blue, true);  // lit from outside the animation
    nextStep();
    EXPECT_TRUE(balls.bright(Green));
    EXPECT_FALSE(balls.bright(Red));
    EXPECT_TRUE(balls.bright(Blue)) << "the step returns to rest only the ball it lit itself";
    nextStep();  // the circuit goes on: green back to rest, blue lit
    EXPECT_FALSE(balls.bright(Green));
    EXPECT_EQ(brightBalls(), std::vector<core::Ball>{Blue});
}

TEST_F(Attract, AStepChangesOnlyTheTwoBallsItTouches)
{
    std::set<core::Ball> changed;
    QObject::connect(&balls, &core::BallRack::changed, [&](core::Ball b) { changed.insert(b); });
    for (int step = 1; step <= 40; ++step) {  // through the fastest pace
        changed.clear();
        nextStep();
        const core::Ball lit = core::ballAt((step - 1) % 4);
        const core::Ball before = core::ballAt(step == 1 ? 0 : (step - 2) % 4);
        EXPECT_EQ(changed, (std::set<core::Ball>{lit, before})) << "step " << step;
    }
}

}  // namespace
