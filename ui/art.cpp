// Loads the pictures built into the program.
#include "ui/art.h"

namespace ui {

QImage artImage(const QString& name) { return QImage(QStringLiteral(":/art/") + name + QStringLiteral(".png")); }

QPixmap art(const QString& name) { return QPixmap::fromImage(artImage(name)); }

}  // namespace ui
