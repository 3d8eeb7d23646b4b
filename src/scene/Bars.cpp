#include "scene/Bars.h"

#include <algorithm>
#include <cmath>

#include "scene/BarsKernels.h"
#include "scene/filters/RowPool.h"

namespace scene {

namespace {

// Share of the pixel span [i, i + 1) inside [a, b).
inline float overlap(int i, double a, double b) {
  return static_cast<float>(std::clamp(std::min(b, i + 1.0) - std::max(a, double(i)), 0.0, 1.0));
}

}  // namespace

void colourPainted(QImage &image, const QImage &colours, const QRect &area) {
  if (image.format() != QImage::Format_ARGB32_Premultiplied ||
      colours.format() != QImage::Format_ARGB32_Premultiplied)
    return;
  const QRect r = area.intersected(image.rect()).intersected(colours.rect());
  if (r.isEmpty()) return;
  // Qt's BYTE_MUL: each channel times alpha / 255, rounded as Qt rounds.
  auto times = [](QRgb c, uint a) {
    uint lo = (c & 0xff00ff) * a;
    lo = ((lo + ((lo >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint hi = ((c >> 8) & 0xff00ff) * a;
    hi = (hi + ((hi >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return hi | lo;
  };
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
    const auto *c = reinterpret_cast<const QRgb *>(colours.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      const uint a = qAlpha(px[x]);
      if (a != 0) px[x] = times(c[x], a);
    }
  }
}

QRect reachOf(const std::vector<Rect> &rects) {
  QRect reach;
  for (const Rect &r : rects) {
    if (!(r.width > 0) || !(r.height > 0) || !std::isfinite(r.maxX()) || !std::isfinite(r.maxY())) continue;
    // Held within the range of pixel coordinates before the conversion.
    auto pixel = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    const QRect covered(QPoint(pixel(std::floor(r.x)), pixel(std::floor(r.y))),
                        QPoint(pixel(std::ceil(r.maxX())) - 1, pixel(std::ceil(r.maxY())) - 1));
    reach |= covered;
  }
  return reach;
}

void fillRects(QImage &image, const std::vector<Rect> &rects, const QColor &colour) {
  if (image.format() != QImage::Format_ARGB32_Premultiplied || colour.alpha() == 0) return;
  const int W = image.width(), H = image.height();
  // The pixels any rectangle touches, clipped to the picture.
  int x0 = W, y0 = H, x1 = 0, y1 = 0;
  for (const Rect &r : rects) {
    if (!(r.width > 0) || !(r.height > 0)) continue;
    x0 = std::min(x0, static_cast<int>(std::floor(std::max(r.x, 0.0))));
    y0 = std::min(y0, static_cast<int>(std::floor(std::max(r.y, 0.0))));
    x1 = std::max(x1, static_cast<int>(std::ceil(std::min(r.maxX(), double(W)))));
    y1 = std::max(y1, static_cast<int>(std::ceil(std::min(r.maxY(), double(H)))));
  }
  if (x0 >= x1 || y0 >= y1) return;
  const int bw = x1 - x0;
  // Source over, premultiplied.
  const float a = colour.alphaF();
  const float sr = colour.redF() * a * 255, sg = colour.greenF() * a * 255, sb = colour.blueF() * a * 255,
              sa = a * 255;
  const float channels[4] = {sb, sg, sr, sa};  // in the pixels' byte order
  uchar *bits = image.bits();                  // detached here, before the rows are shared out
  const qsizetype bytesPerLine = image.bytesPerLine();
  // Rows do not depend on each other: each band of rows sums the cover of its
  // own rows (rectangle by rectangle, in order, as one pass over the whole
  // would) and blends them.
  // Small areas (a preview's bars) stay on the calling thread: waking the
  // pool would cost more than the blending.
  constexpr qint64 kPixelsWorthThreads = 1 << 16;
  const int threads = qint64(bw) * (y1 - y0) < kPixelsWorthThreads ? 1 : 0;
  RowPool::shared().run(y1 - y0, threads, [&](int first, int end) {
    const int ya = y0 + first, yb = y0 + end;
    std::vector<float> cover(static_cast<size_t>(bw) * (yb - ya), 0.0f);
    std::vector<float> columns;  // a rectangle's share of each of its columns
    for (const Rect &r : rects) {
      if (!(r.width > 0) || !(r.height > 0)) continue;
      const int cx0 = std::max(x0, static_cast<int>(std::floor(r.x)));
      const int cx1 = std::min(x1, static_cast<int>(std::ceil(r.maxX())));
      const int cy0 = std::max(ya, static_cast<int>(std::floor(r.y)));
      const int cy1 = std::min(yb, static_cast<int>(std::ceil(r.maxY())));
      if (cx0 >= cx1 || cy0 >= cy1) continue;
      columns.resize(static_cast<size_t>(cx1 - cx0));
      for (int x = cx0; x < cx1; ++x) columns[size_t(x - cx0)] = overlap(x, r.x, r.maxX());
      for (int y = cy0; y < cy1; ++y) {
        const float fy = overlap(y, r.y, r.maxY());
        float *row = cover.data() + static_cast<size_t>(y - ya) * bw + (cx0 - x0);
        for (int i = 0; i < cx1 - cx0; ++i) row[i] += fy * columns[size_t(i)];
      }
    }
    for (int y = ya; y < yb; ++y)
      simd::blendCoverRow(reinterpret_cast<std::uint32_t *>(bits + y * bytesPerLine) + x0,
                          &cover[static_cast<size_t>(y - ya) * bw], bw, channels, a);
  });
}

}  // namespace scene
