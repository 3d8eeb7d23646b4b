#include "themes/framework/PictureFit.h"

#include <algorithm>
#include <cmath>

QImage coverPicture(const QImage &picture, QSize size) {
  if (picture.isNull() || size.isEmpty()) return {};
  const int pw = picture.width(), ph = picture.height();
  const double sx = size.width() / static_cast<double>(pw), sy = size.height() / static_cast<double>(ph);
  // The part of the picture the frame shows: the whole of the side that
  // fits, the middle of the side that overhangs.
  QRect part = picture.rect();
  if (sx > sy) {
    const int h = std::max(1, static_cast<int>(std::lround(size.height() / sx)));
    if (h < ph) part = QRect(0, (ph - h) / 2, pw, h);
  } else if (sy > sx) {
    const int w = std::max(1, static_cast<int>(std::lround(size.width() / sy)));
    if (w < pw) part = QRect((pw - w) / 2, 0, w, ph);
  }
  const QImage shown = part == picture.rect() ? picture : picture.copy(part);
  return shown.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
