#pragma once
// Antialiased axis-aligned rectangles (the bars of the wave and spectrum
// themes: vertical strokes with flat ends) painted straight into a bitmap.
// Qt's general path rasterizer spends most of a frame on a few hundred tall,
// thin bars; these have exact area coverage and cost only their pixels.
#include <QColor>
#include <QImage>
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

}  // namespace scene
