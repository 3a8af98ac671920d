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
// For a board shown at `scale` screen pixels per board pixel: the pictures of the density just
// at or above the scale (at most 3), brought to the scale itself when it lies between densities,
// so that drawing them on the screen maps one to one and costs a copy rather than a filter.
void setArtScale(double scale);

QPixmap art(const QString& name);
QImage artImage(const QString& name);
// The picture at a given density, whatever the current one, as it was drawn.
QImage artImage(const QString& name, int density);
// A picture of the current density brought to the current scale (itself when they are equal).
QImage atArtScale(const QImage& picture);

// The density of the pictures for a board drawn at `scale` screen pixels per board pixel: 1, 2 or
// 3, the smallest at least as fine as the scale (at most 3).
int artDensityFor(double scale);

}  // namespace ui
