#pragma once
// Antialiased axis-aligned rectangles (the bars of the wave and spectrum
// themes: vertical strokes with flat ends) painted straight into a bitmap.
// Qt's general path rasterizer spends most of a frame on a few hundred tall,
// thin bars; these have exact area coverage and cost only their pixels.
#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/Geometry.h"

namespace scene {

// A vertical stroke from (x, y0) to (x, y1) of the given width with flat
// ends, as the rectangle it covers.
inline Rect verticalStroke(double x, double y0, double y1, double width) {
  return Rect(x - width * 0.5, std::min(y0, y1), width, std::abs(y1 - y0));
}

// Paints the union of the rectangles in the colour over the picture (source
// over), each pixel weighted by the share of its area the rectangles cover
// (overlaps count once, up to full cover). The picture must be
// Format_ARGB32_Premultiplied.
void fillRects(QImage &image, const std::vector<Rect> &rects, const QColor &colour);

// Gives the painted pixels of `image` within `area` the colours of
// `colours` at their places (only where both pictures have pixels), weighted by their
// own alpha: what QPainter's SourceIn composition of `colours` over the area
// does, pixel for pixel, but without a pass over the transparent pixels'
// arithmetic. Both pictures must be Format_ARGB32_Premultiplied.
void colourPainted(QImage &image, const QImage &colours, const QRect &area);

// The pixels fillRects may change for these rectangles (empty when none has
// an area), not clipped to any picture.
QRect reachOf(const std::vector<Rect> &rects);

}  // namespace scene
