// The pictures drawn at build time, by name.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace ui {

QPixmap art(const QString& name);
QImage artImage(const QString& name);

}  // namespace ui
