#include "scene/Drawing.h"

#include <algorithm>
#include <cstring>

namespace scene {

Drawing::Drawing(QSize size, Paint paint, std::optional<QRect> reach, Start start)
    : size_(std::max(size.width(), 1), std::max(size.height(), 1)),
      reach_(reach ? reach->intersected(QRect(QPoint(0, 0), size_)) : QRect(QPoint(0, 0), size_)),
      start_(start),
      paint_(std::move(paint)) {
  // Nothing to paint: nothing to compose either.
  if (!paint_) reach_ = QRect();
}

namespace {

// Clears `area` of a premultiplied ARGB32 bitmap of its own (transparent is
// all zero bits), through `bits` so the image is not copied.
void clearArea(uchar *bits, qsizetype stride, const QRect &area) {
  if (area.isEmpty()) return;
  for (int y = area.top(); y <= area.bottom(); ++y)
    std::memset(bits + y * stride + area.left() * 4, 0, static_cast<size_t>(area.width()) * 4);
}

}  // namespace

void Drawing::paintOnce() const {
  std::call_once(once_, [this] {
    QImage bitmap;
    if (start_ == Start::kSupplied && paint_) paint_(bitmap);
    if (bitmap.size() != size_) {
      bitmap = QImage(size_, QImage::Format_ARGB32_Premultiplied);
      if (!bitmap.isNull()) {
        // A transparent start for graphics that reach a part of the bitmap
        // is cleared only there; pictureInReach draws only that part.
        const bool inReachOnly = start_ == Start::kTransparent && reach_ != QRect(QPoint(0, 0), size_);
        if (inReachOnly)
          clearArea(bitmap.bits(), bitmap.bytesPerLine(), reach_);
        else
          bitmap.fill(Qt::transparent);
        const uchar *cleared = bitmap.constBits();
        if (start_ == Start::kTransparent && paint_) paint_(bitmap);
        // A paint that put another picture in its place gave a whole one.
        clearedInReachOnly_ = inReachOnly && bitmap.constBits() == cleared;
      }
    }
    picture_ = std::move(bitmap);
    // What the painting captured (pictures, an earlier frame's drawing) is
    // not needed any more.
    paint_ = nullptr;
    painted_ = true;
  });
}

const QImage &Drawing::picture() const {
  paintOnce();
  if (clearedInReachOnly_)
    std::call_once(clearedOutside_, [this] {
      // The pixels outside the reach, written while others may be reading
      // the reach (other pixels): through the picture's own pointer, as
      // bits() could copy a picture shared with them.
      auto *bits = const_cast<uchar *>(picture_.constBits());
      const qsizetype stride = picture_.bytesPerLine();
      const int w = picture_.width(), h = picture_.height();
      // An empty reach (QRect(): rows 0 to -1) leaves every row below it.
      const QRect r = reach_;
      clearArea(bits, stride, QRect(0, 0, w, r.top()));
      clearArea(bits, stride, QRect(0, r.bottom() + 1, w, h - r.bottom() - 1));
      clearArea(bits, stride, QRect(0, r.top(), r.left(), r.height()));
      clearArea(bits, stride, QRect(r.right() + 1, r.top(), w - r.right() - 1, r.height()));
    });
  return picture_;
}

const QImage &Drawing::pictureInReach() const {
  paintOnce();
  return picture_;
}

bool Drawing::painted() const {
  return painted_;
}

}  // namespace scene
