#include "scene/View.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "scene/BandPainter.h"
#include "scene/CoveringLayers.h"
#include "scene/Fonts.h"
#include "scene/ImageUtils.h"
#include "scene/filters/Filter.h"

namespace scene {

namespace {

QColor toQColor(const Colour &c) {
  auto cl = [](float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); };
  return QColor::fromRgbF(cl(c.r), cl(c.g), cl(c.b), cl(c.a));
}

QRectF toQRect(const Rect &r) {
  return QRectF(r.x, r.y, r.width, r.height);
}

QPainter::CompositionMode compositionMode(BlendMode m) {
  switch (m) {
    case BlendMode::Normal:
      return QPainter::CompositionMode_SourceOver;
    case BlendMode::Multiply:
      return QPainter::CompositionMode_Multiply;
    case BlendMode::Screen:
      return QPainter::CompositionMode_Screen;
    case BlendMode::Plus:
      return QPainter::CompositionMode_Plus;
    case BlendMode::Difference:
      return QPainter::CompositionMode_Difference;
    case BlendMode::Overlay:
      return QPainter::CompositionMode_Overlay;
  }
  return QPainter::CompositionMode_SourceOver;
}

bool drawsNothing(const View &v) {
  return v.isHidden() || !(v.alpha() > 0);
}

// A picture over a large part of a bitmap is drawn in bands side by side.
bool drawImageInBands(QPainter &p, const QRectF &target, const QImage &picture, const QRectF &source) {
  QPaintDevice *device = p.device();
  if (!device || device->devType() != QInternal::Image || p.hasClipping()) return false;
  auto &canvas = *static_cast<QImage *>(device);
  const QTransform transform = p.combinedTransform();
  const QRect area = transform.mapRect(target).toAlignedRect();
  const QPainter::RenderHints hints = p.renderHints();
  const QPainter::CompositionMode mode = p.compositionMode();
  const double opacity = p.opacity();
  return paintInBands(canvas, area, transform, [&](QPainter &band) {
    band.setRenderHints(hints);
    band.setCompositionMode(mode);
    band.setOpacity(opacity);
    band.drawImage(target, picture, source);
  });
}

}  // namespace

// ---------------------------------------------------------------- View

View::View() = default;

View::View(const Rect &frame) {
  View::setFrame(frame);
}

View::View(const View &o)
    : center_(o.center_),
      bounds_(o.bounds_),
      rotation_(o.rotation_),
      alpha_(o.alpha_),
      background_(o.background_),
      opaque_(o.opaque_),
      hidden_(o.hidden_),
      clips_(o.clips_),
      cornerRadius_(o.cornerRadius_),
      borderWidth_(o.borderWidth_),
      borderColour_(o.borderColour_),
      shadow_(o.shadow_),
      mask_(o.mask_),
      blendMode_(o.blendMode_) {}

ViewPtr View::copySelf() const {
  return ViewPtr(new View(*this));
}

ViewPtr View::snapshot() const {
  ViewPtr copy = copySelf();
  // Hidden and transparent children draw nothing: left out.
  copy->children_.reserve(children_.size());
  for (const ViewPtr &c : children_) {
    if (drawsNothing(*c)) continue;
    ViewPtr child = c->snapshot();
    child->parent_ = copy.get();
    copy->children_.push_back(std::move(child));
  }
  return copy;
}

View::~View() {
  for (const ViewPtr &c : children_) c->parent_ = nullptr;
}

void View::setFrame(const Rect &frame) {
  bounds_.width = frame.width;
  bounds_.height = frame.height;
  center_ = {frame.midX(), frame.midY()};
}

Rect View::frame() const {
  const double w = bounds_.width, h = bounds_.height;
  if (rotation_ == 0) return Rect(center_.x - w * 0.5, center_.y - h * 0.5, w, h);
  // A rotated view's frame is the box around its turned rectangle.
  const double c = std::abs(std::cos(rotation_)), s = std::abs(std::sin(rotation_));
  const double bw = w * c + h * s, bh = w * s + h * c;
  return Rect(center_.x - bw * 0.5, center_.y - bh * 0.5, bw, bh);
}

void View::setBounds(const Rect &bounds) {
  bounds_ = bounds;
}

void View::addSubview(const ViewPtr &child) {
  insertSubview(child, children_.size());
}

void View::insertSubview(const ViewPtr &child, size_t index) {
  if (!child || child.get() == this) return;
  // Refuse to make an ancestor a child (a cycle would recurse forever).
  for (View *a = parent_; a; a = a->parent_)
    if (a == child.get()) return;
  ViewPtr keep = child;  // removeFromSuperview may drop the last other owner
  if (child->parent_) child->removeFromSuperview();
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->parent_ = this;
}

void View::removeFromSuperview() {
  View *p = parent_;
  if (!p) return;
  parent_ = nullptr;
  auto it = std::find_if(p->children_.begin(), p->children_.end(),
                         [this](const ViewPtr &c) { return c.get() == this; });
  if (it != p->children_.end()) p->children_.erase(it);  // may destroy this view: nothing after
}

QTransform View::placement() const {
  QTransform t;
  t.translate(center_.x, center_.y);
  if (rotation_ != 0) t.rotateRadians(rotation_);
  t.translate(-bounds_.width * 0.5 - bounds_.x, -bounds_.height * 0.5 - bounds_.y);
  return t;
}

void View::render(QPainter &painter) const {
  if (drawsNothing(*this)) return;
  painter.save();
  painter.setTransform(placement(), true);
  renderSelf(painter);
  painter.restore();
}

void View::drawContent(QPainter &) const {}

QRectF View::visualExtent() const {
  const QRectF b = toQRect(bounds_);
  if (clips_ || !mask_.isNull()) return b;
  QRectF r = b | toQRect(contentExtent());
  for (const ViewPtr &c : children_) {
    if (drawsNothing(*c)) continue;
    r |= c->placement().mapRect(c->visualExtent());
  }
  return r;
}

bool View::coversOpaquely(const QRectF &area) const {
  if (hidden_ || alpha_ < 1 || blendMode_ != BlendMode::Normal || rotation_ != 0 || !mask_.isNull() ||
      (shadow_.opacity > 0 && shadow_.colour.a > 0))
    return false;
  const QRectF b = toQRect(bounds_);
  QRectF opaque;
  if (background_ && background_->a >= 1 && cornerRadius_ <= 0) opaque = b;
  QRectF content = opaqueContentRect();
  if (clips_) content &= b;
  // Either one covering the area is enough; their union may not be a rectangle.
  const QTransform toParent = placement();
  return (!opaque.isEmpty() && toParent.mapRect(opaque).contains(area)) ||
         (!content.isEmpty() && toParent.mapRect(content).contains(area));
}

std::optional<size_t> View::coveringChild(const QTransform &toDevice) const {
  // Only where the visible pixels are whole device pixels, all fully covered
  // by the child, so the frame is the same.
  if (!clips_ || toDevice.type() > QTransform::TxScale) return std::nullopt;
  const QRectF b = toQRect(bounds_);
  const QRectF onDevice = toDevice.mapRect(b);
  if (QRectF(onDevice.toAlignedRect()) != onDevice) return std::nullopt;
  for (size_t i = children_.size(); i-- > 0;)
    if (children_[i]->coversOpaquely(b)) return i;
  return std::nullopt;
}

size_t View::composeCoveringRun(QPainter &p, size_t first) const {
  QPaintDevice *device = p.device();
  const QPainter::RenderHints hints = p.renderHints();
  if (!device || device->devType() != QInternal::Image ||
      !hints.testFlags(QPainter::Antialiasing | QPainter::SmoothPixmapTransform))
    return first;
  if (p.hasClipping()) {
    // Only rectangles clip (the bounds of this view or its parents), and
    // all of them reach past the bitmap's pixels, so they cut nothing.
    for (const View *v = this; v; v = v->parent_)
      if (v->clips_ && v->cornerRadius_ > 0) return first;
    const QRectF clip = p.combinedTransform().mapRect(p.clipBoundingRect());
    const QRectF inner = QRectF(0, 0, device->width(), device->height()).adjusted(0.25, 0.25, -0.25, -0.25);
    if (!clip.contains(inner)) return first;
  }
  auto &canvas = *static_cast<QImage *>(device);
  if (canvas.format() != QImage::Format_ARGB32_Premultiplied) return first;
  // Children drawn as one plain layer each (see renderSelf): a picture alone
  // or a background colour alone, with the usual blend.
  std::vector<CoveringLayer> layers;
  int pictures = 0;
  size_t end = first;
  for (; end < children_.size() && layers.size() < 8; ++end) {
    const View &c = *children_[end];
    if (drawsNothing(c)) continue;
    if (c.blendMode_ != BlendMode::Normal || !c.mask_.isNull() ||
        (c.shadow_.opacity > 0 && c.shadow_.colour.a > 0) || (c.borderWidth_ > 0 && c.borderColour_.a > 0) ||
        std::any_of(c.children_.begin(), c.children_.end(),
                    [](const ViewPtr &v) { return !drawsNothing(*v); }))
      break;
    CoveringLayer layer;
    const bool background = c.background_ && c.background_->a > 0;
    if (c.hasContent()) {
      layer.picture = c.plainPicture(p, &layer.target);
      if (layer.picture.isNull() || background || c.clips_) break;
      ++pictures;
    } else if (!background) {
      continue;  // nothing to draw
    } else if (c.cornerRadius_ <= 0) {
      layer.colour = toQColor(*c.background_);
      layer.target = toQRect(c.bounds_);
    } else {
      break;
    }
    layer.transform = c.placement() * p.worldTransform();
    layer.opacity = std::clamp(p.opacity() * c.alpha_, 0.0, 1.0);
    if (!layer.picture.isNull())
      layer.opaque = layer.transform.mapRect(c.opaqueContentRect()).contains(QRectF(canvas.rect()));
    layers.push_back(std::move(layer));
  }
  if (pictures == 0 || !composeCoveringLayers(canvas, layers)) return first;
  return end;
}

void View::drawLayers(QPainter &p) const {
  const QRectF b = toQRect(bounds_);
  const double radius = std::max(0.0, std::min(cornerRadius_, std::min(b.width(), b.height()) * 0.5));
  QPainterPath rounded;
  if (radius > 0) rounded.addRoundedRect(b, radius, radius);

  // Under a child that paints every visible pixel opaque (a picture filling
  // the frame) nothing shows: the background, the content and the children
  // before it are left out.
  std::optional<size_t> cover;
  if (p.opacity() >= 1 && p.compositionMode() == QPainter::CompositionMode_SourceOver)
    cover = coveringChild(p.deviceTransform());
  const bool covered = cover.has_value();
  const size_t firstChild = cover.value_or(0);

  if (background_ && background_->a > 0 && !covered) {
    if (radius > 0)
      p.fillPath(rounded, toQColor(*background_));
    else
      p.fillRect(b, toQColor(*background_));
  }
  if (clips_) {
    p.save();
    if (radius > 0)
      p.setClipPath(rounded, Qt::IntersectClip);
    else
      p.setClipRect(b, Qt::IntersectClip);
  }
  if (!covered) drawContent(p);
  for (size_t i = firstChild; i < children_.size();) {
    const size_t next = composeCoveringRun(p, i);
    if (next > i) {
      i = next;
      continue;
    }
    children_[i]->render(p);
    ++i;
  }
  if (clips_) p.restore();

  // The border lies inside the bounds, over content and children.
  if (borderWidth_ > 0 && borderColour_.a > 0) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPen pen(toQColor(borderColour_), borderWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double half = borderWidth_ * 0.5;
    const QRectF inner = b.adjusted(half, half, -half, -half);
    if (radius > 0)
      p.drawRoundedRect(inner, std::max(0.0, radius - half), std::max(0.0, radius - half));
    else
      p.drawRect(inner);
    p.restore();
  }
}

void View::renderSelf(QPainter &p) const {
  const bool hasShadow = shadow_.opacity > 0 && shadow_.colour.a > 0;
  const bool masked = !mask_.isNull();
  int layers = 0;
  bool visibleChildren = false;
  if (background_ && background_->a > 0) ++layers;
  if (hasContent()) ++layers;
  if (borderWidth_ > 0 && borderColour_.a > 0) ++layers;
  for (const ViewPtr &c : children_) {
    if (drawsNothing(*c)) continue;
    ++layers;
    visibleChildren = true;
  }
  if (layers == 0) return;

  const QPainter::CompositionMode mode = compositionMode(blendMode_);
  // Group opacity and blend modes apply to the view as a whole: when several
  // things are drawn they are first composed offscreen. A single layer is
  // drawn straight away with the view's opacity and mode.
  const bool group = hasShadow || masked || (alpha_ < 1 && layers > 1) ||
                     (blendMode_ != BlendMode::Normal && (layers > 1 || visibleChildren));
  if (!group) {
    p.save();
    p.setOpacity(p.opacity() * alpha_);
    p.setCompositionMode(mode);
    drawLayers(p);
    p.restore();
    return;
  }

  // The offscreen layer lives in device pixels, so it is composed back without
  // resampling, covering only where the view can paint.
  const QPaintDevice *device = p.device();
  if (!device) return;
  const QTransform toDevice = p.deviceTransform();
  QRect region = toDevice.mapRect(visualExtent()).toAlignedRect().adjusted(-1, -1, 1, 1);
  region &= QRect(0, 0, device->width(), device->height());
  if (!hasShadow && p.hasClipping()) region &= toDevice.mapRect(p.clipBoundingRect()).toAlignedRect();
  if (region.isEmpty()) return;

  QImage layer(region.size(), QImage::Format_ARGB32_Premultiplied);
  if (layer.isNull()) return;
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.setRenderHints(p.renderHints());
    lp.setTransform(toDevice * QTransform::fromTranslate(-region.x(), -region.y()));
    drawLayers(lp);
    if (masked) {
      lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      lp.drawImage(toQRect(bounds_), mask_);
    }
  }

  p.save();
  p.resetTransform();
  const double opacity = p.opacity() * alpha_;
  p.setCompositionMode(mode);
  if (hasShadow) {
    const double radius = std::max(0.0, shadow_.radius);
    const int margin = radius > 1 ? static_cast<int>(std::ceil(radius * 3)) + 1 : 0;
    QImage shade(layer.width() + 2 * margin, layer.height() + 2 * margin,
                 QImage::Format_ARGB32_Premultiplied);
    if (!shade.isNull()) {
      shade.fill(Qt::transparent);
      {
        QPainter sp(&shade);
        sp.drawImage(margin, margin, layer);
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(shade.rect(), toQColor(shadow_.colour));
      }
      shade = gaussianBlur(shade, radius);
      p.setOpacity(opacity * std::clamp(static_cast<double>(shadow_.opacity), 0.0, 1.0));
      p.drawImage(
          QPointF(region.x() - margin + shadow_.offset.width, region.y() - margin + shadow_.offset.height),
          shade);
    }
  }
  p.setOpacity(opacity);
  p.drawImage(region.topLeft(), layer);
  p.restore();
}

QImage View::renderToImage(bool opaque, QImage canvas) const {
  const int w = static_cast<int>(std::ceil(bounds_.width - 1e-9));
  const int h = static_cast<int>(std::ceil(bounds_.height - 1e-9));
  if (w <= 0 || h <= 0) return QImage();
  QImage image = std::move(canvas);
  // RGB32 and premultiplied ARGB32 share a layout: only the label changes.
  if (image.size() == QSize(w, h) && image.isDetached() &&
      (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied))
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  else
    image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  // Drawn as a plain layer over the whole bitmap, a child painting every
  // pixel opaque leaves nothing of the start colour to show.
  const bool plain = alpha_ >= 1 && blendMode_ == BlendMode::Normal && mask_.isNull() &&
                     !(shadow_.opacity > 0 && shadow_.colour.a > 0);
  const bool covered = plain && !drawsNothing(*this) && w == bounds_.width && h == bounds_.height &&
                       coveringChild(QTransform::fromTranslate(-bounds_.x, -bounds_.y)).has_value();
  if (!covered) image.fill(opaque ? QColor(0, 0, 0) : QColor(Qt::transparent));
  if (drawsNothing(*this)) return image;
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  p.translate(-bounds_.x, -bounds_.y);
  renderSelf(p);
  return image;
}

// ---------------------------------------------------------------- ImageView

void ImageView::setTintColor(std::optional<Colour> c) {
  tint_ = c;
}

ViewPtr ImageView::copySelf() const {
  return ViewPtr(new ImageView(*this));
}

QSize ImageView::pictureSize() const {
  return drawing_ ? drawing_->size() : image_.size();
}

QRectF ImageView::imageRect() const {
  const QRectF b = toQRect(bounds());
  const QSize size = pictureSize();
  const double iw = size.width(), ih = size.height();
  if (iw <= 0 || ih <= 0) return b;
  double w = b.width(), h = b.height();
  switch (mode_) {
    case ContentMode::ScaleToFill:
      return b;
    case ContentMode::ScaleAspectFit: {
      const double s = std::min(b.width() / iw, b.height() / ih);
      w = iw * s;
      h = ih * s;
      break;
    }
    case ContentMode::ScaleAspectFill: {
      const double s = std::max(b.width() / iw, b.height() / ih);
      w = iw * s;
      h = ih * s;
      break;
    }
    case ContentMode::Center:
      w = iw;
      h = ih;
      break;
  }
  return QRectF(b.center().x() - w * 0.5, b.center().y() - h * 0.5, w, h);
}

namespace {

// The rectangle of fully opaque pixels about a 32-bit picture's middle
// (alpha in the top byte): as far as the middle row and column stay opaque,
// then checked pixel by pixel; empty when there is none or it has holes.
QRect opaqueCoreOf(const QImage &image) {
  if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
    return QRect();
  const int w = image.width(), h = image.height(), cx = w / 2, cy = h / 2;
  auto opaque = [&](int x, int y) {
    return (reinterpret_cast<const quint32 *>(image.constScanLine(y))[x] >> 24) == 255;
  };
  if (!opaque(cx, cy)) return QRect();
  int x0 = cx, x1 = cx + 1, y0 = cy, y1 = cy + 1;
  while (x0 > 0 && opaque(x0 - 1, cy)) --x0;
  while (x1 < w && opaque(x1, cy)) ++x1;
  while (y0 > 0 && opaque(cx, y0 - 1)) --y0;
  while (y1 < h && opaque(cx, y1)) ++y1;
  for (int y = y0; y < y1; ++y) {
    const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
    for (int x = x0; x < x1; ++x)
      if ((row[x] >> 24) != 255) return QRect();
  }
  return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

}  // namespace

QRectF ImageView::opaqueContentRect() const {
  if (drawing_ || tint_ || image_.isNull()) return QRectF();
  // A picture without alpha, drawn as it is: every pixel it covers is
  // opaque, resampled or not.
  if (!image_.hasAlphaChannel()) return imageRect();
  QRect core;
  {
    std::lock_guard lock(opaqueCore_->mutex);
    if (opaqueCore_->picture != image_.cacheKey()) {
      opaqueCore_->picture = image_.cacheKey();
      opaqueCore_->rect = opaqueCoreOf(image_);
    }
    core = opaqueCore_->rect;
  }
  if (core.isEmpty()) return QRectF();
  // A resampled pixel mixes the two picture pixels nearest its centre (the
  // edge pixel repeats beyond the picture), so one pixel inside the core's
  // sides within the picture is opaque whatever the scale.
  const QSize size = image_.size();
  const double x0 = core.left() > 0 ? core.left() + 1 : 0;
  const double y0 = core.top() > 0 ? core.top() + 1 : 0;
  const double x1 = core.right() + 1 < size.width() ? core.right() : size.width();
  const double y1 = core.bottom() + 1 < size.height() ? core.bottom() : size.height();
  if (!(x1 > x0 && y1 > y0)) return QRectF();
  const QRectF r = imageRect();
  const double sx = r.width() / size.width(), sy = r.height() / size.height();
  return QRectF(r.x() + x0 * sx, r.y() + y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy);
}

QImage ImageView::plainPicture(const QPainter &p, QRectF *target) const {
  if (drawing_ || tint_ || image_.isNull()) return QImage();
  *target = imageRect();
  return pictureToDraw(p);
}

Rect ImageView::contentExtent() const {
  const QRectF r = imageRect();
  return Rect(r.x(), r.y(), r.width(), r.height());
}

namespace {

bool isFilterResult(const QImage &image) {
  return image.format() == kFilterFormat;
}

}  // namespace

bool ImageView::drawnPixelForPixel(const QPainter &p) const {
  const QRectF r = imageRect();
  const QSize size = pictureSize();
  if (r.width() != size.width() || r.height() != size.height()) return false;
  const QTransform t = p.combinedTransform();
  if (t.type() > QTransform::TxTranslate) return false;
  const QPointF at = t.map(r.topLeft());
  return at.x() == std::floor(at.x()) && at.y() == std::floor(at.y());
}

bool ImageView::drawPlaced(QPainter &p, const QRectF &target, const QImage &picture) const {
  QPaintDevice *device = p.device();
  if (!device || device->devType() != QInternal::Image || p.opacity() < 1 ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver)
    return false;
  const QTransform toDevice = p.combinedTransform();
  if (toDevice.type() > QTransform::TxScale) return false;
  const QRectF place = toDevice.mapRect(target);
  const QRect whole = place.toAlignedRect();
  // The pixels the picture covers whole. Blending the copy's pixel there
  // gives what drawing it directly gives; a partly covered edge pixel would
  // be rounded otherwise, so the edge is drawn directly. Inside the device
  // only (a zoomed backdrop, larger, changes every frame anyway), and
  // resampled only (one to one is a plain copy already).
  const QRect inner(
      QPoint(static_cast<int>(std::ceil(place.left())), static_cast<int>(std::ceil(place.top()))),
      QPoint(static_cast<int>(std::floor(place.right())) - 1,
             static_cast<int>(std::floor(place.bottom())) - 1));
  if (inner.isEmpty() || !QRect(0, 0, device->width(), device->height()).contains(whole) ||
      place.size() == QSizeF(picture.size()))
    return false;
  QImage copy;
  {
    std::lock_guard lock(placed_->mutex);
    const int hints = static_cast<int>(p.renderHints());
    if (placed_->picture != picture.cacheKey() || placed_->place != place || placed_->hints != hints) {
      // A new place or picture: drawn directly until it is asked for again.
      placed_->picture = picture.cacheKey();
      placed_->place = place;
      placed_->hints = hints;
      placed_->image = QImage();
      return false;
    }
    if (placed_->image.isNull()) {
      QImage made(whole.size(), QImage::Format_ARGB32_Premultiplied);
      if (made.isNull()) return false;
      made.fill(Qt::transparent);
      {
        QPainter cp(&made);
        cp.setRenderHints(p.renderHints());
        cp.setTransform(toDevice * QTransform::fromTranslate(-whole.x(), -whole.y()));
        cp.drawImage(target, picture, QRectF(picture.rect()));
      }
      placed_->image = std::move(made);
    }
    copy = placed_->image;
  }
  p.save();
  const QTransform world = p.worldTransform();
  p.resetTransform();
  p.drawImage(inner.topLeft(), copy, inner.translated(-whole.topLeft()));
  if (inner != whole) {
    // The edge, drawn as ever: each of its pixels takes the same spans, so
    // the same samples, as when the whole picture is drawn.
    p.setClipRegion(QRegion(whole).subtracted(QRegion(inner)), Qt::IntersectClip);
    p.setWorldTransform(world);
    p.drawImage(target, picture, QRectF(picture.rect()));
  }
  p.restore();
  return true;
}

QImage ImageView::pictureToDraw(const QPainter &p) const {
  const QImage &shown = image();
  if (shown.isNull()) return shown;
  const qint64 key = shown.cacheKey();
  QImage converted;
  if (tint_) {
    const QString tintKey =
        QStringLiteral("tint %1 %2 %3 %4").arg(tint_->r).arg(tint_->g).arg(tint_->b).arg(tint_->a);
    std::lock_guard lock(converted_->mutex);
    if (converted_->image.isNull() || converted_->number != key || converted_->key != tintKey) {
      QImage tinted = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QPainter tp(&tinted);
      tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
      tp.fillRect(tinted.rect(), toQColor(*tint_));
      tp.end();
      converted_->key = tintKey;
      converted_->number = key;
      converted_->image = std::move(tinted);
    }
    converted = converted_->image;
  } else if (shown.format() != QImage::Format_ARGB32_Premultiplied &&
             shown.format() != QImage::Format_RGB32 && !(drawnPixelForPixel(p) && isFilterResult(shown))) {
    // Converted once, not on every draw. A filter's result is a new picture
    // every frame; shown pixel for pixel, the painter reads its layout as
    // fast as it would the converted copy, so that step is left out.
    std::lock_guard lock(converted_->mutex);
    if (converted_->image.isNull() || converted_->number != key || !converted_->key.isEmpty()) {
      converted_->key.clear();
      converted_->number = key;
      converted_->image = shown.convertToFormat(shown.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                        : QImage::Format_RGB32);
    }
    converted = converted_->image;
  }
  return converted.isNull() ? shown : converted;
}

void ImageView::drawContent(QPainter &p) const {
  const bool reachOnly = drawing_ && drawnPixelForPixel(p);
  // Nothing painted where it lands one to one: nothing to draw (or paint).
  if (reachOnly && drawing_->reach().isEmpty()) return;
  QImage picture;
  if (reachOnly && !tint_) {
    // Drawn through its reach alone (below), a drawing need not even be
    // cleared outside it (Drawing::pictureInReach), unless the picture is
    // tinted or converted first, which takes all of it.
    const QImage &inReach = drawing_->pictureInReach();
    if (inReach.format() == QImage::Format_ARGB32_Premultiplied || inReach.format() == QImage::Format_RGB32 ||
        isFilterResult(inReach))
      picture = inReach;
  }
  if (picture.isNull()) picture = pictureToDraw(p);
  if (picture.isNull()) return;
  QRectF target = imageRect();
  QRectF source(picture.rect());
  if (reachOnly) {
    // Only the part the drawing may have painted: the rest is transparent,
    // which leaves what lies below as it is in every blend mode views use.
    const QRect reach = drawing_->reach();
    source = QRectF(reach);
    target = QRectF(target.topLeft() + QPointF(reach.topLeft()), QSizeF(reach.size()));
  } else if (!drawing_ && drawPlaced(p, target, picture)) {
    return;
  }
  if (!drawImageInBands(p, target, picture, source)) p.drawImage(target, picture, source);
}

// ---------------------------------------------------------------- Label

namespace {

struct TextBlock {
  QTextLayout layout;
  int lines = 0;
  double width = 0;
  double height = 0;
};

// Lays the text out in lines of the given width (no wrapping when width <= 0),
// keeping at most maxLines lines (0: all).
void layoutText(TextBlock &block, const QString &text, const QFont &font, const QPaintDevice *device,
                double width, int maxLines, int alignment) {
  const bool single = maxLines == 1;
  QString t = Label::textForLayout(text, !single && width > 0);
  if (single) {
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
  } else {
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
  }
  if (single && width > 0) {
    const QFontMetricsF fm(font, device);
    if (fm.horizontalAdvance(t) > width) t = fm.elidedText(t, Qt::ElideRight, width);
  }
  block.layout.setText(t);
  block.layout.setFont(font);
  QTextOption opt;
  opt.setWrapMode(single || width <= 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
  opt.setAlignment(alignment == TextAlignmentCenter  ? Qt::AlignHCenter
                   : alignment == TextAlignmentRight ? Qt::AlignRight
                                                     : Qt::AlignLeft);
  block.layout.setTextOption(opt);
  block.layout.beginLayout();
  double y = 0;
  int n = 0;
  for (;;) {
    QTextLine line = block.layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width > 0 ? width : 1e7);
    line.setPosition(QPointF(0, y));
    if (maxLines <= 0 || n < maxLines) {
      block.width = std::max(block.width, line.naturalTextWidth());
      block.height = y + line.height();
      ++n;
    }
    y += line.height();
  }
  block.layout.endLayout();
  block.lines = n;
}

}  // namespace

ViewPtr Label::copySelf() const {
  return ViewPtr(new Label(*this));
}

bool Label::hasContent() const {
  return text_ && !text_->isEmpty() && fontPixelSize(font_) > 0;
}

Rect Label::contentExtent() const {
  const Rect b = bounds();
  if (!hasContent()) return b;
  const double px = fontPixelSize(font_);
  const Size s = textBlockSize();
  // Glyphs may overhang their advance (italics) and a tall block spills out
  // of short bounds, centred.
  const double overY = std::max(0.0, (s.height - b.height) * 0.5) + px * 0.25;
  const double overX = px * 0.5 + std::max(0.0, s.width - b.width);
  return Rect(b.x - overX, b.y - overY, b.width + 2 * overX, b.height + 2 * overY);
}

Size Label::textBlockSize() const {
  const Rect b = bounds();
  // One line is as wide as the bounds and as tall as the font's line.
  const QString key = lines_ == 1 ? QStringLiteral("1|%1").arg(font_.toString())
                                  : QStringLiteral("%1|%2|%3|%4")
                                        .arg(lines_)
                                        .arg(QString::number(b.width, 'g', 17), font_.toString(), *text_);
  {
    std::lock_guard lock(measured_->mutex);
    if (measured_->key == key) return lines_ == 1 ? Size{b.width, measured_->size.height} : measured_->size;
  }
  const Size s =
      lines_ == 1 ? Size{b.width, QFontMetricsF(font_).height()} : measureText(*text_, font_, b.width);
  std::lock_guard lock(measured_->mutex);
  measured_->key = key;
  measured_->size = s;
  return s;
}

void Label::drawText(QPainter &p) const {
  const Rect b = bounds();
  const QFont font = fontForDevice(font_, p.device());
  TextBlock block;
  layoutText(block, *text_, font, p.device(), b.width, lines_, alignment_);
  if (block.lines == 0) return;
  // Centred vertically, like a phone label.
  const double top = b.y + (b.height - block.height) * 0.5;
  p.save();
  p.setPen(toQColor(colour_));
  for (int i = 0; i < block.lines; ++i) block.layout.lineAt(i).draw(&p, QPointF(b.x, top));
  p.restore();
}

void Label::drawContent(QPainter &p) const {
  if (!hasContent() || colour_.a <= 0) return;
  const Rect b = bounds();
  if (b.width <= 0) return;
  QPaintDevice *device = p.device();
  const QTransform toDevice = p.deviceTransform();
  if (!device || device->devType() != QInternal::Image || toDevice.type() > QTransform::TxTranslate) {
    drawText(p);
    return;
  }
  // Render the text once into a picture aligned to the device's pixel grid
  // (keeping the sub-pixel offset, so it is the same picture a direct draw
  // gives) and blit it while nothing that shapes it changes.
  const Rect ext = contentExtent();
  const QPointF origin = toDevice.map(QPointF(ext.x, ext.y));
  const QPoint whole(static_cast<int>(std::floor(origin.x())), static_cast<int>(std::floor(origin.y())));
  const QPointF phase(std::round((origin.x() - whole.x()) * 64) / 64,
                      std::round((origin.y() - whole.y()) * 64) / 64);
  const int w = static_cast<int>(std::ceil(ext.width + phase.x())) + 1;
  const int h = static_cast<int>(std::ceil(ext.height + phase.y())) + 1;
  if (w <= 0 || h <= 0 || static_cast<qint64>(w) * h > 64LL * 1024 * 1024) {
    drawText(p);
    return;
  }
  const auto *target = static_cast<const QImage *>(device);
  const QString key = QStringLiteral("%1|%2|%3 %4 %5 %6|%7|%8|%9 %10 %11 %12|%13 %14|%15 %16")
                          .arg(*text_, font_.toString())
                          .arg(colour_.r)
                          .arg(colour_.g)
                          .arg(colour_.b)
                          .arg(colour_.a)
                          .arg(alignment_)
                          .arg(lines_)
                          .arg(b.x)
                          .arg(b.y)
                          .arg(b.width)
                          .arg(b.height)
                          .arg(phase.x())
                          .arg(phase.y())
                          .arg(target->dotsPerMeterX())
                          .arg(target->dotsPerMeterY());
  QImage text;
  {
    std::lock_guard lock(rendered_->mutex);
    if (rendered_->key == key && !rendered_->image.isNull()) text = rendered_->image;
  }
  if (text.isNull()) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(target->dotsPerMeterX());
    image.setDotsPerMeterY(target->dotsPerMeterY());
    image.fill(Qt::transparent);
    {
      QPainter cp(&image);
      cp.setRenderHints(p.renderHints());
      cp.translate(phase.x() - ext.x, phase.y() - ext.y);
      drawText(cp);
    }
    text = image;
    std::lock_guard lock(rendered_->mutex);
    rendered_->key = key;
    rendered_->image = std::move(image);
  }
  p.save();
  p.resetTransform();
  p.drawImage(whole, text);
  p.restore();
}

QString Label::textForLayout(const QString &text, bool wrapping) {
  QString t = text.size() > kMaxLaidOutCharacters ? text.left(kMaxLaidOutCharacters) : text;
  // Keep a surrogate pair whole.
  if (!t.isEmpty() && t.back().isHighSurrogate()) t.chop(1);
  if (!wrapping) return t;
  QString out;
  int run = 0;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    out += c;
    if (c.isSpace() || c == QChar(0x200B) || c == QChar::LineSeparator) {
      run = 0;
      continue;
    }
    if (c.isHighSurrogate()) continue;
    if (++run >= kMaxUnbrokenRun && i + 1 < t.size() && !t[i + 1].isSpace() && !t[i + 1].isMark()) {
      out += QChar(0x200B);
      run = 0;
    }
  }
  return out;
}

Size Label::measureText(const QString &text, const QFont &font, double maxWidth) {
  if (text.isEmpty() || !(fontPixelSize(font) > 0)) return {0, 0};
  TextBlock block;
  layoutText(block, text, font, nullptr, maxWidth > 0 ? maxWidth : 0, 0, TextAlignmentLeft);
  return {block.width, block.height};
}

}  // namespace scene
