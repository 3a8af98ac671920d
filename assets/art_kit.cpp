// Small painting tools shared by the artwork generator: seeded noise, blur, metal, bevels, glossy balls, lettering.
#include "assets/art_kit.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

namespace {
// The density shared by canvas, layer and inPixels, in device pixels per board pixel; 1 unless a
// DensityScope is alive.
int currentDensity = 1;
}  // namespace

int density() { return currentDensity; }

// The scope keeps the density it replaced and puts it back when it ends, so scopes nest: 1, then 2
// inside 3, returns to 3 and then to 1.
DensityScope::DensityScope(int d) : before_(currentDensity) { currentDensity = d; }

DensityScope::~DensityScope() { currentDensity = before_; }

QRect inPixels(const QRect& r)
{
    const int d = currentDensity;
    // Every coordinate is multiplied by the density: at density 2, QRect(3, 4, 10, 5) becomes (6,
    // 8, 20, 10).
    return QRect(r.x() * d, r.y() * d, r.width() * d, r.height() * d);
}

// Each call advances the state by a fixed step and mixes the result, so one seed always gives one
// sequence.
std::uint64_t Rng::next()
{
    // splitmix64: tiny, fast and the same everywhere.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The top 53 bits are scaled by 2^-53, giving a double in [0, 1) that never reaches 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

// Takes 0xRRGGBB, ignores bits above the lowest 24, and gives an opaque colour: 0x336699 becomes
// (51, 102, 153).
QColor rgb(unsigned value)
{
    return QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>(value & 0xFF));
}

// Rounds to the nearest whole value and clamps to a channel's range: 300.4 gives 255, -2 gives 0.
static int clampByte(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

QColor scaled(const QColor& c, double factor)
{
    // Alpha is kept; the colour channels saturate, so (200, 100, 50) times 1.5 gives (255, 150,
    // 75).
    return QColor(clampByte(c.red() * factor), clampByte(c.green() * factor), clampByte(c.blue() * factor), c.alpha());
}

QColor mixed(const QColor& a, const QColor& b, double t)
{
    // Each channel, alpha too, goes linearly from a at t = 0 to b at t = 1: red 200 to 100 at t =
    // 0.25 gives 175.
    return QColor(clampByte(a.red() + (b.red() - a.red()) * t), clampByte(a.green() + (b.green() - a.green()) * t),
                  clampByte(a.blue() + (b.blue() - a.blue()) * t), clampByte(a.alpha() + (b.alpha() - a.alpha()) * t));
}

static double lattice(int ix, int iy, std::uint32_t seed)
{
    // The unsigned arithmetic wraps, so every corner and seed gives a hash, reduced below to its
    // low 24 bits over 0xFFFFFF, a value from 0 to 1 inclusive.
    std::uint32_t h = static_cast<std::uint32_t>(ix) * 374761393u + static_cast<std::uint32_t>(iy) * 668265263u
        + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<double>(h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

static double valueNoise(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    double tx = x - fx, ty = y - fy;
    // Smoothstep weights make the slope zero at each lattice point: tx = 0.25 becomes 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    // Blends the four corner values, first along x on the top and bottom rows, then along y
    // between them.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fbm(double x, double y, int octaves, std::uint32_t seed)
{
    double sum = 0, amplitude = 1, norm = 0;
    // Each octave doubles the frequency, halves the weight and shifts the seed by 101, so the
    // octaves are not copies of each other.
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * valueNoise(x, y, seed + static_cast<std::uint32_t>(o) * 101u);
        norm += amplitude;
        amplitude *= 0.5;
        x *= 2.0;
        y *= 2.0;
    }
    // Dividing by the summed weights keeps the result within 0 to 1: three octaves divide by 1.75.
    // With zero octaves both sums are zero.
    return sum / norm;
}

// A running-sum box filter over every row (horizontal) or column, four channels per pixel; indices
// past either end read the edge pixel.
static void boxPass(std::vector<int>& data, int w, int h, int radius, bool horizontal)
{
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    std::vector<int> line(static_cast<size_t>(len) * 4);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> int* {
            const int clamped = std::clamp(i, 0, len - 1);
            const int x = horizontal ? clamped : l;
            const int y = horizontal ? l : clamped;
            return &data[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        };
        int sum[4] = {0, 0, 0, 0};
        // The first window is centred on index 0, so the edge pixel is counted radius + 1 times.
        for (int i = -radius; i <= radius; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += at(i)[c];
        for (int i = 0; i < len; ++i) {
            for (int c = 0; c < 4; ++c)
                line[static_cast<size_t>(i) * 4 + static_cast<size_t>(c)] = sum[c] / window;
            for (int c = 0; c < 4; ++c)
                sum[c] += at(i + radius + 1)[c] - at(i - radius)[c];
        }
        // Written back only after the whole line, because the sums read pixels ahead of the one
        // being written.
        for (int i = 0; i < len; ++i)
            for (int c = 0; c < 4; ++c)
                at(i)[c] = line[static_cast<size_t>(i) * 4 + static_cast<size_t>(c)];
    }
}

QImage blurred(const QImage& source, int boardRadius)
{
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The radius is given in board pixels and applied in device pixels: radius 2 on an image of
    // ratio 3 blurs over 6.
    const int radius = static_cast<int>(std::lround(boardRadius * img.devicePixelRatio()));
    // A radius that rounds to zero gives back the converted image unblurred.
    if (radius <= 0)
        return img;
    const int w = img.width(), h = img.height();
    std::vector<int> data(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            int* d = &data[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            d[0] = qAlpha(row[x]);
            d[1] = qRed(row[x]);
            d[2] = qGreen(row[x]);
            d[3] = qBlue(row[x]);
        }
    }
    // Three box passes in each direction approach a Gaussian blur.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(data, w, h, radius, true);
        boxPass(data, w, h, radius, false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int* d = &data[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            const int a = d[0];
            // Each colour is held to its alpha, as a premultiplied pixel needs.
            row[x] = qRgba(std::min(d[1], a), std::min(d[2], a), std::min(d[3], a), a);
        }
    }
    return img;
}

QImage canvas(int w, int h, QImage::Format format)
{
    // Sized in board pixels, stored in device pixels: 100 by 50 at density 2 is a 200 by 100 image
    // whose painters draw in board pixels. Its pixels are not cleared.
    QImage img(w * currentDensity, h * currentDensity, format);
    img.setDevicePixelRatio(currentDensity);
    return img;
}

QImage layer(int w, int h)
{
    QImage img = canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// The image's pixel size divided by its ratio: 200 by 100 at ratio 2 gives 100 by 50.
QSize boardSize(const QImage& image) { return image.deviceIndependentSize().toSize(); }

QFont face(const QString& family, int pixelSize, int weight, bool italic)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    // Without hinting the glyph shapes stay the same at every density.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPainterPath textPath(const QString& text, const QFont& font, QPointF baseline)
{
    QPainterPath path;
    path.addText(baseline, font, text);
    return path;
}

QPainterPath centredTextPath(const QString& text, const QFont& font, QPointF centre)
{
    QPainterPath path;
    // Built at the origin and then moved so that the centre of its ink, not its baseline, lands on
    // `centre`.
    path.addText(QPointF(0, 0), font, text);
    const QRectF box = path.boundingRect();
    path.translate(centre - box.center());
    return path;
}

void paintMetalText(QPainter& p, const QPainterPath& path, const MetalStyle& style)
{
    const QRectF box = path.boundingRect();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);

    // The shadow is blurred in device space, so it is painted through a layer of the device's size.
    if (style.shadowAlpha > 0) {
        const QPaintDevice* device = p.device();
        const double ratio = device->devicePixelRatioF();
        // The shadow layer covers the whole device, in board pixels at the current density, and
        // takes the painter's transform so the path lands where it will be filled.
        QImage shade = layer(static_cast<int>(std::lround(device->width() / ratio)),
                             static_cast<int>(std::lround(device->height() / ratio)));
        {
            QPainter sp(&shade);
            sp.setRenderHint(QPainter::Antialiasing, true);
            sp.setTransform(p.transform());
            sp.translate(style.shadowOffset, style.shadowOffset);
            sp.fillPath(path, QColor(0, 0, 0, style.shadowAlpha));
        }
        shade = blurred(shade, style.shadowBlur);
        p.save();
        p.resetTransform();
        // The blurred layer is drawn with the transform reset, since it already covers the device
        // from its corner.
        p.drawImage(0, 0, shade);
        p.restore();
    }

    // Runs from the top of the lettering to its bottom, with a bright band near the middle.
    QLinearGradient chrome(box.topLeft(), box.bottomLeft());
    chrome.setColorAt(0.0, style.top);
    chrome.setColorAt(0.42, style.mid);
    chrome.setColorAt(0.52, style.horizon);
    chrome.setColorAt(0.60, mixed(style.horizon, style.mid, 0.6));
    chrome.setColorAt(1.0, style.bottom);
    p.fillPath(path, chrome);

    // A light rim along the upper-left inside edges makes the letters look embossed.
    p.save();
    p.setClipPath(path);
    p.strokePath(path.translated(1.2, 1.4), QPen(QColor(255, 255, 255, 150), 1.6));
    p.strokePath(path.translated(-1.0, -1.2), QPen(QColor(0, 0, 0, 90), 1.4));
    p.restore();

    // The outline goes last, unclipped, over the fill and the rims.
    p.strokePath(path, QPen(style.outline, 1.1));
    p.restore();
}

void paintGlossyBall(QPainter& p, const QRectF& box, const QColor& colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(box.center());
    // From here the unit circle from -1 to 1 fills the box, so every gradient below is in those
    // units, and a box that is not square makes the ball elliptical.
    p.scale(box.width() / 2.0, box.height() / 2.0);
    const QRectF unit(-1, -1, 2, 2);
    p.setPen(Qt::NoPen);

    // The focal point sits up and to the left, so the light falls from the upper left.
    QRadialGradient body(QPointF(-0.18, -0.22), 1.25, QPointF(-0.38, -0.45));
    body.setColorAt(0.0, colour.lighter(175));
    body.setColorAt(0.30, colour.lighter(118));
    body.setColorAt(0.62, colour);
    body.setColorAt(0.86, colour.darker(175));
    body.setColorAt(1.0, colour.darker(300));
    p.setBrush(body);
    p.drawEllipse(unit);

    QPainterPath clip;
    clip.addEllipse(unit);
    // Everything after the body stays inside the ball.
    p.setClipPath(clip);

    // Light bounced up from the cup shows along the lower rim.
    QRadialGradient bounce(QPointF(0.05, -0.25), 1.3);
    bounce.setColorAt(0.78, QColor(255, 255, 255, 0));
    QColor rim = colour.lighter(190);
    rim.setAlpha(120);
    bounce.setColorAt(0.98, rim);
    p.setBrush(bounce);
    p.drawEllipse(QRectF(-1.0, -0.6, 2.0, 1.62));

    // Broad soft highlight, then the sharp specular spot inside it.
    QRadialGradient sheen(QPointF(-0.36, -0.52), 0.55);
    sheen.setColorAt(0.0, QColor(255, 255, 255, 200));
    sheen.setColorAt(0.55, QColor(255, 255, 255, 70));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(sheen);
    p.drawEllipse(QRectF(-0.92, -0.98, 1.12, 0.92));

    QRadialGradient spot(QPointF(-0.40, -0.55), 0.16);
    spot.setColorAt(0.0, QColor(255, 255, 255, 255));
    spot.setColorAt(0.6, QColor(255, 255, 255, 200));
    spot.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(spot);
    p.drawEllipse(QRectF(-0.60, -0.72, 0.40, 0.32));
    p.restore();
}

void paintBevel(QPainter& p, const QRect& r, int depth, bool raised, const QColor& light, const QColor& dark)
{
    // One board pixel wide, as rectangles: at every density the bevel covers whole board pixels.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < depth; ++i) {
        // Each ring inwards fades by 0.28 of the colours' alpha: 1, 0.72, 0.44, 0.16 for the first
        // four.
        const double fade = 1.0 - 0.28 * i;
        QColor l = light, d = dark;
        l.setAlphaF(static_cast<float>(light.alphaF() * fade));
        d.setAlphaF(static_cast<float>(dark.alphaF() * fade));
        const QColor topLeft = raised ? l : d;
        const QColor bottomRight = raised ? d : l;
        // Each ring is one pixel further in; the four edges share no pixel, so a translucent
        // colour never blends twice where they meet.
        const int x0 = r.left() + i, y0 = r.top() + i, x1 = r.right() - i, y1 = r.bottom() - i;
        p.fillRect(QRect(x0, y0, x1 - x0, 1), topLeft);
        p.fillRect(QRect(x0, y0 + 1, 1, y1 - 1 - y0), topLeft);
        p.fillRect(QRect(x0, y1, x1 - x0 + 1, 1), bottomRight);
        p.fillRect(QRect(x1, y0, 1, y1 - y0), bottomRight);
    }
    p.restore();
}

void paintMonogram(QPainter& p, const QRectF& box, const QColor& light, const QColor& dark, bool chrome)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = box.center();
    const double r = std::min(box.width(), box.height()) / 2.0;

    QPainterPath ring;
    // The ring is the band between 0.96 and 0.80 of the radius.
    ring.addEllipse(c, r * 0.96, r * 0.96);
    QPainterPath inner;
    inner.addEllipse(c, r * 0.80, r * 0.80);
    ring = ring.subtracted(inner);

    QFont serif = face(QStringLiteral("DejaVu Serif"), static_cast<int>(r * 1.25), QFont::Bold);
    QPainterPath letterR = centredTextPath(QStringLiteral("R"), serif, c + QPointF(-r * 0.16, -r * 0.02));
    QFont italic = face(QStringLiteral("DejaVu Serif"), static_cast<int>(r * 1.05), QFont::Bold, true);
    QPainterPath letterZ = centredTextPath(QStringLiteral("Z"), italic, c + QPointF(r * 0.30, r * 0.22));

    // A bar through the ring ties the two letters into one sign.
    QPainterPath bar;
    bar.addRect(QRectF(c.x() - r * 0.92, c.y() + r * 0.02, r * 1.84, r * 0.12));
    // The bar is cut to a disc of 0.9 of the radius, so its ends stop short of the ring's outer
    // edge.
    bar = bar.intersected([&] {
        QPainterPath disc;
        disc.addEllipse(c, r * 0.9, r * 0.9);
        return disc;
    }());

    // Painted in order with a shadow each, so the bar lies over the ring and the R over
    // everything.
    if (chrome) {
        MetalStyle ms;
        ms.shadowOffset = std::max(1.5, r * 0.06);
        ms.shadowBlur = 2;
        paintMetalText(p, ring, ms);
        MetalStyle gold = ms;
        gold.top = light;
        gold.mid = mixed(light, dark, 0.5);
        gold.horizon = dark;
        gold.bottom = light.lighter(115);
        paintMetalText(p, bar, ms);
        paintMetalText(p, letterZ, gold);
        paintMetalText(p, letterR, ms);
    } else {
        // Dark copies shifted by 1.5 pixels give a drop shadow under the ring and letters; the bar
        // has none, and the R is filled light with a dark outline.
        p.setPen(Qt::NoPen);
        p.setBrush(dark);
        p.drawPath(ring.translated(1.5, 1.5));
        p.drawPath(letterZ.translated(1.5, 1.5));
        p.drawPath(letterR.translated(1.5, 1.5));
        p.setBrush(light);
        p.drawPath(ring);
        p.drawPath(bar);
        p.drawPath(letterZ);
        p.setPen(QPen(dark, 1.2));
        p.drawPath(letterR);
    }
    p.restore();
}

}  // namespace art
