// The pictures that stand apart from the board: the two panels, the splash, the exit page and the link pointer.
#include "assets/panel_art.h"

#include "assets/board_art.h"
#include "ui/layout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace art {
namespace {

QRect qrect(const layout::Rect& r) { return QRect(r.x, r.y, r.w, r.h); }

// Smoothstep: the position of x between e0 and e1 is clamped to 0..1, then shaped as 3t² − 2t³, so
// the result is 0 at or below e0, 1 at or above e1, and flat at both ends. For example, e0 0.45,
// e1 0.85 and x 0.65 give t 0.5 and a result of 0.5. The two edges must differ, since their gap is
// the divisor.
double smooth(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Drifting smoke from warped noise, as a premultiplied layer.
QImage noiseSmoke(int w, int h, std::uint32_t seed, double strength, const QColor& tint)
{
    QImage smoke = layer(w, h);
    const int d = density();
    for (int py = 0; py < smoke.height(); ++py) {
        QRgb* row = reinterpret_cast<QRgb*>(smoke.scanLine(py));
        // The noise is sampled at the board coordinate of each pixel, not at the raw pixel index,
        // with d passed along to that conversion.
        const double y = boardCoordinate(py, d);
        for (int px = 0; px < smoke.width(); ++px) {
            const double x = boardCoordinate(px, d);
            // Domain warping: a coarse 3-octave field, seeded apart from the main one, shifts the
            // lookup point of a 5-octave field. It pushes x by +2.2 and y by −1.6 of the warp, and
            // the unequal scales (48 against 36) stretch the wisps sideways.
            const double warp = fbm(x / 70.0, y / 70.0, 3, seed + 5u);
            const double n = fbm(x / 48.0 + 2.2 * warp, y / 36.0 - 1.6 * warp, 5, seed);
            // Only noise above 0.45 shows, reaching full strength at 0.85. For example, strength
            // 0.30 with n ≥ 0.85 gives lround(76.5) = 77, and n = 0.65 gives lround(38.25) = 38.
            const int a = static_cast<int>(std::lround(255 * strength * smooth(0.45, 0.85, n)));
            // Each channel is scaled by a/255 so the pixel is premultiplied and no channel exceeds
            // alpha. For example, a tint channel of 232 with a = 77 gives 232 * 77 / 255 = 70
            // after integer division.
            row[px] = qRgba(tint.red() * a / 255, tint.green() * a / 255, tint.blue() * a / 255, a);
        }
    }
    return smoke;
}

// Darkens the given areas with soft edges, so text laid over them reads well.
void calmDown(QImage& img, std::initializer_list<QRect> areas, const QColor& shade, int blur)
{
    // The rectangles go on their own transparent layer so the blur can soften their edges before
    // they are laid over img. Drawn straight onto img they would keep hard rounded edges.
    QImage veil = layer(boardSize(img).width(), boardSize(img).height());
    {
        QPainter p(&veil);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        for (const QRect& r : areas)
            p.drawRoundedRect(r, 14, 14);
    }
    QPainter p(&img);
    // The blurred veil is composited over the picture, so the shade's own alpha sets how much
    // darker the covered text areas become.
    p.drawImage(0, 0, blurred(veil, blur));
}

// A translucent glossy ball with a thin white rim. The save/restore pair hands the caller's
// painter back with its opacity, pen, brush and hints unchanged.
void paintGlassBubble(QPainter& p, QPointF c, double r, const QColor& colour, double opacity)
{
    p.save();
    p.setOpacity(opacity);
    paintGlossyBall(p, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), colour);
    // The rim is drawn more opaque than the ball, capped at 1; for example, opacity 0.25 gives
    // 0.4.
    p.setOpacity(std::min(1.0, opacity * 1.6));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.2));
    // The radius is pulled in by half the 1.2-pixel pen width, so the stroke's outer edge lands on
    // the ball's edge rather than outside it.
    p.drawEllipse(c, r - 0.6, r - 0.6);
    p.restore();
}

// The shared ground of the about and high-score panels: dark purple, dim glassy balls and smoke.
QImage panelBackdrop(int w, int h, std::uint64_t seed)
{
    // Layers go down in order: vertical gradient, off-centre glow, stronger tinted smoke, sixteen
    // bubbles, then a faint white smoke on top so the bubbles sit inside the haze. The same seed
    // always yields the same picture.
    QImage img = canvas(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient ground(0, 0, 0, h);
    ground.setColorAt(0, QColor(0x3A, 0x10, 0x4A));
    ground.setColorAt(0.5, rgb(layout::kScreenColour));
    ground.setColorAt(1, QColor(0x12, 0x03, 0x18));
    p.fillRect(QRect(0, 0, w, h), ground);
    QRadialGradient glow(QPointF(w * 0.65, h * 0.45), h * 0.6);
    glow.setColorAt(0, QColor(0x7A, 0x2E, 0x8E, 90));
    glow.setColorAt(1, QColor(0x7A, 0x2E, 0x8E, 0));
    p.fillRect(QRect(0, 0, w, h), glow);

    p.drawImage(0, 0, noiseSmoke(w, h, static_cast<std::uint32_t>(seed), 0.30, QColor(0xE8, 0xDC, 0xF8)));

    Rng rng(seed);
    const QColor lilac(0xB0, 0x70, 0xD8);
    for (int n = 0; n < 16; ++n) {
        // Centres may fall up to 10 pixels outside the image, so some bubbles are cut by the edge.
        const QPointF c(rng.range(-10, w + 10), rng.range(-10, h + 10));
        const double r = rng.range(9, 42);
        // Values 0 to 3 pick one of the four ball colours and 4 picks lilac.
        const auto pick = static_cast<size_t>(rng.next() % 5);
        const QColor colour = pick < 4 ? rgb(layout::kBallColour[pick]) : lilac;
        paintGlassBubble(p, c, r, colour, rng.range(0.18, 0.34));
    }
    // A different seed from the first smoke layer keeps the two hazes from lining up.
    p.drawImage(0, 0, noiseSmoke(w, h, static_cast<std::uint32_t>(seed) + 99u, 0.12, QColor(0xFF, 0xFF, 0xFF)));
    p.end();
    return img;
}

// Frames the whole image with a 3-pixel bevel in a translucent lilac and a near-black.
void paintPanelBorder(QImage& img)
{
    QPainter p(&img);
    paintBevel(p, QRect(QPoint(0, 0), boardSize(img)), 3, true, QColor(0xD8, 0xB0, 0xF0, 200),
               QColor(0x08, 0x00, 0x0C, 220));
}

QImage paintAbout()
{
    // Each panel has its own fixed seed, so the about and high-score backdrops differ but never
    // change between runs.
    QImage img = panelBackdrop(layout::kAboutPanel.w, layout::kAboutPanel.h, 0xAB0057);
    const QRect title = qrect(layout::kAboutTitle);
    const QRect credits = qrect(layout::kAboutCredits);
    // Each area is padded a few pixels beyond its text rectangle so the 8-pixel blur fades outside
    // the text instead of into it.
    calmDown(img, {title.adjusted(-8, -6, 8, 6), credits.adjusted(-10, -8, 10, 8)}, QColor(0x12, 0x02, 0x18, 170), 8);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        paintMonogram(p, QRectF(14, 6, 64, 64), QColor(0xFF, 0xE8, 0xA0), QColor(0x70, 0x48, 0x10), true);
        const QFont small = face(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
        // The word is centred at x 46, which is 14 + 64/2, the middle of the monogram's box, and
        // sits just below it.
        const QPainterPath word = centredTextPath(QStringLiteral("RIVUZE"), small, QPointF(46, 77));
        // A dark copy one pixel down and right is filled first as a drop shadow.
        p.fillPath(word.translated(1, 1), QColor(0x08, 0x00, 0x0C, 200));
        p.fillPath(word, QColor(0xE4, 0xD8, 0xF4));
    }
    paintPanelBorder(img);
    return img;
}

QImage paintScoreTable()
{
    QImage img = panelBackdrop(layout::kHighScorePictureWidth, layout::kHighScorePictureHeight, 0x5C0BE);
    // The box spans from x 16 to the right edge of the first score value, and from the top of the
    // first name row down to the bottom of the tenth.
    QRect rows(16, layout::highScoreName(0).y, layout::highScoreValue(0).right() - 16,
               layout::highScoreName(9).bottom() - layout::highScoreName(0).y);
    calmDown(img, {rows.adjusted(-8, -8, 8, 8)}, QColor(0x12, 0x02, 0x18, 170), 8);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QFont script = face(QStringLiteral("Comic Neue"), 40, QFont::Bold, true);
        const QPainterPath title
            = centredTextPath(QStringLiteral("High Score"), script, QPointF(boardSize(img).width() / 2.0, 32));
        // The glow is a 6-pixel stroke of the title on its own layer, blurred and laid down first.
        // After it come the offset shadow, the gradient fill and a thin dark outline, so each
        // later step sits on top of the earlier ones.
        QImage glow = layer(boardSize(img).width(), boardSize(img).height());
        {
            QPainter gp(&glow);
            gp.setRenderHint(QPainter::Antialiasing, true);
            gp.strokePath(title, QPen(QColor(0xD0, 0x80, 0xFF, 200), 6));
        }
        p.drawImage(0, 0, blurred(glow, 4));
        p.fillPath(title.translated(2, 2), QColor(0x10, 0x00, 0x18, 200));
        // The gradient runs from y 12 to 52, a 40-pixel band around the title's baseline point at
        // y 32, fading from white to pale lilac.
        QLinearGradient white(0, 12, 0, 52);
        white.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        white.setColorAt(1, QColor(0xE4, 0xD8, 0xF4));
        p.fillPath(title, white);
        p.strokePath(title, QPen(QColor(0x40, 0x10, 0x50, 160), 0.8));
    }
    paintPanelBorder(img);
    return img;
}

QImage paintSplash()
{
    const int w = layout::kSplash.w, h = layout::kSplash.h;
    QImage img = canvas(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient ground(0, 0, 0, h);
    ground.setColorAt(0, QColor(0x22, 0x1C, 0x5A));
    ground.setColorAt(0.55, QColor(0x12, 0x0E, 0x36));
    ground.setColorAt(1, QColor(0x08, 0x06, 0x1A));
    p.fillRect(QRect(0, 0, w, h), ground);
    // The glow is centred at y 128, just behind the name drawn at y 124.
    QRadialGradient glow(QPointF(w / 2.0, 128), 190);
    glow.setColorAt(0, QColor(0x70, 0x5C, 0xD0, 110));
    glow.setColorAt(1, QColor(0x70, 0x5C, 0xD0, 0));
    p.fillRect(QRect(0, 0, w, h), glow);
    p.drawImage(0, 0, noiseSmoke(w, h, 4242u, 0.10, QColor(0xC8, 0xC8, 0xFF)));

    // A scatter of faint stars.
    Rng rng(0x57A25);
    // Ninety stars at random places with alpha from 40 to 190. A radius of 0.7 makes each an
    // antialiased dot about 1.4 pixels across.
    for (int n = 0; n < 90; ++n) {
        const QPointF s(rng.range(0, w), rng.range(0, h));
        const int a = static_cast<int>(rng.range(40, 190));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0xE4, 0xFF, a));
        p.drawEllipse(s, 0.7, 0.7);
    }

    const QFont big = face(QStringLiteral("DejaVu Serif"), 80, QFont::Bold);
    QPainterPath name = centredTextPath(QStringLiteral("RIVUZE"), big, QPointF(w / 2.0, 124));
    // Only the fields set here differ from MetalStyle's defaults.
    MetalStyle ms;
    ms.top = QColor(0xFF, 0xFF, 0xFF);
    ms.mid = QColor(0xA8, 0xB0, 0xD8);
    ms.horizon = QColor(0x28, 0x24, 0x60);
    ms.bottom = QColor(0xE8, 0xE0, 0xFF);
    ms.shadowOffset = 5;
    ms.shadowBlur = 4;
    ms.shadowAlpha = 220;
    paintMetalText(p, name, ms);

    // A streak of light under the name.
    QLinearGradient streak(40, 0, w - 40, 0);
    streak.setColorAt(0, QColor(0xB0, 0xA8, 0xFF, 0));
    streak.setColorAt(0.5, QColor(0xF0, 0xEC, 0xFF, 230));
    streak.setColorAt(1, QColor(0xB0, 0xA8, 0xFF, 0));
    // The streak is a 2-pixel line from x 40 to w − 40, transparent at both ends and brightest in
    // the middle.
    p.fillRect(QRectF(40, 172, w - 80, 2), streak);
    QRadialGradient flare(QPointF(w / 2.0, 173), 24);
    flare.setColorAt(0, QColor(255, 255, 255, 220));
    flare.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(flare);
    // The flare is an ellipse 24 wide and 6 tall filled with a round gradient, so it shows as a
    // flat bright spot centred on the streak.
    p.drawEllipse(QPointF(w / 2.0, 173), 24, 6);

    const QFont line = face(QStringLiteral("Comic Neue"), 30, QFont::Bold, true);
    QPainterPath sub = centredTextPath(QStringLiteral("Vavovuvezuriz"), line, QPointF(w / 2.0, 206));
    MetalStyle lilac;
    lilac.top = QColor(0xF8, 0xEC, 0xFF);
    lilac.mid = QColor(0xC0, 0x98, 0xE8);
    lilac.horizon = QColor(0x60, 0x38, 0x98);
    lilac.bottom = QColor(0xE8, 0xD0, 0xFF);
    lilac.outline = QColor(0x18, 0x0C, 0x30);
    lilac.shadowOffset = 3;
    lilac.shadowBlur = 2;
    paintMetalText(p, sub, lilac);

    // The 44-pixel box starts at w/2 − 22, so the monogram is centred horizontally.
    paintMonogram(p, QRectF(w / 2.0 - 22, 234, 44, 44), QColor(0xFF, 0xE8, 0xA0), QColor(0x70, 0x48, 0x10), true);
    p.end();
    return img;
}

QImage paintEndPage()
{
    const int w = layout::kExitPageWidth, h = layout::kExitPageHeight;
    QImage img = canvas(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient ground(0, 0, w, h);
    ground.setColorAt(0, QColor(0x24, 0x20, 0x56));
    ground.setColorAt(1, QColor(0x0E, 0x0A, 0x2A));
    p.fillRect(QRect(0, 0, w, h), ground);

    // The logo in rows along a diagonal, each row shifted half a step.
    const QColor light(0x5E, 0x68, 0x8A), dark(0x16, 0x16, 0x36);
    const QFont word = face(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
    p.save();
    // The grid is drawn around the page centre and turned 30 degrees. An 11 by 11 grid spans well
    // beyond the page, so the tilted pattern still reaches every corner.
    p.translate(w / 2.0, h / 2.0);
    p.rotate(-30);
    const double step = 78;
    for (int row = -5; row <= 5; ++row) {
        for (int col = -5; col <= 5; ++col) {
            // Odd rows shift half a step; for negative rows row % 2 is −1, which also counts as
            // odd. Rows are 78 * 0.62 ≈ 48.4 pixels apart.
            const QPointF c(col * step + (row % 2 != 0 ? step / 2 : 0), row * step * 0.62);
            // The 34-pixel monogram sits mostly above the grid point, and the word is placed 20
            // pixels below it.
            paintMonogram(p, QRectF(c.x() - 17, c.y() - 22, 34, 34), light, dark, false);
            p.setPen(Qt::NoPen);
            p.fillPath(centredTextPath(QStringLiteral("RIVUZE"), word, c + QPointF(0, 20)), light);
        }
    }
    // The rotation is undone here so the veil and the border line up with the page.
    p.restore();

    // Deepen the middle where the page's text and button stand.
    QRadialGradient veil(QPointF(w / 2.0, h / 2.0 + 10), w * 0.55);
    // The darkening falls from alpha 150 at the centre, 10 pixels below the middle, to 20 at a
    // radius of w * 0.55.
    veil.setColorAt(0, QColor(0x0C, 0x0A, 0x26, 150));
    veil.setColorAt(1, QColor(0x0C, 0x0A, 0x26, 20));
    p.fillRect(QRect(0, 0, w, h), veil);
    // This painter must end before calmDown, because calmDown opens its own painter on img and an
    // image takes only one active painter at a time.
    p.end();
    calmDown(img,
             {qrect(layout::kExitPageText).adjusted(-8, -6, 8, 6), qrect(layout::kExitPageLink).adjusted(-8, -6, 8, 6)},
             QColor(0x0A, 0x08, 0x22, 120), 6);
    QPainter border(&img);
    paintBevel(border, QRect(0, 0, w, h), 3, true, QColor(0xA8, 0xB4, 0xE0, 200), QColor(0x04, 0x04, 0x10, 220));
    return img;
}

// A white arrow with its tip on the hot spot, and a question mark beside it.
QImage paintLinkCursor()
{
    const int size = layout::kCursorSize;
    QImage img = layer(size, size);
    QPainter p(&img);
    const QPointF tip(layout::kCursorHotX, layout::kCursorHotY);
    QPolygonF arrow;
    // The seven points outline a classic pointer: the left edge, the notch and tail of the stem,
    // then the right shoulder back to the tip.
    arrow << tip << tip + QPointF(0, 16) << tip + QPointF(4, 12) << tip + QPointF(7, 18) << tip + QPointF(9, 17)
          << tip + QPointF(6, 11) << tip + QPointF(11, 11);
    // Crisp like a classic pointer: no smoothing on the arrow.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);

    p.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath mark = centredTextPath(QStringLiteral("?"), face(QStringLiteral("DejaVu Sans"), 19, QFont::Bold),
                                              QPointF(21.5, 13.5));
    // A 3-pixel white stroke laid under the black fill gives the question mark a halo, so it reads
    // on both dark and light ground.
    p.strokePath(mark, QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(mark, Qt::black);
    p.end();
    // The pointer is returned as non-premultiplied ARGB32.
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// Each picture is painted once and appended under its name, in this order.
void addPanelArt(ArtList& out)
{
    out.emplace_back(QStringLiteral("aboutpanel"), paintAbout());
    out.emplace_back(QStringLiteral("highscorepanel"), paintScoreTable());
    out.emplace_back(QStringLiteral("splash"), paintSplash());
    out.emplace_back(QStringLiteral("exitpage"), paintEndPage());
    out.emplace_back(QStringLiteral("linkcursor"), paintLinkCursor());
}

}  // namespace art
