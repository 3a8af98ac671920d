// Loads the pictures built into the program.
#include "ui/art.h"

#include <algorithm>

namespace ui {

namespace {
int currentDensity = 1;
}  // namespace

void setArtDensity(int density) { currentDensity = std::clamp(density, 1, 3); }

int artDensity() { return currentDensity; }

QImage artImage(const QString& name, int density)
{
    const QString suffix = density > 1 ? QStringLiteral("@%1x").arg(density) : QString();
    QImage image(QStringLiteral(":/art/") + name + suffix + QStringLiteral(".png"));
    image.setDevicePixelRatio(density);
    return image;
}

QImage artImage(const QString& name) { return artImage(name, currentDensity); }

QPixmap art(const QString& name) { return QPixmap::fromImage(artImage(name)); }

}  // namespace ui
