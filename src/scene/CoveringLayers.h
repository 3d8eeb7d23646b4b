#pragma once
// Layers that cover a whole bitmap — a picture scaled over all of it (a
// zoomed backdrop) and plain colour fills (a veil) — composed in one pass
// over the pixels instead of one pass each, with the pixels QPainter gives.
//
// Qt's raster engine (Qt 6) draws such a picture with smooth pixmap
// transform as follows, and composeCoveringLayers does the same arithmetic:
//  - the draw's transform (the painter's, moved to the target's corner and
//    scaled from the picture's size to the target's) is inverted after a
//    shift of 1/65536 pixel; each pixel centre of a row is mapped back into
//    the picture in 16.16 fixed point (the row's first position from the
//    double-precision matrix, then whole steps of the truncated scale; a row
//    wider than 2048 pixels starts again from the matrix every 2048 pixels);
//    half a pixel is subtracted;
//  - bilinear weights are the top 8 of the 16 fraction bits; two rows of
//    the picture (clamped to its edges) are weighted first, truncating to 8
//    bits, then two columns (clamped likewise), truncating again, red/blue
//    and alpha/green two channels per word;
//  - the result is blended source over, first multiplied by the painter's
//    opacity as 255 * int(opacity * 256) / 256, with x * a / 255 rounded as
//    (t + t / 256 + 128) / 256;
//  - a fill's colour is premultiplied with the painter's opacity once
//    (QPainter's own rounding, taken from a one-pixel fill) and blended
//    source over the same way.
// Only draws whose edges leave every pixel fully covered (checked with the
// rasterizer's own arithmetic), whose scale keeps the engine on its simple
// bilinear path (no rotation, at most halving) and whose matrix fits its
// fixed point are done here; for the others nothing is drawn and the caller
// lets QPainter draw.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QTransform>
#include <span>

namespace scene {

struct CoveringLayer {
  // A premultiplied ARGB32 picture drawn into `target`, or, when null, a
  // fill of `target` with `colour`.
  QImage picture;
  QColor colour;
  QRectF target;
  // The painter's transform and opacity for the draw.
  QTransform transform;
  double opacity = 1;
  // The caller knows every pixel the picture gives over the bitmap is fully
  // opaque (see View::opaqueContentRect).
  bool opaque = false;
};

// Draws the layers in order over all of `canvas` (premultiplied ARGB32), as
// QPainter would with antialiasing and smooth pixmap transform, source over
// and no clip; rows are done in bands on Qt's global pool when threads are
// free. Returns false, drawing nothing, when some layer is not one done
// here (see above).
bool composeCoveringLayers(QImage &canvas, std::span<const CoveringLayer> layers);

// The same over rows [top, bottom) of `canvas` only, for layers that cover
// those rows whole (a picture stretched over the full width but not the full
// height); the other rows are left as they are, for QPainter to draw with a
// clip. False, drawing nothing, also for an empty or out-of-range band.
bool composeCoveringLayers(QImage &canvas, std::span<const CoveringLayer> layers, int top, int bottom);

}  // namespace scene
