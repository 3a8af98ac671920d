// The pictures drawn at build time, by name, at the density the windows are drawn at.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace ui {

// Every picture is drawn at 1, 2 and 3 picture pixels per board pixel. The density chosen here
// applies to the pictures loaded from then on; they carry it as their device pixel ratio, so
// they keep their size in board pixels. 1 (the default) is the board of the switched display.
void setArtDensity(int density);
int artDensity();

QPixmap art(const QString& name);
QImage artImage(const QString& name);
// The picture at a given density, whatever the current one.
QImage artImage(const QString& name, int density);

}  // namespace ui
