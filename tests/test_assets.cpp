// The generated artwork and sounds: sizes, ball pictures against the board, lit images, WAV files.
#include "assets/board_art.h"
#include "ui/layout.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Loads a picture from the ":/art/<name>.png" resource; a missing resource gives a null image,
// which the tests check before using its size.
QImage art(const char* name) { return QImage(QStringLiteral(":/art/%1.png").arg(QLatin1String(name))); }

// Converting to RGB32 makes pictures stored in different formats, such as an 8-bit mask and the
// board, give comparable opaque pixel values.
QImage rgb32(const char* name) { return art(name).convertToFormat(QImage::Format_RGB32); }

// Cuts the board down to the area a control covers, so a control's picture can be compared pixel
// for pixel with what the board shows there.
QImage boardAt(const layout::Rect& r) { return rgb32("board").copy(r.x, r.y, r.w, r.h); }

// The mean grey level over every pixel, from 0 (black) to 255 (white).
double meanLuma(const QImage& img)
{
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            sum += qGray(img.pixel(x, y));
    return sum / (img.width() * img.height());
}

// The expected width and height of one picture, looked up by its resource name.
struct Size {
    const char* name;
    int w, h;
};

TEST(Art, EveryPictureLoadsAtItsSize)
{
    using namespace layout;
    // Most sizes come from the layout constants; the buttons, the player-mode pictures and the
    // numbered icons have literal sizes.
    const Size sizes[] = {
        {"board", kBoardWidth, kBoardHeight},
        {"ball1", kBall[0].w, kBall[0].h},
        {"ball2", kBall[1].w, kBall[1].h},
        {"ball3", kBall[2].w, kBall[2].h},
        {"ball4", kBall[3].w, kBall[3].h},
        {"ball1mask", kBall[0].w, kBall[0].h},
        {"ball2mask", kBall[1].w, kBall[1].h},
        {"ball3mask", kBall[2].w, kBall[2].h},
        {"ball4mask", kBall[3].w, kBall[3].h},
        {"reflection1", kReflection[0].w, kReflection[0].h},
        {"reflection2", kReflection[1].w, kReflection[1].h},
        {"reflection3", kReflection[2].w, kReflection[2].h},
        {"reflection4", kReflection[3].w, kReflection[3].h},
        {"start-lit", 90, 26},
        {"highscores-lit", 89, 28},
        {"exit-lit", 88, 28},
        {"about-lit", 39, 39},
        {"minimise-lit", 25, 26},
        {"muted", kMutedMark.w, kMutedMark.h},
        {"sound", kMutedMark.w, kMutedMark.h},
        {"oneplayer", 90, 27},
        {"oneplayer-lit", 90, 27},
        {"twoplayers", 90, 27},
        {"twoplayers-lit", 90, 27},
        {"icon", kIconWidth, kIconHeight},
        {"icon48", 48, 48},
        {"icon64", 64, 64},
        {"icon128", 128, 128},
        {"icon256", 256, 256},
        {"aboutpanel", kAboutPanel.w, kAboutPanel.h},
        {"highscorepanel", kHighScorePictureWidth, kHighScorePictureHeight},
        {"splash", kSplash.w, kSplash.h},
        {"exitpage", kExitPageWidth, kExitPageHeight},
        {"linkcursor", kCursorSize, kCursorSize},
    };
    // ASSERT stops at the first missing picture, because a null image would report a size of 0 by
    // 0.
    for (const Size& s : sizes) {
        const QImage img = art(s.name);
        ASSERT_FALSE(img.isNull()) << s.name;
        EXPECT_EQ(img.width(), s.w) << s.name;
        EXPECT_EQ(img.height(), s.h) << s.name;
    }
}

// Painting a ball through its mask changes only the ball, to its own share of the board's brightness;
// everywhere else the ball picture is the board itself, so hiding the control shows no seam.
TEST(Art, BallPicturesAreTheBoardDimmedInsideTheMask)
{
    for (int i = 0; i < layout::kBallCount; ++i) {
        SCOPED_TRACE(i + 1);
        const auto& control = layout::kBall[static_cast<size_t>(i)];
        // The picture rectangle is in the control's own coordinates, since it is tested against x
        // and y counted from the control's corner.
        const auto& picture = layout::kBallPictureSize[static_cast<size_t>(i)];
        const QByteArray n = QByteArray::number(i + 1);
        const QImage ball = rgb32(("ball" + n).constData());
        // The mask is kept in its stored format so that the 8-bit depth check sees the file as it
        // is.
        const QImage mask = art(("ball" + n + "mask").constData());
        const QImage board = boardAt(control);
        ASSERT_EQ(ball.size(), board.size());
        ASSERT_EQ(mask.size(), board.size());
        EXPECT_EQ(mask.depth(), 8) << "8-bit mask";

        int black = 0, white = 0, wrongDim = 0, wrongSame = 0;
        double ballLuma = 0, boardLuma = 0;
        for (int y = 0; y < board.height(); ++y) {
            for (int x = 0; x < board.width(); ++x) {
                const QRgb m = mask.pixel(x, y);
                const QRgb b = board.pixel(x, y), p = ball.pixel(x, y);
                // The mask may hold pure black or pure white only; any grey pixel stops this
                // ball's check at once.
                ASSERT_TRUE(m == qRgb(0, 0, 0) || m == qRgb(255, 255, 255)) << "two colours only at " << x << "," << y;
                // Black marks the ball itself: only there is the picture allowed to differ from
                // the board.
                if (m == qRgb(0, 0, 0)) {
                    ++black;
                    EXPECT_TRUE(x >= picture.x && x < picture.right() && y >= picture.y && y < picture.bottom())
                        << "mask outside the picture area at " << x << "," << y;
                    // Each channel of the ball picture must be the board's channel times this
                    // ball's dim factor, give or take 2 levels. With a factor of 0.5, a board red
                    // of 200 allows 98 to 102.
                    const int channels[3][2] = {{qRed(b), qRed(p)}, {qGreen(b), qGreen(p)}, {qBlue(b), qBlue(p)}};
                    for (const auto& c : channels)
                        if (std::abs(c[1] - c[0] * art::kBallDimFactor[static_cast<size_t>(i)]) > 2.0)
                            ++wrongDim;
                    // These grey totals cover the masked pixels only, so the brightness check at
                    // the end compares the ball area alone.
                    ballLuma += qGray(p);
                    boardLuma += qGray(b);
                } else {
                    ++white;
                    // Outside the mask the picture must equal the board exactly, with no
                    // tolerance.
                    if (p != b)
                        ++wrongSame;
                }
            }
        }
        // More than half the picture rectangle must be black. A 40 by 40 picture needs over 800
        // black pixels.
        EXPECT_GT(black, picture.w * picture.h / 2) << "the mask covers the ball";
        EXPECT_GT(white, 0);
        EXPECT_EQ(wrongDim, 0);
        EXPECT_EQ(wrongSame, 0);
        // The dimmed ball must have under 70% of the board's brightness over the same pixels.
        EXPECT_LT(ballLuma, boardLuma * 0.7) << "the board shows the ball bright";
    }
}

// How much the grey level changes from one pixel to the next, on average: a picture drawn at a
// density keeps its edges one pixel wide, a stretched one spreads them.
double edgeEnergy(const QImage& img)
{
    // Only horizontal neighbours are compared, but the total is divided by every pixel. A single
    // row of 0, 255, 0 gives 510 / 3 = 170.
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x + 1 < img.width(); ++x)
            sum += std::abs(qGray(img.pixel(x + 1, y)) - qGray(img.pixel(x, y)));
    return sum / (img.width() * img.height());
}

// The mean absolute difference per colour channel, with alpha ignored. It walks a's size, so b
// must be at least as large.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Dividing by three channels: one pixel of a one-pixel image that differs by 30 in red alone
    // gives 10.
    return sum / (3.0 * a.width() * a.height());
}

// Every picture the windows load is drawn again at two and three pixels per board pixel: the same
// drawing (brought back to one pixel per board pixel it is the density-one picture, to a level or
// so), drawn finer rather than stretched.
TEST(Art, EveryPictureIsDrawnAgainAtDensitiesTwoAndThree)
{
    // The list holds only some masks and reflections.
    const char* names[]
        = {"board",         "ball1",      "ball2",          "ball3",    "ball4",      "ball1mask",      "reflection1",
           "reflection4",   "start-lit",  "highscores-lit", "exit-lit", "about-lit",  "minimise-lit",   "oneplayer",
           "oneplayer-lit", "twoplayers", "twoplayers-lit", "icon",     "aboutpanel", "highscorepanel", "splash",
           "exitpage",      "linkcursor", "muted",          "sound"};
    for (const char* name : names) {
        // Both densities are converted to ARGB32 so that downscaling and comparing work on one
        // format.
        const QImage one = art(name).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(one.isNull()) << name;
        for (int density : {2, 3}) {
            SCOPED_TRACE(testing::Message() << name << "@" << density << "x");
            const QImage finer = QImage(QStringLiteral(":/art/%1@%2x.png").arg(QLatin1String(name)).arg(density))
                                     .convertToFormat(QImage::Format_ARGB32);
            // The size must be an exact multiple: a 90 by 26 button at density 3 must be 270 by
            // 78.
            ASSERT_EQ(finer.size(), one.size() * density);
            const QImage back = finer.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // The link pointer is drawn without smoothing; it and the minimise button (whole-pixel
            // rectangles) and the masks have their edges on whole board pixels, which a stretch
            // keeps too.
            const std::string_view n(name);
            const bool pointer = n == "linkcursor";
            // The mute mark is a small picture of thin strokes: the smoothing of a stroke's edge
            // is a larger share of it than of any other picture.
            const double allowed = pointer ? 8.0 : n == "muted" || n == "sound" ? 3.0 : 2.0;
            EXPECT_LT(meanDifference(back, one), allowed);
            // Pictures whose edges lie on whole pixels stay just as sharp when stretched, so the
            // edge test could not tell redrawing from stretching; they are skipped.
            if (!pointer && n != "minimise-lit" && n.find("mask") == std::string_view::npos) {
                const QImage stretched = one.scaled(finer.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                // The redrawn picture must carry over 8% more edge energy than the density-one
                // picture smoothly stretched to the same size.
                EXPECT_GT(edgeEnergy(finer), 1.08 * edgeEnergy(stretched));
            }
        }
    }
}

TEST(Art, ReflectionsAreDimmerCopiesOfTheGem)
{
    for (int i = 0; i < layout::kBallCount; ++i) {
        SCOPED_TRACE(i + 1);
        const auto& r = layout::kReflection[static_cast<size_t>(i)];
        const QImage reflection = rgb32(("reflection" + QByteArray::number(i + 1)).constData());
        const QImage board = boardAt(r);
        ASSERT_EQ(reflection.size(), board.size());
        int same = 0, brighter = 0;
        for (int y = 0; y < board.height(); ++y)
            for (int x = 0; x < board.width(); ++x) {
                // Counts the pixels left exactly as on the board, the gem around the reflection.
                same += reflection.pixel(x, y) == board.pixel(x, y);
                // A pixel counts as brighter only when it is more than one grey level above the
                // board, which allows for rounding.
                brighter += qGray(reflection.pixel(x, y)) > qGray(board.pixel(x, y)) + 1;
            }
        EXPECT_GT(same, 0) << "the gem around the reflection matches the board";
        EXPECT_EQ(brighter, 0);
        // On average the reflection must be at least 5 grey levels darker than the board beneath
        // it.
        EXPECT_LT(meanLuma(reflection), meanLuma(board) - 5.0);
    }
}

TEST(Art, LitImagesAreBrighterCopiesOfTheirButtons)
{
    struct Lit {
        const char* name;
        layout::Rect at;
    };
    const Lit lits[] = {{"start-lit", layout::kStartLit},       {"highscores-lit", layout::kHighScoresLit},
                        {"exit-lit", layout::kExitLit},         {"about-lit", layout::kAboutLit},
                        {"minimise-lit", layout::kMinimiseLit}, {"twoplayers-lit", layout::kModeButton}};
    for (const Lit& l : lits) {
        const QImage lit = rgb32(l.name);
        const QImage board = boardAt(l.at);
        ASSERT_EQ(lit.size(), board.size()) << l.name;
        // Each lit picture must average more than 10 grey levels above the board area it covers.
        EXPECT_GT(meanLuma(lit), meanLuma(board) + 10.0) << l.name;
    }
}

TEST(Art, ModePicturesMatchTheBoardAndEachOther)
{
    // The unlit two-player picture is exactly what the board already shows at that button. Both
    // sides are RGB32, so size, format and every pixel are compared.
    EXPECT_EQ(rgb32("twoplayers"), boardAt(layout::kTwoPlayersButton));
    EXPECT_NE(rgb32("oneplayer"), rgb32("twoplayers"));
    EXPECT_GT(meanLuma(rgb32("oneplayer-lit")), meanLuma(rgb32("oneplayer")) + 10.0);
    // The normal and lit looks share the frame around the face, so swapping them does not jump.
    const QImage one = rgb32("oneplayer"), oneLit = rgb32("oneplayer-lit");
    // These are the top-left and bottom-right pixels of the 90 by 27 mode picture, which both
    // looks must share.
    EXPECT_EQ(one.pixel(0, 0), oneLit.pixel(0, 0));
    EXPECT_EQ(one.pixel(89, 26), oneLit.pixel(89, 26));
}

TEST(Art, ScoreBoxesAndScreenCornersHaveTheScreenColour)
{
    const QImage board = rgb32("board");
    // The screen colour is held without alpha; setting the top byte makes it opaque, matching what
    // pixel() returns for an RGB32 image.
    const QRgb screen = 0xFF000000u | layout::kScreenColour;
    for (const auto& box : {layout::kScoreBox1, layout::kScoreBox2})
        for (int y = box.y; y < box.bottom(); ++y)
            for (int x = box.x; x < box.right(); ++x)
                ASSERT_EQ(board.pixel(x, y), screen) << x << "," << y;
    const auto& s = layout::kScreenArea;
    EXPECT_EQ(board.pixel(s.x, s.y), screen);
    // right() and bottom() are exclusive, as the loops above use x < right(), so one is subtracted
    // to reach the last pixel inside.
    EXPECT_EQ(board.pixel(s.right() - 1, s.bottom() - 1), screen);
}

TEST(Art, LinkCursorHasItsTipOnTheHotSpot)
{
    const QImage cursor = art("linkcursor");
    ASSERT_TRUE(cursor.hasAlphaChannel());
    // The hot spot pixel must be fully opaque, while the pixel at the top of its column must be
    // fully transparent.
    EXPECT_EQ(qAlpha(cursor.pixel(layout::kCursorHotX, layout::kCursorHotY)), 255);
    EXPECT_EQ(qAlpha(cursor.pixel(layout::kCursorHotX, 0)), 0) << "nothing above the tip";
    EXPECT_EQ(qAlpha(cursor.pixel(31, 31)), 0);
}

// The raw header values of a WAVE file, plus its sample data as signed 16-bit numbers.
struct Wav {
    quint16 format = 0, channels = 0, bits = 0, blockAlign = 0;
    quint32 rate = 0, byteRate = 0;
    std::vector<std::int16_t> samples;
};

// Reads a canonical RIFF WAVE file, checking the header's size fields against the file.
bool readWav(const QString& path, Wav& wav)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray d = file.readAll();
    // Every field is read at a fixed offset, so the file must have the 44-byte canonical header
    // with "fmt " and "data" in their usual places.
    if (d.size() < 44 || d.mid(0, 4) != "RIFF" || d.mid(8, 4) != "WAVE" || d.mid(12, 4) != "fmt "
        || d.mid(36, 4) != "data")
        return false;
    auto u32 = [&d](int at) { return qFromLittleEndian<quint32>(d.constData() + at); };
    auto u16 = [&d](int at) { return qFromLittleEndian<quint16>(d.constData() + at); };
    // The RIFF size must be the file size minus 8, the fmt chunk must be 16 bytes, and the data
    // size must be the file size minus 44. A 1000-byte file needs 992 and 956.
    if (u32(4) != static_cast<quint32>(d.size() - 8) || u32(16) != 16 || u32(40) != static_cast<quint32>(d.size() - 44))
        return false;
    wav.format = u16(20);
    wav.channels = u16(22);
    wav.rate = u32(24);
    wav.byteRate = u32(28);
    wav.blockAlign = u16(32);
    wav.bits = u16(34);
    // Samples are read two bytes at a time, and an odd trailing byte is dropped. Casting to int16
    // reads 0xFFFF as -1.
    for (int at = 44; at + 1 < d.size(); at += 2)
        wav.samples.push_back(static_cast<std::int16_t>(u16(at)));
    return true;
}

// Counts the moves from a negative sample to a zero or positive one. Over sounds of similar
// length, a higher tone gives more of them.
int risingZeroCrossings(const std::vector<std::int16_t>& s)
{
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i)
        n += s[i - 1] < 0 && s[i] >= 0;
    return n;
}

TEST(Sounds, AreValidPcmWavesAtAnEvenLevel)
{
    struct Expect {
        const char* file;
        double minSec, maxSec;
    };
    const Expect files[] = {{"1.dat", 0.35, 0.45},
                            {"2.dat", 0.35, 0.45},
                            {"3.dat", 0.35, 0.45},
                            {"4.dat", 0.35, 0.45},
                            {"ZedaviRodiz1.dat", 1.2, 1.8}};
    std::vector<int> pitch;
    for (const Expect& e : files) {
        SCOPED_TRACE(e.file);
        Wav wav;
        // The sound files are looked for beside the test executable.
        ASSERT_TRUE(readWav(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(e.file), wav));
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.rate, 44100u);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_EQ(wav.blockAlign, 2);
        // The byte rate is 44100 samples a second times 1 channel times 2 bytes, which is 88200.
        EXPECT_EQ(wav.byteRate, 88200u);
        // The file is mono, so the sample count divided by the rate is the length: 17640 samples
        // are 0.4 s.
        const double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
        EXPECT_GE(seconds, e.minSec);
        EXPECT_LE(seconds, e.maxSec);
        int peak = 0;
        for (std::int16_t s : wav.samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        // A peak of -3 dBFS, plus or minus 1 dB, allows sample peaks from about 20675 to 26028. A
        // silent file gives log10(0) and fails.
        const double dbfs = 20.0 * std::log10(peak / 32768.0);
        EXPECT_NEAR(dbfs, -3.0, 1.0);
        // Asserted before front() and back(), which need at least one sample.
        ASSERT_FALSE(wav.samples.empty());
        EXPECT_LE(std::abs(wav.samples.front()), 64) << "no click at the start";
        EXPECT_LE(std::abs(wav.samples.back()), 64) << "no click at the end";
        // Raw crossing counts are stored; only the first four, the ball tones, are compared below.
        pitch.push_back(risingZeroCrossings(wav.samples));
    }
    // The four ball tones rise from ball 1 to ball 4, each clearly apart from the next.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_GT(pitch[i], pitch[i - 1] * 1.1) << "ball " << i + 1;
}

}  // namespace
