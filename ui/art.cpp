// Loads the pictures built into the program.
#include "ui/art.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
int currentDensity = 1;
double currentScale = 1;
}  // namespace

int artDensityFor(double scale)
{
    // A hair above a whole number is still drawn from the pictures of that number: the
    // difference does not show, and the finer pictures would cost memory and time.
    return std::clamp(static_cast<int>(std::ceil(scale - 0.02)), 1, 3);
}

void setArtDensity(int density)
{
    currentDensity = std::clamp(density, 1, 3);
    currentScale = currentDensity;
}

int artDensity() { return currentDensity; }

void setArtScale(double scale)
{
    currentDensity = artDensityFor(scale);
    currentScale = std::abs(scale - currentDensity) < 0.02 ? currentDensity : scale;
}

QImage artImage(const QString& name, int density)
{
    const QString suffix = density > 1 ? QStringLiteral("@%1x").arg(density) : QString();
    QImage image(QStringLiteral(":/art/") + name + suffix + QStringLiteral(".png"));
    image.setDevicePixelRatio(density);
    return image;
}

QImage artImage(const QString& name) { return artImage(name, currentDensity); }

QImage atArtScale(const QImage& picture)
{
    if (picture.isNull() || currentScale == picture.devicePixelRatio())
        return picture;
    const QSizeF size = picture.deviceIndependentSize() * currentScale;
    QImage out
        = picture.scaled(qRound(size.width()), qRound(size.height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(currentScale);
    return out;
}

QPixmap art(const QString& name) { return QPixmap::fromImage(atArtScale(artImage(name))); }

}  // namespace ui
