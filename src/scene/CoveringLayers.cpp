#include "scene/CoveringLayers.h"

#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "scene/BandPainter.h"
#include "scene/CoveringKernels.h"

namespace scene {

namespace {

// The raster engine's fixed point: 16.16 for sample positions, 16.16 for
// the rasterizer's coverage.
constexpr int kFixedScale = 1 << 16;
constexpr int kHalfPoint = 1 << 15;
// The engine fetches and blends a row in runs of at most this many pixels.
constexpr int kRunLength = 2048;

qint64 toRasterFixed(double x) {
  const double t = x * 65536;
  if (t > double(INT_MAX) * 65536) return qint64(INT_MAX) * 65536;
  if (t < double(INT_MIN) * 65536) return qint64(INT_MIN) * 65536;
  return qint64(t);
}

bool sameIn26Dot6(double a, double b) {
  return int((b - a) * 64.) == 0;
}

// The line clipping the rasterizer does before it fills a rectangle drawn as
// a wide line; true when the line is clipped away.
bool clipLine(QPointF &p1, QPointF &p2, const QRectF &clip) {
  double &x1 = p1.rx(), &y1 = p1.ry(), &x2 = p2.rx(), &y2 = p2.ry();
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return true;
  const double xmin = clip.left(), xmax = clip.right(), ymin = clip.top(), ymax = clip.bottom();
  if (x1 < xmin) {
    if (x2 <= xmin) return true;
    y1 += (y2 - y1) / (x2 - x1) * (xmin - x1);
    x1 = xmin;
  } else if (x1 > xmax) {
    if (x2 >= xmax) return true;
    y1 += (y2 - y1) / (x2 - x1) * (xmax - x1);
    x1 = xmax;
  }
  if (x2 < xmin) {
    y2 += (y2 - y1) / (x2 - x1) * (xmin - x2);
    x2 = xmin;
  } else if (x2 > xmax) {
    y2 += (y2 - y1) / (x2 - x1) * (xmax - x2);
    x2 = xmax;
  }
  if (y1 < ymin) {
    if (y2 <= ymin) return true;
    x1 += (x2 - x1) / (y2 - y1) * (ymin - y1);
    y1 = ymin;
  } else if (y1 > ymax) {
    if (y2 >= ymax) return true;
    x1 += (x2 - x1) / (y2 - y1) * (ymax - y1);
    y1 = ymax;
  }
  if (y2 < ymin) {
    x2 += (x2 - x1) / (y2 - y1) * (ymin - y2);
    y2 = ymin;
  } else if (y2 > ymax) {
    x2 += (x2 - x1) / (y2 - y1) * (ymax - y2);
    y2 = ymax;
  }
  return false;
}

// Whether the antialiased rasterizer, filling `r` through `m` (no rotation),
// covers every pixel of rows [top, bottom) of `device` fully: it draws the
// rectangle as a wide line between the middles of its short sides, clipped
// to the device, and this follows its arithmetic to the coverage of the
// edge pixels.
bool coversRows(const QRectF &r, const QTransform &m, const QRect &device, int top, int bottom) {
  if (m.type() > QTransform::TxScale) return false;
  const QRectF nr = r.normalized();
  if (nr.isEmpty()) return false;
  const QPointF a = m.map((nr.topLeft() + nr.bottomLeft()) * 0.5f);
  const QPointF b = m.map((nr.topRight() + nr.bottomRight()) * 0.5f);
  double width = nr.height() / nr.width();
  if (a == b || !(width > 0.0)) return false;
  QPointF pa = a, pb = b;
  const QPointF offs = QPointF(std::abs(b.y() - a.y()), std::abs(b.x() - a.x())) * width * 0.5;
  const QRectF clip(device.topLeft() - offs, device.bottomRight() + QPoint(1, 1) + offs);
  if (clipLine(pa, pb, clip)) return false;
  {
    const QPointF d0 = a - b;
    const double w0 = d0.x() * d0.x() + d0.y() * d0.y();
    const QPointF d = pa - pb;
    const double w = d.x() * d.x() + d.y() * d.y();
    if (w == 0) return false;
    width *= std::sqrt(w0 / w);
  }
  if (sameIn26Dot6(pa.y(), pb.y())) {
    const double x = (pa.x() + pb.x()) * 0.5f;
    const double dx = std::abs(pb.x() - pa.x()) * 0.5f;
    const double y = pa.y();
    const double dy = width * dx;
    pa = QPointF(x, y - dy);
    pb = QPointF(x, y + dy);
    width = 1 / width;
  }
  if (!sameIn26Dot6(pa.x(), pb.x())) return false;
  if (pa.y() > pb.y()) std::swap(pa, pb);
  const double dy = pb.y() - pa.y();
  const double halfWidth = 0.5f * width * dy;
  const double left = std::clamp(pa.x() - halfWidth, double(device.left()), double(device.right() + 1));
  const double right = std::clamp(pa.x() + halfWidth, double(device.left()), double(device.right() + 1));
  const double upper = std::clamp(pa.y(), double(device.top()), double(device.bottom() + 1));
  const double lower = std::clamp(pb.y(), double(device.top()), double(device.bottom() + 1));
  if (sameIn26Dot6(left, right) || sameIn26Dot6(upper, lower)) return false;
  // Full coverage: the first pixel whole from the device's left edge to its
  // right edge, and the rows from before the first to past the last.
  return int(left) == device.left() &&
         qint64(int(left) + 1) * kFixedScale - toRasterFixed(left) == kFixedScale &&
         int(right) == device.right() + 1 && toRasterFixed(upper) <= qint64(top) * kFixedScale &&
         toRasterFixed(lower) >= qint64(bottom) * kFixedScale;
}

// A picture layer's sampling, as the engine sets it up for the draw.
struct PicturePlan {
  const QImage *picture = nullptr;
  double m11 = 0, m12 = 0, m21 = 0, m22 = 0, dx = 0, dy = 0;
  int fdx = 0;
  int alpha = 255;
};

bool planPicture(const CoveringLayer &layer, const QRect &device, int top, int bottom, PicturePlan &plan) {
  const QImage &picture = layer.picture;
  // RGB32 is ARGB32_Premultiplied with every alpha 255 (0xffRRGGBB), and the
  // raster engine samples it the same way.
  if (picture.isNull() ||
      (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_RGB32))
    return false;
  const QRectF r = layer.target, sr(picture.rect());
  if (r.isEmpty()) return false;
  const QTransform &m = layer.transform;
  const bool stretch = r.width() != sr.width() || r.height() != sr.height();
  if (m.type() > QTransform::TxScale || (m.type() <= QTransform::TxTranslate && !stretch)) return false;
  if (!coversRows(r, m, device, top, bottom)) return false;
  QTransform copy = m;
  copy.translate(r.x(), r.y());
  if (stretch) copy.scale(r.width() / sr.width(), r.height() / sr.height());
  copy.translate(-sr.x(), -sr.y());
  QTransform delta;
  delta.translate(1.0 / 65536, 1.0 / 65536);
  const QTransform inv = (delta * copy).inverted();
  plan.picture = &picture;
  plan.m11 = inv.m11();
  plan.m12 = inv.m12();
  plan.m21 = inv.m21();
  plan.m22 = inv.m22();
  plan.dx = inv.dx();
  plan.dy = inv.dy();
  // The engine's fast fixed-point path, without rotation, at most halving
  // across (beyond that it samples with other weights).
  const double f1 = plan.m11 * plan.m11 + plan.m21 * plan.m21;
  const double f2 = plan.m12 * plan.m12 + plan.m22 * plan.m22;
  if (!inv.isAffine() || !(f1 < 1e4 && f2 < 1e4 && f1 > 1.0 / 65536 && f2 > 1.0 / 65536 &&
                           std::abs(plan.dx) < 1e4 && std::abs(plan.dy) < 1e4))
    return false;
  if (plan.m12 != 0 || plan.m21 != 0) return false;
  plan.fdx = int(plan.m11 * kFixedScale);
  if (plan.fdx <= 0 || plan.fdx > 2 * kFixedScale) return false;
  plan.alpha = (255 * int(std::clamp(layer.opacity, 0.0, 1.0) * 256)) >> 8;
  return true;
}

// The sample positions of a run's first pixel, or false where the engine
// would leave its fixed-point path.
bool runStart(const PicturePlan &p, int x, int y, int length, int &fx, int &fy) {
  const double cx = x + 0.5, cy = y + 0.5;
  double tx = (p.m21 * cy + p.m11 * cx + p.dx) * kFixedScale;
  double ty = (p.m22 * cy + p.m12 * cx + p.dy) * kFixedScale;
  double lo = std::min(tx, ty), hi = std::max(tx, ty);
  tx += std::trunc(p.m11 * kFixedScale) * length;
  ty += std::trunc(p.m12 * kFixedScale) * length;
  lo = std::min(lo, std::min(tx, ty));
  hi = std::max(hi, std::max(tx, ty));
  if (!(lo >= std::numeric_limits<int>::min() && hi <= std::numeric_limits<int>::max())) return false;
  fx = int((p.m21 * cy + p.m11 * cx + p.dx) * kFixedScale) - kHalfPoint;
  fy = int((p.m22 * cy + p.m12 * cx + p.dy) * kFixedScale) - kHalfPoint;
  return true;
}

// The premultiplied colour a fill blends with at the opacity: one pixel
// filled by QPainter over nothing is that colour.
quint32 fillColour(const QColor &colour, double opacity) {
  QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
  probe.fill(0);
  {
    QPainter p(&probe);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    p.fillRect(QRectF(0, 0, 1, 1), colour);
  }
  return reinterpret_cast<const quint32 *>(probe.constBits())[0];
}

// Runs rows [0, rows) in bands on the global pool where threads are free,
// the rest here.
void inRowBands(int rows, qint64 pixels, const std::function<void(int, int)> &run) {
  const int bands = static_cast<int>(
      std::min<qint64>({pixels / (1 << 18), qint64(QThreadPool::globalInstance()->maxThreadCount()), 8}));
  if (bands < 2) {
    run(0, rows);
    return;
  }
  runBands(
      bands, [&](int i) { run(rows * i / bands, rows * (i + 1) / bands); }, [&] { run(0, rows); });
}

}  // namespace

bool composeCoveringLayers(QImage &canvas, std::span<const CoveringLayer> layers) {
  return composeCoveringLayers(canvas, layers, 0, canvas.height());
}

bool composeCoveringLayers(QImage &canvas, std::span<const CoveringLayer> layers, int top, int bottom) {
  if (canvas.isNull() || canvas.format() != QImage::Format_ARGB32_Premultiplied || !canvas.isDetached() ||
      layers.empty() || layers.size() > 8 || top < 0 || bottom > canvas.height() || top >= bottom)
    return false;
  const QRect device = canvas.rect();
  const int width = canvas.width();
  const int runs = (width + kRunLength - 1) / kRunLength;
  const int rows = bottom - top;
  struct Planned {
    PicturePlan picture;
    quint32 colour = 0;
    // Per row and run: the first sample position across, and down.
    std::vector<int> fx, fy;
  };
  std::vector<Planned> planned(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    const CoveringLayer &layer = layers[i];
    Planned &p = planned[i];
    if (layer.picture.isNull()) {
      if (!coversRows(layer.target, layer.transform, device, top, bottom)) return false;
      p.colour = fillColour(layer.colour, layer.opacity);
      continue;
    }
    if (!planPicture(layer, device, top, bottom, p.picture)) return false;
    p.fx.resize(size_t(rows) * size_t(runs));
    p.fy.resize(p.fx.size());
    for (int y = top; y < bottom; ++y)
      for (int r = 0; r < runs; ++r) {
        const int x = r * kRunLength;
        const size_t at = size_t(y - top) * size_t(runs) + size_t(r);
        if (!runStart(p.picture, x, y, std::min(kRunLength, width - x), p.fx[at], p.fy[at])) return false;
      }
  }

  uchar *bits = canvas.bits();
  const qsizetype stride = canvas.bytesPerLine();
  inRowBands(rows, qint64(width) * rows, [&](int y0, int y1) {
    simd::RowScratch scratch;
    std::vector<simd::RowLayer> row(planned.size());
    for (int y = top + y0; y < top + y1; ++y) {
      auto *dst = reinterpret_cast<std::uint32_t *>(bits + y * stride);
      for (int r = 0; r < runs; ++r) {
        const int x = r * kRunLength;
        const size_t at = size_t(y - top) * size_t(runs) + size_t(r);
        for (size_t i = 0; i < planned.size(); ++i) {
          const Planned &p = planned[i];
          simd::RowLayer &l = row[i];
          if (!p.picture.picture) {
            l = simd::RowLayer{};
            l.colour = p.colour;
            continue;
          }
          const QImage &picture = *p.picture.picture;
          const int fy = p.fy[at];
          // The two rows, clamped to the picture as the engine does.
          int y1r = fy >> 16, y2r;
          if (y1r < 0)
            y1r = y2r = 0;
          else if (y1r >= picture.height() - 1)
            y1r = y2r = picture.height() - 1;
          else
            y2r = y1r + 1;
          l.top = reinterpret_cast<const std::uint32_t *>(picture.constScanLine(y1r));
          l.bottom = reinterpret_cast<const std::uint32_t *>(picture.constScanLine(y2r));
          l.width = picture.width();
          l.disty = (fy & 0xffff) >> 8;
          l.fx = p.fx[at];
          l.fdx = p.picture.fdx;
          l.alpha = p.picture.alpha;
          l.opaque = layers[i].opaque;
        }
        simd::composeRow(dst + x, std::min(kRunLength, width - x), row.data(), static_cast<int>(row.size()),
                         scratch);
      }
    }
  });
  return true;
}

}  // namespace scene
