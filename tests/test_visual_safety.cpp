// What the board does to players sensitive to flashing and to colour-blind players: the flashes
// of the attract animation on a 1024 x 768 screen, and how far each ball's lit look stands from
// its dim one in every kind of colour vision.
#include "tests/ballcolours.h"
#include "tests/fixture.h"
#include "tests/flashmeter.h"
#include "ui/boardwindow.h"

#include <QPainter>

namespace {

using testing_support::FlashFigures;
using testing_support::FlashMeter;
using testing_support::Vision;

// A square of `side` pixels in the middle of a 341 x 256 picture that turns from `off` to `on`
// and back every `halfPeriodMs`, for 1.2 s.
FlashFigures squareFlashing(int side, QColor off, QColor on, int halfPeriodMs)
{
    FlashMeter meter({341, 256});
    for (int t = 0, k = 0; t <= 1200; t += halfPeriodMs, ++k) {
        QImage frame(341, 256, QImage::Format_RGB32);
        frame.fill(Qt::black);
        QPainter(&frame).fillRect(QRect(0, 0, side, side).translated(170 - side / 2, 128 - side / 2), k % 2 ? on : off);
        meter.addFrame(t, frame);
    }
    return meter.figures();
}

TEST(FlashMeter, CountsWhatCrossesTheLinesAndNothingElse)
{
    const struct {
        const char* what;
        int side;
        QColor off, on;
        int halfPeriodMs;
        int flashes, redFlashes, pixelFlashes;
    } cases[] = {
        // 160 x 160 is 29% of the window, 140 x 140 is 22%.
        {"five a second, large", 160, Qt::black, Qt::white, 100, 5, 0, 5},
        {"five a second, within a quarter", 140, Qt::black, Qt::white, 100, 0, 0, 5},
        {"three a second, large", 160, Qt::black, Qt::white, 167, 3, 0, 3},
        {"saturated red, large", 160, Qt::black, QColor(255, 0, 0), 100, 5, 5, 5},
        {"dim red: below the luminance line, still a red flash", 160, Qt::black, QColor(150, 0, 0), 100, 0, 5, 0},
        {"a change of luminance under 0.1", 160, QColor(128, 128, 128), QColor(140, 140, 140), 100, 0, 0, 0},
        {"both states light: the darker above 0.8", 160, QColor(235, 235, 235), Qt::white, 100, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FlashFigures f = squareFlashing(c.side, c.off, c.on, c.halfPeriodMs);
        EXPECT_EQ(f.flashes, c.flashes);
        EXPECT_EQ(f.redFlashes, c.redFlashes);
        EXPECT_EQ(f.pixelFlashes, c.pixelFlashes);
    }
}

// The board on the virtual clock from its load, drawn after every step of the attract animation's
// fast phase (steps 26 to 52: its gaps shrink to 50 ms at step 37 and grow back) and scaled to
// 1024 x 768 as a full screen of that size shows it. Windows every 16 pixels. The whole swing is
// measured by the benchmark (bench: tessala_bench flashes).
class AttractFlashes : public testing_support::BoardTest {
protected:
    FlashFigures measure(bool reducedMotion)
    {
        p.motion.setDesktopAsks(reducedMotion);
        EXPECT_EQ(controller().attract().reducedMotion(), reducedMotion);
        FlashMeter meter({1024, 768});
        const auto frame = [&] {
            meter.addFrame(now(),
                           board().grab().toImage().scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        };
        for (int step = 1; step <= 52; ++step) {
            advance(controller().attract().interval());
            if (step >= 26)
                frame();
        }
        return meter.figures();
    }
};

TEST_F(AttractFlashes, LessMotionFlashesAtMostThreeTimesASecondAnywhere)
{
    const FlashFigures calm = measure(true);
    EXPECT_LE(calm.flashes, 3);
    EXPECT_LE(calm.redFlashes, 3);
    // Even each pixel alone, whatever the area that flashes with it.
    EXPECT_LE(calm.pixelFlashes, 3);
    EXPECT_LE(calm.pixelRedFlashes, 3);

    // The same measure sees the default pace's fast phase: the balls flash there five times a
    // second (each ball alone stays far under a quarter of any window).
    restart();
    const FlashFigures usual = measure(false);
    EXPECT_GT(usual.pixelFlashes, 3);
    EXPECT_GT(usual.largestShare, 0.02);
}

TEST(BallColours, CiedeTwoThousandMatchesThePublishedPairs)
{
    // Sharma, Wu and Dalal's test data, pairs 1, 7, 17 and 34.
    EXPECT_NEAR(testing_support::ciede2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    EXPECT_NEAR(testing_support::ciede2000({50, 0, 0}, {50, -1, 2}), 2.3669, 1e-4);
    EXPECT_NEAR(testing_support::ciede2000({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-4);
    EXPECT_NEAR(testing_support::ciede2000({2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}), 0.9082, 1e-4);
}

TEST(BallColours, EveryBallLightsVisiblyInEveryColourVision)
{
    static const char* const names[] = {"red", "green", "blue", "yellow"};
    for (int n = 1; n <= 4; ++n) {
        for (Vision v : testing_support::kVisions) {
            const double difference = testing_support::litAgainstDim(n, v);
            std::printf("%-6s ball, %-12s lit against dim: %.1f\n", names[n - 1], testing_support::visionName(v),
                        difference);
            EXPECT_GE(difference, 20.0) << names[n - 1] << ", " << testing_support::visionName(v);
        }
    }
}

}  // namespace
