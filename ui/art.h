// The pictures drawn at build time, by name, at the density the windows are drawn at.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace ui {

// Every picture is drawn at 1, 2 and 3 picture pixels per board pixel. An Art loads them at one
// density, for a board shown at one scale; they carry the density as their device pixel ratio,
// so they keep their size in board pixels. Each window is built with the Art of the presentation
// it shows in; the default, density 1 at scale 1, is the board of the switched display.
class Art {
public:
    Art() = default;
    // For a board shown at `scale` screen pixels per board pixel: the pictures of the density
    // just at or above the scale (at most 3), brought to the scale itself when it lies between
    // densities, so that drawing them on the screen maps one to one and costs a copy rather than
    // a filter.
    static Art forScale(double scale);

    int density() const { return density_; }
    double scale() const { return scale_; }

    QPixmap pixmap(const QString& name) const;
    // The picture as it was drawn, at this density.
    QImage image(const QString& name) const;
    // A picture of this density brought to this scale (itself when they are equal).
    QImage atScale(const QImage& picture) const;

private:
    int density_ = 1;
    double scale_ = 1;
};

// The picture at a given density, as it was drawn.
QImage artImage(const QString& name, int density);

// The density of the pictures for a board drawn at `scale` screen pixels per board pixel: 1, 2 or
// 3, the smallest at least as fine as the scale (at most 3).
int artDensityFor(double scale);

}  // namespace ui
