// Colour differences of the balls, from the pictures the program shows.
#include "tests/ballcolours.h"

#include "ui/layout.h"

#include <algorithm>
#include <cmath>

namespace testing_support {

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

// Machado et al. 2009, severity 1.0.
const Mat kProtanopia{
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
const Mat kDeuteranopia{
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Mat kTritanopia{
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

Vec times(const Mat& m, const Vec& v)
{
    Vec out{};
    // Each output channel is clamped to 0..1 because the rows can mix to values outside that
    // range: white through the protanopia matrix gives 0.152286 + 1.052583 - 0.204868 = 1.000001
    // in red, which is clamped to 1.
    for (std::size_t r = 0; r < 3; ++r)
        out[r] = std::clamp(m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2], 0.0, 1.0);
    return out;
}

double linear(int c)
{
    const double v = c / 255.0;
    // Undoes the sRGB encoding of an 8-bit channel: 255 gives 1, and 10 gives 10/255 = 0.0392,
    // under 0.04045, so it takes the straight segment, 0.0392/12.92 = 0.0030.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

Vec labOf(const Vec& rgb)
{
    // The x and z rows sum to the white-point divisors below, so white (1, 1, 1) comes out as L =
    // 100, a = b = 0.
    const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
    // Below the 216/24389 cut, f follows a straight line that meets the cube root there, where
    // both give 24/116, so very dark colours keep a finite slope.
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double degrees(double rad) { return rad * 180.0 / M_PI; }
double radians(double deg) { return deg * M_PI / 180.0; }

}  // namespace

const char* visionName(Vision v)
{
    switch (v) {
    case Vision::Normal: return "normal";
    case Vision::Protanopia: return "protanopia";
    case Vision::Deuteranopia: return "deuteranopia";
    case Vision::Tritanopia: return "tritanopia";
    }
    // Reached only for a value outside the four named ones.
    return "?";
}

Vec seenBy(Vision vision, Vec rgb)
{
    switch (vision) {
    case Vision::Normal: break;
    case Vision::Protanopia: rgb = times(kProtanopia, rgb); break;
    case Vision::Deuteranopia: rgb = times(kDeuteranopia, rgb); break;
    case Vision::Tritanopia: rgb = times(kTritanopia, rgb); break;
    }
    return rgb;
}

Vec labSeenBy(Vision vision, Vec rgb) { return labOf(seenBy(vision, rgb)); }

double ciede2000(const Vec& lab1, const Vec& lab2)
{
    // Sharma, Wu and Dalal (2005), with kL = kC = kH = 1.
    const double c1 = std::hypot(lab1[1], lab1[2]), c2 = std::hypot(lab2[1], lab2[2]);
    const double cBar7 = std::pow((c1 + c2) / 2.0, 7.0);
    const double g = 0.5 * (1.0 - std::sqrt(cBar7 / (cBar7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * lab1[1], a2 = (1.0 + g) * lab2[1];
    const double cp1 = std::hypot(a1, lab1[2]), cp2 = std::hypot(a2, lab2[2]);
    // A grey (a = b = 0) has no hue angle, so it is taken as 0; the checks on cp1 * cp2 below keep
    // that 0 out of the hue difference and the mean.
    const auto hue = [](double b, double a) {
        if (a == 0.0 && b == 0.0)
            return 0.0;
        const double h = degrees(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(lab1[2], a1), h2 = hue(lab2[2], a2);
    const double dL = lab2[0] - lab1[0], dC = cp2 - cp1;
    double dh = 0.0;
    if (cp1 * cp2 != 0.0) {
        dh = h2 - h1;
        // The hue difference is wrapped into -180..180, the short way round: 350 to 10 gives -340,
        // then +20.
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2.0));
    const double lBar = (lab1[0] + lab2[0]) / 2.0, cpBar = (cp1 + cp2) / 2.0;
    double hBar = h1 + h2;
    if (cp1 * cp2 != 0.0) {
        // The mean hue also goes the short way: 350 and 10 are 340 apart and sum to 360, which is
        // not under 360, so the mean is 0.
        if (std::abs(h1 - h2) <= 180.0)
            hBar /= 2.0;
        else
            hBar = hBar < 360.0 ? (hBar + 360.0) / 2.0 : (hBar - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(radians(hBar - 30.0)) + 0.24 * std::cos(radians(2.0 * hBar))
        + 0.32 * std::cos(radians(3.0 * hBar + 6.0)) - 0.20 * std::cos(radians(4.0 * hBar - 63.0));
    // The rotation term's angle peaks at 30 degrees when the mean hue is 275 and drops to about
    // 0.55 degrees 50 degrees away.
    const double dTheta = 30.0 * std::exp(-std::pow((hBar - 275.0) / 25.0, 2.0));
    const double cpBar7 = std::pow(cpBar, 7.0);
    const double rC = 2.0 * std::sqrt(cpBar7 / (cpBar7 + std::pow(25.0, 7.0)));
    const double sL = 1.0 + 0.015 * std::pow(lBar - 50.0, 2.0) / std::sqrt(20.0 + std::pow(lBar - 50.0, 2.0));
    const double sC = 1.0 + 0.045 * cpBar, sH = 1.0 + 0.015 * cpBar * t;
    const double rT = -std::sin(radians(2.0 * dTheta)) * rC;
    return std::sqrt(std::pow(dL / sL, 2.0) + std::pow(dC / sC, 2.0) + std::pow(dH / sH, 2.0)
                     + rT * (dC / sC) * (dH / sH));
}

double litAgainstDim(int n, Vision vision)
{
    const auto art = [](const QString& name) {
        return QImage(QStringLiteral(":/art/%1.png").arg(name)).convertToFormat(QImage::Format_RGB32);
    };
    const layout::Rect& place = layout::kBall[std::size_t(n - 1)];
    // The board picture is cut to the ball's rectangle so that its pixel (x, y) lines up with the
    // same pixel of the ball and mask pictures.
    const QImage board = art(QStringLiteral("board")).copy(place.x, place.y, place.w, place.h);
    const QImage dim = art(QStringLiteral("ball%1").arg(n));
    const QImage mask = art(QStringLiteral("ball%1mask").arg(n));
    Vec litSum{}, dimSum{};
    int count = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            if (qRed(mask.pixel(x, y)) != 0)
                continue;  // not the ball's
            const QRgb l = board.pixel(x, y), d = dim.pixel(x, y);
            // Each pixel as the viewer sees it, then the mean of what is seen, in linear light.
            const Vec lit = seenBy(vision, {linear(qRed(l)), linear(qGreen(l)), linear(qBlue(l))});
            const Vec dark = seenBy(vision, {linear(qRed(d)), linear(qGreen(d)), linear(qBlue(d))});
            for (std::size_t k = 0; k < 3; ++k) {
                litSum[k] += lit[k];
                dimSum[k] += dark[k];
            }
            ++count;
        }
    }
    // A mask with no ball pixels gives 0 rather than dividing by zero.
    if (count == 0)
        return 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        litSum[k] /= count;
        dimSum[k] /= count;
    }
    // Only the two means go to CIELAB, so the result is one difference between average looks, not
    // an average of per-pixel differences.
    return ciede2000(labOf(litSum), labOf(dimSum));
}

}  // namespace testing_support
