// Loads the pictures built into the program.
#include "ui/art.h"

#include <algorithm>
#include <cmath>

namespace ui {

int artDensityFor(double scale)
{
    // A hair above a whole number is still drawn from the pictures of that number: the
    // difference does not show, and the finer pictures would cost memory and time.
    return std::clamp(static_cast<int>(std::ceil(scale - 0.02)), 1, 3);
}

Art Art::forScale(double scale)
{
    Art art;
    art.density_ = artDensityFor(scale);
    art.scale_ = std::abs(scale - art.density_) < 0.02 ? art.density_ : scale;
    return art;
}

QImage artImage(const QString& name, int density)
{
    const QString suffix = density > 1 ? QStringLiteral("@%1x").arg(density) : QString();
    QImage image(QStringLiteral(":/art/") + name + suffix + QStringLiteral(".png"));
    image.setDevicePixelRatio(density);
    return image;
}

QImage Art::image(const QString& name) const { return artImage(name, density_); }

QImage Art::atScale(const QImage& picture) const
{
    if (picture.isNull() || scale_ == picture.devicePixelRatio())
        return picture;
    const QSizeF size = picture.deviceIndependentSize() * scale_;
    QImage out
        = picture.scaled(qRound(size.width()), qRound(size.height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(scale_);
    return out;
}

QPixmap Art::pixmap(const QString& name) const { return QPixmap::fromImage(atScale(image(name))); }

}  // namespace ui
