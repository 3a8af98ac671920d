// Small painting tools shared by the artwork generator: seeded noise, blur, metal, bevels, glossy balls, lettering.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QPainter;

namespace art {

// Named pictures, in the order they are written.
using ArtList = std::vector<std::pair<QString, QImage>>;

// The density the pictures are drawn at: picture pixels per board pixel. Every painting tool
// works in board pixels; the images it makes have density times as many pixels each way and
// carry the density as their device pixel ratio, so a painter on them works in board pixels
// too. At density 1 every picture is exactly what it was before densities existed.
int density();
// Sets the density for as long as it lives.
class DensityScope {
public:
    explicit DensityScope(int density);
    ~DensityScope();
    DensityScope(const DensityScope&) = delete;
    DensityScope& operator=(const DensityScope&) = delete;

private:
    int before_;
};

// The board-pixel coordinate of the middle of picture pixel i at the current density.
inline double boardCoordinate(int i, int d) { return (i + 0.5) / d - 0.5; }
// A rectangle of board pixels in picture pixels.
QRect inPixels(const QRect& boardRect);

// Deterministic generator; the artwork must come out identical on every run.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) { }
    std::uint64_t next();
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint64_t state_;
};

QColor rgb(unsigned value);
QColor scaled(const QColor& c, double factor);  // RGB multiplied, clamped
QColor mixed(const QColor& a, const QColor& b, double t);

// Smooth value noise in [0, 1], summed over octaves.
double fbm(double x, double y, int octaves, std::uint32_t seed);

// Three passes of a box blur on a premultiplied ARGB image; the radius in board pixels.
QImage blurred(const QImage& source, int radius);

// A transparent premultiplied layer of w x h board pixels to paint on before compositing.
QImage layer(int w, int h);
// An image of w x h board pixels at the current density.
QImage canvas(int w, int h, QImage::Format format);
// An image's size in board pixels.
QSize boardSize(const QImage& image);

// A font by family name; Qt falls back to a near face if the family is missing.
QFont face(const QString& family, int pixelSize, int weight = QFont::Normal, bool italic = false);

// The outline of a line of text whose baseline starts at the given point.
QPainterPath textPath(const QString& text, const QFont& font, QPointF baseline);
// The same, centred on a point.
QPainterPath centredTextPath(const QString& text, const QFont& font, QPointF centre);

struct MetalStyle {
    QColor top{0xF4, 0xF6, 0xFA};
    QColor mid{0x8C, 0x96, 0xA8};
    QColor horizon{0x3C, 0x44, 0x58};
    QColor bottom{0xD8, 0xDE, 0xEA};
    QColor outline{0x1A, 0x1C, 0x26};
    double shadowOffset = 3.0;
    int shadowBlur = 3;
    int shadowAlpha = 170;
};

// Lettering with a chrome gradient, a dark outline, a light top edge and a soft drop shadow.
void paintMetalText(QPainter& p, const QPainterPath& path, const MetalStyle& style);

// A glossy, softly shaded sphere squeezed into the given ellipse, lit from the upper left.
void paintGlossyBall(QPainter& p, const QRectF& box, const QColor& colour);

// A rectangular bevel: light on the top and left, dark on the bottom and right (or the other way for sunken).
void paintBevel(QPainter& p, const QRect& r, int depth, bool raised, const QColor& light, const QColor& dark);

// The maker's monogram: an R and a Z crossed inside a ring, in a square of the given size.
void paintMonogram(QPainter& p, const QRectF& box, const QColor& light, const QColor& dark, bool chrome);

}  // namespace art
