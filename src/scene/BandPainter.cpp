#include "scene/BandPainter.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <vector>

#include "scene/filters/RowPool.h"

namespace scene {

int bandCount(const QRect &area, qint64 pixelsPerBand) {
  return static_cast<int>(
      std::min<qint64>({qint64(area.width()) * area.height() / std::max<qint64>(pixelsPerBand, 1),
                        qint64(RowPool::availableCores()), 8}));
}

bool paintInBands(QImage &canvas, const QRect &area, const QTransform &transform,
                  const std::function<void(QPainter &)> &paint, qint64 pixelsPerBand) {
  // A shared canvas would be copied by bits() below, away from the painter
  // that may be drawing on it.
  if (!canvas.isDetached()) return false;
  if (canvas.format() != QImage::Format_ARGB32_Premultiplied && canvas.format() != QImage::Format_RGB32)
    return false;
  const QRect region = area.intersected(canvas.rect());
  // The bands depend on the area and the cores only, never on which threads
  // happen to be free: a picture drawn scaled can differ in its last bit
  // between band layouts (each band's painter works out the sample positions
  // from its own offset), and a theme whose frames take in the frame before
  // (Electro Flare's afterglow) would carry such a difference on.
  const int wanted = bandCount(region, pixelsPerBand);
  if (wanted < 2) return false;

  const qsizetype stride = canvas.bytesPerLine();
  uchar *bits = canvas.bits();
  const QImage::Format format = canvas.format();
  const int width = canvas.width();
  auto paintBand = [&](int i, int bands) {
    const int y0 = region.top() + region.height() * i / bands;
    const int y1 = region.top() + region.height() * (i + 1) / bands;
    QImage band(bits + y0 * stride, width, y1 - y0, stride, format);
    QPainter painter(&band);
    painter.setTransform(transform * QTransform::fromTranslate(0, -y0));
    paint(painter);
  };

  // Without threads free, the same bands one after another here (no `alone`).
  runBands(wanted, [&](int i) { paintBand(i, wanted); }, {});
  return true;
}

void runBands(int bands, const std::function<void(int)> &band, const std::function<void()> &alone) {
  QThreadPool *pool = QThreadPool::globalInstance();
  // The bands are fixed before any thread starts; a band no thread takes is
  // run here.
  QSemaphore done;
  int started = 0;
  std::vector<int> here{0};
  for (int i = 1; i < bands; ++i) {
    if (pool->tryStart([&band, &done, i] {
          band(i);
          done.release();
        }))
      ++started;
    else
      here.push_back(i);
  }
  if (started == 0 && alone) {
    alone();  // no thread was free: all of it here, in one go
    return;
  }
  for (int i : here) band(i);
  done.acquire(started);
}

QPainterPath closedOutlineNear(const QPainterPath &path, const QPolygonF &points, double top, double bottom) {
  const int n = static_cast<int>(points.size());
  auto near = [&](int i) {
    const double a = points[i].y(), b = points[(i + 1) % n].y();
    return std::max(a, b) >= top && std::min(a, b) <= bottom;
  };
  int outside = -1;
  for (int i = 0; i < n && outside < 0; ++i)
    if (!near(i)) outside = i;
  QPainterPath part;
  if (outside < 0) {
    part.addPath(path);  // a copy of its own: a path builds caches as it is drawn
    return part;
  }
  // Runs start after a segment out of reach, so a run across the closing
  // point stays in one piece.
  bool drawing = false;
  for (int k = 1; k <= n; ++k) {
    const int i = (outside + k) % n;
    if (!near(i)) {
      drawing = false;
      continue;
    }
    if (!drawing) part.moveTo(points[i]);
    part.lineTo(points[(i + 1) % n]);
    drawing = true;
  }
  return part;
}

}  // namespace scene
