/*
 * Keeps the framing as a zoom and a centre point in picture pixels rather than in view
 * coordinates, so a resize only moves the window from windowFor and everything else follows it.
 * scale combines the cover factor with the zoom, and pictureRect and cropRect map between view and
 * picture through it. Every change through setZoom or panBy ends in keepCovered, which clamps the
 * centre so the picture still fills the window. Wheel, drag and keys all go through zoomBy and
 * panBy.
 */
#include "ui/editors/CropView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

CropView::CropView(const QImage &picture, float aspectRatio, QWidget *parent)
    : QWidget(parent), picture_(picture), aspect_(aspectRatio > 0 ? aspectRatio : 1.0f) {
  centre_ = QPointF(picture_.width() / 2.0, picture_.height() / 2.0);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::OpenHandCursor);
  setMinimumSize(240, 180);
  setAccessibleName(QStringLiteral("Picture to frame"));
  setAccessibleDescription(
      QStringLiteral("Drag or use the arrow keys to move the picture; scroll, + or - to zoom"));
}

QRectF CropView::windowFor(QSizeF view, float aspect) {
  const double margin = 16;
  const double w = std::max(1.0, view.width() - 2 * margin), h = std::max(1.0, view.height() - 2 * margin);
  // Aspect is height over width. A 600 × 400 view less margins leaves 568 × 368; at aspect 0.75,
  // full width would need 426 high, too tall, so the height becomes 368 and the width 490.7.
  double ww = w, wh = w * aspect;
  if (wh > h) {
    wh = h;
    ww = h / aspect;
  }
  return {(view.width() - ww) / 2, (view.height() - wh) / 2, ww, wh};
}

double CropView::scale() const {
  if (picture_.isNull()) return 1;
  const QRectF C = window();
  // The larger ratio makes the picture cover the window at zoom 1: a 1000 × 500 picture in a 400 ×
  // 400 window scales by 0.8, to 800 × 400.
  return std::max(C.width() / picture_.width(), C.height() / picture_.height()) * zoom_;
}

QRectF CropView::pictureRect() const {
  const double s = scale();
  // Places the picture so that centre_ lands on the window's centre.
  const QPointF topLeft = window().center() - centre_ * s;
  return {topLeft, QSizeF(picture_.width() * s, picture_.height() * s)};
}

QRect CropView::cropRect() const {
  if (picture_.isNull()) return {};
  const double s = scale();
  const QRectF C = window(), R = pictureRect();
  // The window mapped back into picture pixels, then rounded and cut to the picture so rounding
  // never reaches past its edge.
  const QRectF part((C.left() - R.left()) / s, (C.top() - R.top()) / s, C.width() / s, C.height() / s);
  return part.toRect() & picture_.rect();
}

void CropView::keepCovered() {
  if (picture_.isNull()) return;
  const double s = scale();
  const QRectF C = window();
  // Half the window in picture pixels, capped at half the picture so the clamp's lower bound never
  // exceeds its upper one. The centre may then move only as far as keeps the picture's edges
  // outside the window.
  const double hw = std::min(C.width() / (2 * s), picture_.width() / 2.0);
  const double hh = std::min(C.height() / (2 * s), picture_.height() / 2.0);
  centre_.setX(std::clamp(centre_.x(), hw, picture_.width() - hw));
  centre_.setY(std::clamp(centre_.y(), hh, picture_.height() - hh));
}

void CropView::setZoom(double zoom) {
  const double z = std::clamp(zoom, 1.0, kMaxZoom);
  // zoomChanged goes out only on a real change, but the clamp and repaint run every time.
  const bool changed = z != zoom_;
  zoom_ = z;
  keepCovered();
  update();
  if (changed) emit zoomChanged(zoom_);
}

void CropView::panBy(double dx, double dy) {
  const double s = scale();
  // Dragging right moves the picture right, so the centre point moves left by the same distance in
  // picture pixels.
  centre_ -= QPointF(dx / s, dy / s);
  keepCovered();
  update();
}

void CropView::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), QColor(24, 24, 24));
  if (picture_.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(pictureRect(), picture_);
  // The veil darkens what lies outside the window; the window itself is
  // left out of the path, so the picture shows through unchanged.
  const QRectF C = window();
  QPainterPath veil;
  veil.addRect(rect());
  // With odd-even filling, the window lies inside two rectangles and is left unfilled.
  veil.addRect(C);
  veil.setFillRule(Qt::OddEvenFill);
  p.fillPath(veil, QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.7f));
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::NoBrush);
  // Half a pixel outward, so the 1-px line lies just outside the window.
  p.drawRect(C.adjusted(-0.5, -0.5, 0.5, 0.5));
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DotLine));
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

void CropView::wheelEvent(QWheelEvent *event) {
  // One wheel notch (120) zooms in by 1.1; a notch the other way divides by 1.1.
  zoomBy(std::pow(1.1, event->angleDelta().y() / 120.0));
  event->accept();
}

void CropView::mousePressEvent(QMouseEvent *event) {
  // Only the left button drags; other buttons go to the base class.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  lastDrag_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void CropView::mouseMoveEvent(QMouseEvent *event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  // Each move pans by its distance from the previous position, not from the press.
  const QPointF d = event->position() - lastDrag_;
  lastDrag_ = event->position();
  panBy(d.x(), d.y());
}

void CropView::mouseReleaseEvent(QMouseEvent *event) {
  setCursor(Qt::OpenHandCursor);
  QWidget::mouseReleaseEvent(event);
}

void CropView::keyPressEvent(QKeyEvent *event) {
  // Shift moves 50 view pixels per key instead of 10.
  const double step = event->modifiers() & Qt::ShiftModifier ? 50 : 10;
  switch (event->key()) {
    case Qt::Key_Plus:
    // = also zooms in, so zooming in works without Shift on layouts where + shares the = key.
    case Qt::Key_Equal:
      zoomBy(1.1);
      return;
    case Qt::Key_Minus:
      zoomBy(1 / 1.1);
      return;
    case Qt::Key_Left:
      panBy(-step, 0);
      return;
    case Qt::Key_Right:
      panBy(step, 0);
      return;
    case Qt::Key_Up:
      panBy(0, -step);
      return;
    case Qt::Key_Down:
      panBy(0, step);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}
