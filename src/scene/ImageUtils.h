#pragma once
// Picture helpers shared by the themes and the image store: blur, scaling,
// cropping and safe PNG writes.
#include <QImage>
#include <QString>

#include "scene/Geometry.h"

namespace scene {

// Gaussian blur of the given radius (the radius is the blur's reach in
// pixels, as in common image filters: sigma = radius / 2 ... document in the
// implementation). Radius <= 1 returns the picture unchanged. The result has
// the input's size (edges are blurred with clamped samples). Fast: separable,
// parallel over rows.
QImage gaussianBlur(const QImage &image, double radius);

// High-quality scaling to an exact size.
QImage scaledHighQuality(const QImage &image, Size size);

// Crops to the rectangle (in pixels, clipped to the picture).
QImage cropped(const QImage &image, const Rect &rect);

// Writes the picture as PNG atomically (a temporary file renamed into place).
bool writePngAtomically(const QImage &image, const QString &path);

// Loads a picture file (any format Qt reads); a null image when it can't.
QImage loadImage(const QString &path);

}  // namespace scene
