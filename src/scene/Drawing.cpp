#include "scene/Drawing.h"

#include <algorithm>

namespace scene {

Drawing::Drawing(QSize size, Paint paint, std::optional<QRect> reach, Start start)
    : size_(std::max(size.width(), 1), std::max(size.height(), 1)),
      reach_(reach ? reach->intersected(QRect(QPoint(0, 0), size_)) : QRect(QPoint(0, 0), size_)),
      start_(start),
      paint_(std::move(paint)) {
  // Nothing to paint: nothing to compose either.
  if (!paint_) reach_ = QRect();
}

const QImage &Drawing::picture() const {
  std::call_once(once_, [this] {
    QImage bitmap;
    if (start_ == Start::kSupplied && paint_) paint_(bitmap);
    if (bitmap.size() != size_) {
      bitmap = QImage(size_, QImage::Format_ARGB32_Premultiplied);
      if (!bitmap.isNull()) {
        bitmap.fill(Qt::transparent);
        if (start_ == Start::kTransparent && paint_) paint_(bitmap);
      }
    }
    picture_ = std::move(bitmap);
    // What the painting captured (pictures, an earlier frame's drawing) is
    // not needed any more.
    paint_ = nullptr;
    painted_ = true;
  });
  return picture_;
}

bool Drawing::painted() const {
  return painted_;
}

}  // namespace scene
