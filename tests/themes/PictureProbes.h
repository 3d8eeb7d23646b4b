#pragma once
// Probes of drawn pictures, and pictures written for themes to read.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdlib>

#include "persistence/WritableFolder.h"
#include "scene/View.h"
#include "themes/framework/CrossFadeLabel.h"

namespace themetest {

// Pixels of a bitmap whose alpha is above `threshold` (0...255).
inline int countCovered(const QImage &image, int threshold = 0, QRect area = QRect()) {
  if (area.isNull()) area = image.rect();
  area &= image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += qAlpha(image.pixel(x, y)) > threshold;
  return n;
}

// Sum of the alpha channel of a premultiplied picture (how much is drawn).
inline double alphaSum(const QImage &image, const QRect &area = QRect()) {
  if (image.isNull()) return 0;
  const QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QRect r = area.isNull() ? img.rect() : area.intersected(img.rect());
  double sum = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) sum += qAlpha(line[x]);
  }
  return sum;
}

// A picture of one colour, saved as PNG into the writable folder.
inline bool writeSolidPicture(const QString &name, QColor colour, int w = 64, int h = 36) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image.save(WritableFolder::getPathToFileInWritablePath(name), "PNG");
}

// Three upright stripes: red on the outer fifth of each side, green between.
// Covering a frame of another shape cuts the red away at the sides (the
// green reaches the frame's edges); squeezing it in would show the red.
inline QImage outerStripesPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int x = 0; x < w; ++x) {
    const bool outer = x < w / 5 || x >= w - w / 5;
    for (int y = 0; y < h; ++y) image.setPixel(x, y, outer ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
  }
  return image;
}

// A picture where every pixel differs from its neighbours: colour from the
// position, so any displacement by a lens shows.
inline QImage patternPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, ((x + y) * 5) % 256));
  return image;
}

// Largest difference of one channel between two pictures of the same size
// (compared as non-premultiplied ARGB); 255 when sizes differ.
inline int maxChannelDifference(const QImage &a, const QImage &b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
  int worst = 0;
  for (int j = 0; j < x.height(); ++j) {
    const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(j));
    const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(j));
    for (int i = 0; i < x.width(); ++i) {
      worst = std::max({worst, std::abs(qRed(p[i]) - qRed(q[i])), std::abs(qGreen(p[i]) - qGreen(q[i])),
                        std::abs(qBlue(p[i]) - qBlue(q[i])), std::abs(qAlpha(p[i]) - qAlpha(q[i]))});
    }
  }
  return worst;
}

// The picture shown by the image view at `index` among a view's children
// (a theme's graphics layer, as the view tree holds it).
inline const QImage &shownPicture(const scene::View &parent, size_t index) {
  return dynamic_cast<const scene::ImageView &>(*parent.subviews().at(index)).image();
}

// The text layer at `index` among a view's children.
inline const CrossFadeLabel &textLayer(const scene::View &parent, size_t index) {
  return dynamic_cast<const CrossFadeLabel &>(*parent.subviews().at(index));
}

}  // namespace themetest
