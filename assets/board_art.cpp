// The board picture and every picture cut from it: dim balls and masks, dim reflections, lit buttons, mode buttons,
// icons.
#include "assets/board_art.h"

#include "ui/layout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <map>

namespace art {
namespace {

// Copies the layout's x, y, width and height across unchanged, so the result stays in board
// pixels; inPixels turns it into picture pixels wherever a picture is cut.
QRect qrect(const layout::Rect& r) { return QRect(r.x, r.y, r.w, r.h); }

// The ball's visible picture area in board pixels.
QRectF ballBox(int i)
{
    // The picture offsets are relative to the ball's control rectangle, and the box loses one
    // pixel on each side. For example, a control at (100, 200) with a picture at (4, 6, 40, 40)
    // gives the box (105, 207, 38, 38). The index must lie in 0 to kBallCount - 1.
    const auto& c = layout::kBall[static_cast<size_t>(i)];
    const auto& pic = layout::kBallPictureSize[static_cast<size_t>(i)];
    return QRectF(c.x + pic.x, c.y + pic.y, pic.w, pic.h).adjusted(1.0, 1.0, -1.0, -1.0);
}

// The gem sits where the four reflection rectangles gather.
QPointF gemCentre()
{
    // The minimums start at the board's far edge and the maximums at zero, so the first reflection
    // rectangle sets all four bounds. The centre of the union's bounding box follows: rectangles
    // spanning x 300 to 380 and y 200 to 260 give (340, 230).
    int left = layout::kBoardWidth, top = layout::kBoardHeight, right = 0, bottom = 0;
    for (const auto& r : layout::kReflection) {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    return QPointF((left + right) / 2.0, (top + bottom) / 2.0);
}

QPointF cupCentre(int i)
{
    // The cup sits 0.36 of the ball box's height below the ball's centre, so the dish rises around
    // the ball's lower part. A box 38 high puts it 13.68 pixels lower.
    const QRectF b = ballBox(i);
    return QPointF(b.center().x(), b.center().y() + b.height() * 0.36);
}

const QColor kFrame(0x76, 0x84, 0x9C);
const QColor kFrameLight(0xE4, 0xEA, 0xF4);
const QColor kFrameDark(0x1E, 0x24, 0x34);

// Eight vertices at 45-degree steps from `turn`, stretched by rx and ry. With y pointing down, a
// turn of 22.5 gives flat edges at the top, bottom, left and right. The gem, its bezel, its table
// and the stand's shadow all use 22.5, so their vertices pair up by index.
QPolygonF octagon(QPointF c, double rx, double ry, double turn)
{
    QPolygonF poly;
    for (int k = 0; k < 8; ++k) {
        const double a = (turn + 45.0 * k) * M_PI / 180.0;
        poly << QPointF(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a));
    }
    return poly;
}

void paintFrame(QImage& img)
{
    // Every pixel is written straight into a 32-bit image, so the image must be RGB32 or ARGB32.
    // Each picture pixel is mapped to its board coordinate, so the noise lands in the same board
    // place at every density.
    const int w = boardSize(img).width(), h = boardSize(img).height();
    const int d = density();
    for (int py = 0; py < img.height(); ++py) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(py));
        const double y = boardCoordinate(py, d);
        for (int px = 0; px < img.width(); ++px) {
            const double x = boardCoordinate(px, d);
            // Three noise scales: broad blotches; streaks stretched along x, because y is divided
            // by only 2.2; and a fine grain.
            const double blotch = fbm(x / 110.0, y / 110.0, 5, 11u) - 0.5;
            const double streak = fbm(x / 70.0, y / 2.2, 3, 23u) - 0.5;
            const double grain = fbm(x / 1.7, y / 1.7, 2, 37u) - 0.5;
            // The light falls linearly from 1.06 at the top left to 0.90 where x + y reaches w + h
            // at the bottom right.
            const double light = 1.06 - 0.16 * (x + y) / static_cast<double>(w + h);
            const double v = light * (1.0 + 0.30 * blotch + 0.14 * streak + 0.10 * grain);
            // The blotches push blue a little further than red and green. Every channel is
            // clamped, because the factors together can go above 1.
            const double blueShift = 1.0 + 0.10 * blotch;
            row[px] = qRgb(std::clamp(static_cast<int>(kFrame.red() * v), 0, 255),
                           std::clamp(static_cast<int>(kFrame.green() * v), 0, 255),
                           std::clamp(static_cast<int>(kFrame.blue() * v * blueShift), 0, 255));
        }
    }
    QPainter p(&img);
    QColor light = kFrameLight, dark = kFrameDark;
    // The bevel colours are partly transparent so the brushed noise still shows through the edge.
    light.setAlpha(220);
    dark.setAlpha(220);
    paintBevel(p, QRect(0, 0, w, h), 4, true, light, dark);

    // Small screws at the corners of the frame.
    p.setRenderHint(QPainter::Antialiasing, true);
    // Each screw's gradient centre is offset up and to the left to match the board's light. A
    // short diagonal line draws the slot.
    for (QPointF s : {QPointF(14, 14), QPointF(14, 586), QPointF(682, 586), QPointF(682, 14)}) {
        QRadialGradient g(s + QPointF(-1.5, -1.5), 5.5);
        g.setColorAt(0, QColor(0xF0, 0xF4, 0xFA));
        g.setColorAt(0.6, QColor(0x8A, 0x94, 0xA8));
        g.setColorAt(1, QColor(0x3A, 0x40, 0x50));
        p.setPen(QPen(QColor(0x20, 0x24, 0x30, 200), 1));
        p.setBrush(g);
        p.drawEllipse(s, 5, 5);
        p.setPen(QPen(QColor(0x30, 0x34, 0x40), 1.4));
        p.drawLine(s + QPointF(-3, 2), s + QPointF(3, -2));
    }
}

void paintScreen(QPainter& p)
{
    const QRect screen = qrect(layout::kScreenArea);
    QColor light = kFrameLight, dark = kFrameDark;
    light.setAlpha(230);
    dark.setAlpha(235);
    // A raised lip, then a sunken groove into the screen.
    paintBevel(p, screen.adjusted(-8, -8, 8, 8), 3, true, light, dark);
    paintBevel(p, screen.adjusted(-4, -4, 4, 4), 4, false, light, dark);
    p.fillRect(screen, rgb(layout::kScreenColour));

    // A faint purple glow behind the stand; the edges keep the plain screen colour.
    p.save();
    p.setClipRect(screen);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The gradient radius equals the circle's radius, so the glow's alpha reaches zero exactly at
    // the circle's edge and leaves no hard rim.
    QRadialGradient glow(gemCentre() + QPointF(0, 10), 250);
    glow.setColorAt(0.0, QColor(0x6A, 0x24, 0x78, 120));
    glow.setColorAt(0.5, QColor(0x4A, 0x14, 0x56, 60));
    glow.setColorAt(1.0, QColor(0x25, 0x07, 0x28, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(gemCentre() + QPointF(0, 10), 250, 250);
    p.restore();
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    // The parameter t is clamped to [0, 1], so points beyond either end measure to the nearer
    // endpoint. For a = (0, 0), b = (10, 0) and p = (15, 3): t = 150 / 100 = 1.5 becomes 1, q =
    // (10, 0), and the distance is hypot(5, 3), about 5.83. The division needs a and b to differ.
    const QPointF ab = b - a, ap = p - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    const double t = std::clamp((ap.x() * ab.x() + ap.y() * ab.y()) / len2, 0.0, 1.0);
    const QPointF q = a + ab * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

double smoothstep(double e0, double e1, double x)
{
    // A Hermite step that is 0 below e0 and 1 above e1. For e0 = 0.42, e1 = 0.78 and x = 0.6: t =
    // 0.18 / 0.36 = 0.5, and the result is 0.5.
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Wisps of smoke drawn from noise and gathered around the stand; the status line's corner stays clear.
QImage smokeLayer(std::uint32_t seed, double strength, double reach)
{
    QImage smoke = layer(layout::kBoardWidth, layout::kBoardHeight);
    const QRect screen = qrect(layout::kScreenArea);
    const QRect status = qrect(layout::kStatusLine).adjusted(-12, -8, 12, 10);
    const QPointF gem = gemCentre();
    const int dens = density();
    // Only picture pixels inside the screen are visited, bounds included; the rest of the layer
    // stays transparent.
    const QRect pixels = inPixels(screen);
    for (int py = pixels.top(); py <= pixels.bottom(); ++py) {
        QRgb* row = reinterpret_cast<QRgb*>(smoke.scanLine(py));
        const double y = boardCoordinate(py, dens);
        for (int px = pixels.left(); px <= pixels.right(); ++px) {
            const double x = boardCoordinate(px, dens);
            const QPointF at(x, y);
            double d = 1e9;
            for (int i = 0; i < layout::kBallCount; ++i)
                d = std::min(d, segmentDistance(at, gem, cupCentre(i) + QPointF(0, 18)));
            // A Gaussian falloff from the nearest line running from the gem to a point 18 pixels
            // below a cup. At d equal to reach the factor is exp(-1), about 0.37; at twice reach
            // it is about 0.018.
            const double near = std::exp(-(d / reach) * (d / reach));
            // Curl the noise by warping it with a second noise field.
            const double warp = fbm(x / 90.0, y / 90.0, 3, seed + 7u);
            // The second field's value moves the sample point, so the wisps bend and curl instead
            // of lying in straight bands.
            const double n = fbm(x / 60.0 + 2.5 * warp, y / 42.0 - 1.8 * warp, 5, seed);
            const double wisp = smoothstep(0.42, 0.78, n);
            // The smoke fades out over the last 30 board pixels towards each edge of the screen.
            const double edge = std::min({smoothstep(0, 30, x - screen.left()), smoothstep(0, 30, screen.right() - x),
                                          smoothstep(0, 30, y - screen.top()), smoothstep(0, 30, screen.bottom() - y)});
            // Integer division maps a picture pixel to the board pixel it lies in: at density 2,
            // picture pixel 101 falls in board pixel 50.
            const double clearStatus = status.contains(px / dens, py / dens) ? 0.0 : 1.0;
            const double a = std::clamp(strength * near * wisp * edge * clearStatus, 0.0, 1.0);
            const int alpha = static_cast<int>(std::lround(a * 255));
            // Premultiplied, faintly lilac white.
            row[px] = qRgba(alpha * 250 / 255, alpha * 244 / 255, alpha, alpha);
        }
    }
    // A one-pixel blur softens the hard per-pixel edges of the thresholded noise.
    return blurred(smoke, 1);
}

void paintArm(QPainter& p, QPointF from, QPointF to, double w0, double w1)
{
    // Builds a tapered quadrilateral, w0 wide at `from` and w1 wide at `to`, from the unit normal
    // n. The two points must differ, because len divides.
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    const QPointF n(-d.y() / len, d.x() / len);
    QPolygonF bar;
    bar << from + n * (w0 / 2) << to + n * (w1 / 2) << to - n * (w1 / 2) << from - n * (w0 / 2);
    const QPointF mid = (from + to) / 2.0;
    // The gradient runs across the arm at its middle and spans the wide end's width. The light
    // band therefore runs along the arm's length.
    QLinearGradient g(mid + n * (w0 / 2), mid - n * (w0 / 2));
    g.setColorAt(0.0, QColor(0x14, 0x12, 0x1C));
    g.setColorAt(0.30, QColor(0x6E, 0x72, 0x88));
    g.setColorAt(0.45, QColor(0x9A, 0x9E, 0xB4));
    g.setColorAt(0.70, QColor(0x30, 0x30, 0x40));
    g.setColorAt(1.0, QColor(0x10, 0x0E, 0x16));
    p.setPen(QPen(QColor(0x0A, 0x08, 0x10), 1.0));
    p.setBrush(g);
    p.drawPolygon(bar);
}

void paintCup(QPainter& p, int i)
{
    const QRectF b = ballBox(i);
    const QPointF c = cupCentre(i);
    // The dish is 1.04 times the ball's width and 0.6 times its height, centred on the cup centre.
    const QRectF dish(c.x() - b.width() * 0.52, c.y() - b.height() * 0.30, b.width() * 1.04, b.height() * 0.60);
    // Foot under the dish.
    QLinearGradient foot(QPointF(c.x() - 16, 0), QPointF(c.x() + 16, 0));
    foot.setColorAt(0, QColor(0x18, 0x16, 0x20));
    foot.setColorAt(0.4, QColor(0x80, 0x84, 0x98));
    foot.setColorAt(1, QColor(0x16, 0x14, 0x1C));
    // This dark pen stays set for the dish as well, which gives the dish its outline. The foot is
    // drawn first, so the dish covers the foot's top.
    p.setPen(QPen(QColor(0x0A, 0x08, 0x10), 1));
    p.setBrush(foot);
    p.drawEllipse(QRectF(c.x() - 15, dish.bottom() - 12, 30, 18));

    QLinearGradient g(dish.topLeft(), dish.bottomLeft());
    g.setColorAt(0.0, QColor(0xB8, 0xBC, 0xD0));
    g.setColorAt(0.18, QColor(0x50, 0x52, 0x66));
    g.setColorAt(0.55, QColor(0x22, 0x20, 0x2C));
    g.setColorAt(0.85, QColor(0x5C, 0x60, 0x76));
    g.setColorAt(1.0, QColor(0x18, 0x16, 0x20));
    p.setBrush(g);
    p.drawEllipse(dish);
    // The hollow of the cup, which the ball sits in.
    const QRectF hollow = dish.adjusted(5, 3, -5, -dish.height() * 0.40);
    QLinearGradient hg(hollow.topLeft(), hollow.bottomLeft());
    hg.setColorAt(0, QColor(0x08, 0x06, 0x0C));
    hg.setColorAt(1, QColor(0x3A, 0x3A, 0x4C));
    p.setPen(Qt::NoPen);
    p.setBrush(hg);
    p.drawEllipse(hollow);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.2));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting at
    // 200 and sweeping 140 gives 200 to 340 degrees, the lower front rim.
    p.drawArc(dish.adjusted(1, 1, -1, -1), 200 * 16, 140 * 16);
}

// The gem's outline, shared by the board and the icon.
QPolygonF gemOutline() { return octagon(gemCentre(), 50, 42, 22.5); }

void paintGem(QPainter& p)
{
    const QPointF c = gemCentre();
    // Metal bezel that the four arms meet in.
    QPolygonF bezel = octagon(c, 57, 48, 22.5);
    QLinearGradient bg(bezel.boundingRect().topLeft(), bezel.boundingRect().bottomRight());
    bg.setColorAt(0, QColor(0xC8, 0xCC, 0xDC));
    bg.setColorAt(0.35, QColor(0x50, 0x54, 0x68));
    bg.setColorAt(0.7, QColor(0x1C, 0x1A, 0x26));
    bg.setColorAt(1, QColor(0x60, 0x64, 0x78));
    p.setPen(QPen(QColor(0x08, 0x06, 0x0C), 1.2));
    p.setBrush(bg);
    p.drawPolygon(bezel);

    const QPolygonF outer = gemOutline();
    // The table is shifted up and to the left, towards the light.
    const QPointF tableCentre = c + QPointF(-3, -4);
    const QPolygonF table = octagon(tableCentre, 26, 21, 22.5);
    const QColor base(0x86, 0x2C, 0xA8);
    const double lightAngle = -135.0 * M_PI / 180.0;  // from the upper left
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 8; ++k) {
        const int k1 = (k + 1) % 8;
        QPolygonF facet;
        facet << outer[k] << outer[k1] << table[k1] << table[k];
        const QPointF mid = (outer[k] + outer[k1]) / 2.0 - c;
        // The cosine of the angle between a facet's outward direction and the light gives its
        // shade. A facet facing the upper left gets shade 1 and runs from 1.2 times the base to
        // 1.3 times the lightened base. One facing the lower right gets shade 0 and starts at 0.25
        // times the base.
        const double facing = std::cos(std::atan2(mid.y(), mid.x()) - lightAngle);
        const double shade = 0.5 + 0.5 * facing;
        QLinearGradient fg((outer[k] + outer[k1]) / 2.0, (table[k] + table[k1]) / 2.0);
        fg.setColorAt(0, scaled(base, 0.25 + 0.95 * shade));
        fg.setColorAt(1, scaled(base.lighter(135), 0.35 + 0.95 * shade));
        p.setBrush(fg);
        p.drawPolygon(facet);
    }
    QRadialGradient tg(tableCentre + QPointF(-8, -8), 34);
    tg.setColorAt(0, QColor(0xE6, 0xB4, 0xF6));
    tg.setColorAt(0.45, QColor(0xA4, 0x4C, 0xC8));
    tg.setColorAt(1, QColor(0x4C, 0x12, 0x66));
    p.setBrush(tg);
    p.drawPolygon(table);

    // Cut edges catch the light.
    p.setPen(QPen(QColor(0xF0, 0xD8, 0xFF, 150), 0.9));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(table);
    for (int k = 0; k < 8; ++k)
        p.drawLine(outer[k], table[k]);
    p.setPen(QPen(QColor(0x20, 0x04, 0x2C), 1.2));
    p.drawPolygon(outer);
}

// Each ball shows as a small glossy image in its own corner of the gem, with its light glowing around it.
void paintReflections(QPainter& p)
{
    // Each reflection is clipped to both its own rectangle and the gem outline, so nothing spills
    // onto the bezel. Save and restore reset the clip and opacity for the next ball.
    QPainterPath gem;
    gem.addPolygon(gemOutline());
    gem.closeSubpath();
    for (int i = 0; i < layout::kBallCount; ++i) {
        const QRectF r = QRectF(qrect(layout::kReflection[static_cast<size_t>(i)])).adjusted(1, 1, -1, -1);
        QPainterPath clip;
        clip.addRect(r);
        p.save();
        p.setClipPath(clip.intersected(gem));
        const QColor colour = rgb(layout::kBallColour[static_cast<size_t>(i)]);
        // No stop is set below 0.5, so the glow's inner half is filled with the first stop's
        // colour and the outer half fades to transparent.
        QRadialGradient glow(r.center(), std::max(r.width(), r.height()) / 2.0);
        QColor inner = colour.lighter(130);
        inner.setAlpha(170);
        QColor outer = colour;
        outer.setAlpha(0);
        glow.setColorAt(0.5, inner);
        glow.setColorAt(1.0, outer);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(r);
        p.setOpacity(0.88);
        // The ball fills the rectangle minus an 11 percent margin on each side and is drawn at
        // 0.88 opacity, so the glow shows around and through it.
        paintGlossyBall(p, r.adjusted(r.width() * 0.11, r.height() * 0.11, -r.width() * 0.11, -r.height() * 0.11),
                        colour);
        p.restore();
    }
}

QImage reflectionLayer(bool dim)
{
    QImage img = layer(layout::kBoardWidth, layout::kBoardHeight);
    {
        // The painter's scope ends before the pixel loop, so all painting is finished before the
        // pixels are read.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        paintReflections(p);
    }
    if (dim) {
        for (int y = 0; y < img.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb v = row[x];
                // Only the premultiplied colour channels are scaled, which darkens the picture
                // without changing its coverage. The channels stay at or below alpha only while
                // kDimFactor is at most 1.
                row[x] = qRgba(static_cast<int>(std::lround(qRed(v) * kDimFactor)),
                               static_cast<int>(std::lround(qGreen(v) * kDimFactor)),
                               static_cast<int>(std::lround(qBlue(v) * kDimFactor)), qAlpha(v));
            }
        }
    }
    return img;
}

void paintStand(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF gem = gemCentre();

    // The whole stand casts a soft shadow down and to the right.
    QImage shadow = layer(layout::kBoardWidth, layout::kBoardHeight);
    {
        QPainter sp(&shadow);
        sp.setRenderHint(QPainter::Antialiasing, true);
        sp.setPen(QPen(QColor(0, 0, 0, 150), 20, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < layout::kBallCount; ++i)
            sp.drawLine(gem + QPointF(8, 10), cupCentre(i) + QPointF(8, 10));
        sp.setPen(Qt::NoPen);
        sp.setBrush(QColor(0, 0, 0, 150));
        sp.drawPolygon(octagon(gem + QPointF(8, 10), 57, 48, 22.5));
        for (int i = 0; i < layout::kBallCount; ++i) {
            const QRectF b = ballBox(i);
            sp.drawEllipse(QRectF(b.left() + 10, b.top() + b.height() * 0.55, b.width(), b.height() * 0.6));
        }
    }
    p.drawImage(0, 0, blurred(shadow, 6));

    // The order matters: the arms come first, then the cups over the arms' outer ends, then the
    // gem and bezel over the ends where the arms meet.
    for (int i = 0; i < layout::kBallCount; ++i)
        paintArm(p, gem, cupCentre(i), 22, 13);
    for (int i = 0; i < layout::kBallCount; ++i)
        paintCup(p, i);
    paintGem(p);
}

void paintButtonFace(QPainter& p, const QRect& r, bool lit)
{
    // A vertical gradient with a quick step between 0.45 and 0.55 gives the face a glassy band
    // across its middle.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (lit) {
        g.setColorAt(0.0, QColor(0xF4, 0xF8, 0xFF));
        g.setColorAt(0.45, QColor(0xB8, 0xCC, 0xF0));
        g.setColorAt(0.55, QColor(0x8C, 0xA8, 0xE0));
        g.setColorAt(1.0, QColor(0xC8, 0xDA, 0xFF));
    } else {
        g.setColorAt(0.0, QColor(0xB4, 0xBE, 0xD0));
        g.setColorAt(0.45, QColor(0x84, 0x90, 0xA8));
        g.setColorAt(0.55, QColor(0x68, 0x74, 0x8E));
        g.setColorAt(1.0, QColor(0x8C, 0x98, 0xB0));
    }
    p.fillRect(r, g);
}

// A bevelled menu button. In the lit look only the face inside the bevel changes, clipped to where
// the lit picture will be cut, so the lit picture lines up with the painted button to the pixel.
void paintMenuButton(QPainter& p, const layout::Rect& where, const QString& text, bool lit, const layout::Rect* litCut)
{
    const QRect r = qrect(where);
    // The face inset of 2 matches the bevel's depth of 2, so the lit face replaces the face
    // exactly and leaves the bevel untouched.
    const QRect inner = r.adjusted(2, 2, -2, -2);
    if (!lit) {
        p.fillRect(r.adjusted(-1, -1, 1, 1), QColor(0x10, 0x12, 0x1C));
        paintButtonFace(p, r, false);
        paintBevel(p, r, 2, true, QColor(0xF4, 0xF6, 0xFC), QColor(0x28, 0x2C, 0x3C));
    }
    p.save();
    if (lit) {
        QRect clip = inner;
        if (litCut)
            clip = clip.intersected(qrect(*litCut));
        p.setClipRect(clip);
        paintButtonFace(p, inner, true);
    } else {
        p.setClipRect(inner);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    const QFont font = face(QStringLiteral("Comic Neue"), 14, QFont::Bold);
    const QPainterPath label = centredTextPath(text, font, QRectF(inner).center() + QPointF(0, 0.5));
    if (lit) {
        // The glow is drawn on a full-board layer, so the blur works in the board's own
        // coordinates. The painter's clip still applies when the glow is composited, which keeps
        // it inside the button.
        QImage glow = layer(layout::kBoardWidth, layout::kBoardHeight);
        {
            QPainter gp(&glow);
            gp.setRenderHint(QPainter::Antialiasing, true);
            gp.strokePath(label, QPen(QColor(0xFF, 0xFF, 0xFF, 230), 3.0));
        }
        p.drawImage(0, 0, blurred(glow, 1));
        p.fillPath(label, QColor(0x10, 0x1C, 0x6C));
    } else {
        // A light copy offset down and to the right, under the dark text, makes the label look
        // engraved.
        p.fillPath(label.translated(0.8, 0.9), QColor(0xE8, 0xEE, 0xF8, 170));
        p.fillPath(label, QColor(0x16, 0x1A, 0x2E));
    }
    p.restore();
}

// A round engraved plate in `place`: a metal ring and a face, lit or at rest, with the light from
// the top left. Returns the face's box, for what is engraved on it.
QRectF paintRoundPlate(QPainter& p, const layout::Rect& place, bool lit)
{
    // The 1.5 inset keeps the antialiased ring inside its place. Antialiasing is switched on
    // without a save, so callers wrap this call in save and restore.
    const QRectF r = QRectF(qrect(place)).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient ring(r.topLeft(), r.bottomRight());
    ring.setColorAt(0, QColor(0xF4, 0xF6, 0xFC));
    ring.setColorAt(0.5, QColor(0x80, 0x88, 0xA0));
    ring.setColorAt(1, QColor(0x1C, 0x20, 0x2C));
    p.setPen(QPen(QColor(0x10, 0x12, 0x1C), 1.0));
    p.setBrush(ring);
    p.drawEllipse(r);
    const QRectF faceBox = r.adjusted(3.5, 3.5, -3.5, -3.5);
    // The highlight is shifted up and to the left, and the radius is 0.75 of the face's width, so
    // the lower right edge reaches the darkest stop.
    QRadialGradient g(faceBox.center() + QPointF(-5, -6), faceBox.width() * 0.75);
    if (lit) {
        g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        g.setColorAt(0.5, QColor(0xB4, 0xCC, 0xFF));
        g.setColorAt(1, QColor(0x60, 0x80, 0xD8));
    } else {
        g.setColorAt(0, QColor(0xD8, 0xDE, 0xEA));
        g.setColorAt(0.5, QColor(0x8A, 0x96, 0xB0));
        g.setColorAt(1, QColor(0x4A, 0x54, 0x6C));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(faceBox);
    return faceBox;
}

void paintAboutButton(QPainter& p, bool lit)
{
    p.save();
    const QRectF faceBox = paintRoundPlate(p, layout::kAboutLit, lit);
    const QPainterPath mark
        = centredTextPath(QStringLiteral("?"), face(QStringLiteral("DejaVu Sans"), 22, QFont::Bold), faceBox.center());
    // A lit mark gets a white halo stroked under its fill. At rest it gets a light copy offset
    // down and to the right instead.
    if (lit)
        p.strokePath(mark, QPen(QColor(255, 255, 255, 200), 2.5));
    else
        p.fillPath(mark.translated(0.9, 0.9), QColor(0xF0, 0xF4, 0xFA, 170));
    p.fillPath(mark, lit ? QColor(0x10, 0x1C, 0x6C) : QColor(0x16, 0x1A, 0x2E));
    p.restore();
}

// A round plate like the about item's, engraved with a loudspeaker sending out its waves: the mute
// button while the sound is on. Struck, the loudspeaker has a red stroke through it: the sound is
// muted.
void paintSoundButton(QPainter& p, bool struck)
{
    p.save();
    // The plate is always painted at rest. Sound and muted differ only in the red stroke.
    const QRectF faceBox = paintRoundPlate(p, layout::kMutedMark, false);

    const QPointF c = faceBox.center();
    QPainterPath speaker;
    // A speaker box from -9 to -5 in x, with a cone widening to plus or minus 9 at x = 1.
    speaker.moveTo(c + QPointF(-9, -3.5));
    speaker.lineTo(c + QPointF(-5, -3.5));
    speaker.lineTo(c + QPointF(1, -9));
    speaker.lineTo(c + QPointF(1, 9));
    speaker.lineTo(c + QPointF(-5, 3.5));
    speaker.lineTo(c + QPointF(-9, 3.5));
    speaker.closeSubpath();
    QPainterPath waves;
    // Two arcs from -45 to +45 degrees, on the right: one of radius 6 centred 2 right of the
    // middle, one of radius 9.5 centred 3.5 right. The waves get no light copy, unlike the
    // speaker.
    waves.arcMoveTo(QRectF(c + QPointF(-4, -6), QSizeF(12, 12)), -45);
    waves.arcTo(QRectF(c + QPointF(-4, -6), QSizeF(12, 12)), -45, 90);
    waves.arcMoveTo(QRectF(c + QPointF(-6, -9.5), QSizeF(19, 19)), -45);
    waves.arcTo(QRectF(c + QPointF(-6, -9.5), QSizeF(19, 19)), -45, 90);
    const QPen wavePen(QColor(0x16, 0x1A, 0x2E), 1.8, Qt::SolidLine, Qt::RoundCap);
    p.fillPath(speaker.translated(0.9, 0.9), QColor(0xF0, 0xF4, 0xFA, 170));
    p.fillPath(speaker, QColor(0x16, 0x1A, 0x2E));
    p.strokePath(waves, wavePen);
    if (!struck) {
        // The early return restores the painter too, so both paths leave its state as they found
        // it.
        p.restore();
        return;
    }
    // The stroke that says "off", from top right to bottom left, over everything.
    const QLineF slash(c + QPointF(9, -9), c + QPointF(-9, 9));
    // A wider light line under the red one gives the stroke a pale outline against the dark
    // engraving.
    p.setPen(QPen(QColor(0xF0, 0xF4, 0xFA, 200), 4.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(slash);
    p.setPen(QPen(QColor(0xC8, 0x10, 0x1C), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(slash);
    p.restore();
}

void paintMinButton(QPainter& p, bool lit)
{
    const QRect r = qrect(layout::kMinimiseLit);
    // The dark fill of the whole rectangle becomes a one-pixel border once the face and bevel
    // cover the inset.
    p.fillRect(r, QColor(0x10, 0x12, 0x1C));
    const QRect inner = r.adjusted(1, 1, -1, -1);
    paintButtonFace(p, inner, lit);
    paintBevel(p, inner, 2, true, QColor(0xF4, 0xF6, 0xFC), QColor(0x28, 0x2C, 0x3C));
    // The dash is inset 7 pixels on each side, is 3 pixels tall, and sits 2 pixels below the
    // middle.
    const QRect dash(r.x() + 7, r.y() + r.height() / 2 + 2, r.width() - 14, 3);
    if (lit)
        p.fillRect(dash.adjusted(-1, -1, 1, 1), QColor(255, 255, 255, 200));
    else
        p.fillRect(dash.translated(1, 1), QColor(0xF0, 0xF4, 0xFA, 170));
    p.fillRect(dash, lit ? QColor(0x10, 0x1C, 0x6C) : QColor(0x16, 0x1A, 0x2E));
}

void paintEngraved(QPainter& p, const QString& text, QPointF centre)
{
    const QPainterPath path = centredTextPath(text, face(QStringLiteral("DejaVu Sans"), 10, QFont::Bold), centre);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(path.translated(0.8, 0.8), QColor(0xF0, 0xF4, 0xFC, 190));
    p.fillPath(path, QColor(0x12, 0x16, 0x26));
    p.restore();
}

void paintScoreBox(QPainter& p, const layout::Rect& box, const QString& caption)
{
    const QRect r = qrect(box);
    // A sunken bevel 3 pixels outside the box, then the screen colour inside, so the box reads as
    // a window into the screen.
    paintBevel(p, r.adjusted(-3, -3, 3, 3), 3, false, QColor(0xF0, 0xF4, 0xFC, 220), QColor(0x14, 0x18, 0x24, 230));
    p.fillRect(r, rgb(layout::kScreenColour));
    // The caption is centred 11 pixels below the box. Half a pixel is added because QRect's
    // integer centre rounds down for even widths.
    paintEngraved(p, caption, QPointF(r.center().x() + 0.5, r.bottom() + 11.0));
}

// Engraved vent slots fill the gap between HI-SCORE and EXIT in the right-hand column.
void paintVents(QPainter& p)
{
    // The slots start 18 pixels below HI-SCORE, end 18 pixels above EXIT, and keep 8 pixels in
    // from the button's sides.
    const int left = layout::kHighScoresButton.x + 8, right = layout::kHighScoresButton.right() - 8;
    const int top = layout::kHighScoresButton.bottom() + 18, bottom = layout::kExitButton.y - 18;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Each slot is 4 tall and a new one starts every 9 pixels, and only slots that end by the
    // bottom are drawn. With top 300 and bottom 330 the slots start at 300, 309 and 318; the next
    // would end at 331 and is skipped.
    for (int y = top; y + 4 <= bottom; y += 9) {
        const QRectF slot(left, y, right - left, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xF4, 0xFC, 150));
        // The light copy lies one pixel lower, so only a lower lip of it shows beneath the dark
        // slot.
        p.drawRoundedRect(slot.translated(0, 1), 2, 2);
        p.setBrush(QColor(0x12, 0x16, 0x24, 220));
        p.drawRoundedRect(slot, 2, 2);
    }
    p.restore();
}

void paintTitle(QPainter& p)
{
    const QFont font = face(QStringLiteral("DejaVu Serif"), 78, QFont::Bold, true);
    // The title's baseline starts at (70, 84) on the board.
    const QPainterPath title = textPath(QStringLiteral("Tessala"), font, QPointF(70, 84));
    MetalStyle style;
    style.top = QColor(0xFF, 0xFF, 0xFF);
    style.mid = QColor(0xA8, 0xB4, 0xCC);
    style.horizon = QColor(0x30, 0x38, 0x52);
    style.bottom = QColor(0xE4, 0xEC, 0xFA);
    style.shadowOffset = 4;
    style.shadowBlur = 3;
    style.shadowAlpha = 190;
    paintMetalText(p, title, style);

    // A glint on the first letter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF star(112, 26);
    QRadialGradient g(star, 10);
    g.setColorAt(0, QColor(255, 255, 255, 255));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(star, 10, 10);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.2));
    // A cross of two lines, 14 pixels either side horizontally and 11 vertically, over a radial
    // glow.
    p.drawLine(star + QPointF(-14, 0), star + QPointF(14, 0));
    p.drawLine(star + QPointF(0, -11), star + QPointF(0, 11));
    p.restore();
}

// Parts of the board that never change between looks are painted once for each density.
const QImage& boardBase()
{
    // There is one cached picture per density. std::map nodes never move on insertion, so the
    // returned reference stays valid when other densities are added later.
    static std::map<int, QImage> bases;
    QImage& base = bases[density()];
    if (base.isNull()) {
        QImage img = canvas(layout::kBoardWidth, layout::kBoardHeight, QImage::Format_RGB32);
        // The frame writes every pixel itself, so it must come before the painter opens on the
        // image. Everything after it is painted over it.
        paintFrame(img);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        paintScreen(p);
        p.drawImage(0, 0, smokeLayer(1301u, 0.72, 95.0));
        paintStand(p);
        paintTitle(p);
        paintScoreBox(p, layout::kScoreBox1, QStringLiteral("PLAYER 1"));
        paintScoreBox(p, layout::kScoreBox2, QStringLiteral("PLAYER 2"));
        paintMenuButton(p, layout::kStartButton, QStringLiteral("START"), false, nullptr);
        paintMenuButton(p, layout::kHighScoresButton, QStringLiteral("HI-SCORE"), false, nullptr);
        paintMenuButton(p, layout::kExitButton, QStringLiteral("EXIT"), false, nullptr);
        paintVents(p);
        // The painter is ended before the image is stored, so the cached picture is complete.
        p.end();
        base = img;
    }
    return base;
}

}  // namespace

BoardRender paintBoard(const BoardLook& look)
{
    BoardRender out;
    // Each look paints on a copy, so the cached base never holds one look's buttons or
    // reflections.
    out.image = boardBase().copy();
    QPainter p(&out.image);
    p.setRenderHint(QPainter::Antialiasing, true);

    p.drawImage(0, 0, reflectionLayer(look.dimReflections));
    for (int i = 0; i < layout::kBallCount; ++i) {
        // Each ball gets its own transparent layer. The layer is kept as ballCoverage, whose alpha
        // later decides which pixels of a cut ball belong to the ball.
        QImage ball = layer(layout::kBoardWidth, layout::kBoardHeight);
        {
            QPainter bp(&ball);
            paintGlossyBall(bp, ballBox(i), rgb(layout::kBallColour[static_cast<size_t>(i)]));
        }
        p.drawImage(0, 0, ball);
        out.ballCoverage[static_cast<size_t>(i)] = ball;
    }
    // A few wisps drift in front of the stand.
    p.drawImage(0, 0, smokeLayer(2609u, 0.22, 45.0));

    const QString mode = look.onePlayer ? QStringLiteral("1 PLAYER") : QStringLiteral("2 PLAYERS");
    // The base paints only START, HI-SCORE and EXIT, so the mode button is painted here with the
    // label for this look.
    paintMenuButton(p, layout::kTwoPlayersButton, mode, false, nullptr);
    paintAboutButton(p, look.lit);
    paintMinButton(p, look.lit);
    if (look.lit) {
        // The lit buttons are painted over the unlit ones, each clipped to the rectangle its lit
        // picture is cut from.
        paintMenuButton(p, layout::kStartButton, QStringLiteral("START"), true, &layout::kStartLit);
        paintMenuButton(p, layout::kTwoPlayersButton, mode, true, &layout::kModeButton);
        paintMenuButton(p, layout::kHighScoresButton, QStringLiteral("HI-SCORE"), true, &layout::kHighScoresLit);
        paintMenuButton(p, layout::kExitButton, QStringLiteral("EXIT"), true, &layout::kExitLit);
    }
    return out;
}

QImage paintIcon(int width, int height)
{
    // Painted large and scaled down, so the facets stay crisp at 32 pixels. The size is in
    // pixels: an icon has no density of its own here.
    const DensityScope pixels(1);
    // Integer scaling to about 512 pixels: a 32-pixel icon is painted at 16 times (512), a
    // 48-pixel one at 10 times (480), and a 256-pixel one at 2 times (512).
    const int scale = std::max(1, 512 / std::max(width, height));
    QImage big = layer(width * scale, height * scale);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The bezel's bounding box plus a one-pixel margin is fitted into the big image with one
        // uniform scale and centred. Board coordinates therefore land on the icon without
        // reshaping the gem.
        const QRectF gem = octagon(gemCentre(), 57, 48, 22.5).boundingRect().adjusted(-1, -1, 1, 1);
        const double s = std::min(big.width() / gem.width(), big.height() / gem.height());
        p.translate(big.width() / 2.0, big.height() / 2.0);
        p.scale(s, s);
        p.translate(-gem.center());
        paintGem(p);
        paintReflections(p);
    }
    // The result is converted from the layer's premultiplied format to plain ARGB32.
    return big.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

void addBoardArt(ArtList& out)
{
    // There are five looks of the board, and each cut picture comes from the look it shows.
    const BoardRender board = paintBoard({});
    const BoardRender lit = paintBoard({.lit = true});
    const BoardRender one = paintBoard({.onePlayer = true});
    const BoardRender oneLit = paintBoard({.lit = true, .onePlayer = true});
    const BoardRender dimReflections = paintBoard({.dimReflections = true});

    out.emplace_back(QStringLiteral("board"), board.image);

    const int d = density();
    for (int i = 0; i < layout::kBallCount; ++i) {
        // The control rectangle is in picture pixels on the board. The picture rectangle is
        // relative to the control's corner, as in ballBox, so it is tested against local x and y.
        const QRect control = inPixels(qrect(layout::kBall[static_cast<size_t>(i)]));
        const auto& pic = layout::kBallPictureSize[static_cast<size_t>(i)];
        const QRect picture = inPixels(QRect(pic.x, pic.y, pic.w, pic.h));
        QImage ball = board.image.copy(control);
        QImage mask(control.size(), QImage::Format_Indexed8);
        mask.setDevicePixelRatio(d);
        // A two-entry palette: index 1, white, marks pixels outside the ball; index 0, black,
        // marks the ball. Everything starts as outside.
        mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        mask.fill(1);
        const QImage& coverage = board.ballCoverage[static_cast<size_t>(i)];
        for (int y = 0; y < control.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(ball.scanLine(y));
            for (int x = 0; x < control.width(); ++x) {
                // Pixels at least half covered by the ball belong to it; the faint rim stays with the cup.
                if (!picture.contains(x, y) || qAlpha(coverage.pixel(control.x() + x, control.y() + y)) < 128)
                    continue;
                mask.setPixel(x, y, 0);
                const QRgb v = row[x];
                // Only the ball's own pixels are darkened, by that ball's factor. The cup and
                // background around it keep the board's colours.
                const double dim = kBallDimFactor[static_cast<size_t>(i)];
                row[x]
                    = qRgb(static_cast<int>(std::lround(qRed(v) * dim)), static_cast<int>(std::lround(qGreen(v) * dim)),
                           static_cast<int>(std::lround(qBlue(v) * dim)));
            }
        }
        out.emplace_back(QStringLiteral("ball%1").arg(i + 1), ball);
        out.emplace_back(QStringLiteral("ball%1mask").arg(i + 1), mask);
    }
    for (int i = 0; i < layout::kBallCount; ++i)
        out.emplace_back(QStringLiteral("reflection%1").arg(i + 1),
                         dimReflections.image.copy(inPixels(qrect(layout::kReflection[static_cast<size_t>(i)]))));

    out.emplace_back(QStringLiteral("start-lit"), lit.image.copy(inPixels(qrect(layout::kStartLit))));
    out.emplace_back(QStringLiteral("highscores-lit"), lit.image.copy(inPixels(qrect(layout::kHighScoresLit))));
    out.emplace_back(QStringLiteral("exit-lit"), lit.image.copy(inPixels(qrect(layout::kExitLit))));
    out.emplace_back(QStringLiteral("about-lit"), lit.image.copy(inPixels(qrect(layout::kAboutLit))));
    out.emplace_back(QStringLiteral("minimise-lit"), lit.image.copy(inPixels(qrect(layout::kMinimiseLit))));
    for (bool struck : {false, true}) {
        // The plain board has no sound button, so the plate is painted fresh over the copied
        // background. The translation lets it be drawn in board coordinates.
        QImage marked = board.image.copy(inPixels(qrect(layout::kMutedMark)));
        QPainter p(&marked);
        p.translate(-layout::kMutedMark.x, -layout::kMutedMark.y);
        paintSoundButton(p, struck);
        p.end();
        out.emplace_back(struck ? QStringLiteral("muted") : QStringLiteral("sound"), marked);
    }

    // All four mode pictures are cut from the same rectangle, one from each combination of player
    // count and light.
    const QRect mode = inPixels(qrect(layout::kModeButton));
    out.emplace_back(QStringLiteral("oneplayer"), one.image.copy(mode));
    out.emplace_back(QStringLiteral("oneplayer-lit"), oneLit.image.copy(mode));
    out.emplace_back(QStringLiteral("twoplayers"), board.image.copy(mode));
    out.emplace_back(QStringLiteral("twoplayers-lit"), lit.image.copy(mode));

    // The icon is painted at the density's pixel size and given that device pixel ratio, so its
    // board size stays kIconWidth by kIconHeight.
    QImage icon = paintIcon(layout::kIconWidth * d, layout::kIconHeight * d);
    icon.setDevicePixelRatio(d);
    out.emplace_back(QStringLiteral("icon"), icon);
    // The desktop's own icons come in sizes of their own, drawn once.
    if (d == 1)
        for (int size : {48, 64, 128, 256})
            out.emplace_back(QStringLiteral("icon%1").arg(size), paintIcon(size, size));
}

}  // namespace art
