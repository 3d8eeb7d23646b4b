#include "ui/player/PreviewWidget.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

PreviewWidget::PreviewWidget(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName("Preview");
  setMinimumSize(160, 90);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  throttle_.setSingleShot(true);
  throttle_.setInterval(kResizeIntervalMs);
  connect(&throttle_, &QTimer::timeout, this, [this] {
    if (pending_) announceSize();
  });
}

QRectF PreviewWidget::fit16by9(const QRectF &area) {
  return fitShape(area, QSize(16, 9));
}

QRectF PreviewWidget::fitShape(const QRectF &area, QSize shape) {
  if (area.width() <= 0 || area.height() <= 0 || shape.isEmpty()) return QRectF(area.topLeft(), QSizeF(0, 0));
  const double ratio = double(shape.height()) / double(shape.width());
  double w = area.width(), h = w * ratio;
  if (h > area.height()) {
    h = area.height();
    w = h / ratio;
  }
  return QRectF(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
}

void PreviewWidget::setShape(QSize shape) {
  if (shape.isEmpty() || shape == shape_) return;
  shape_ = shape;
  update();
  sizeMayHaveChanged();
}

QRectF PreviewWidget::pictureRect() const {
  // Whole device pixels, so the frame maps onto the screen one to one.
  const double dpr = devicePixelRatioF();
  const QRectF r = fitShape(QRectF(rect()), shape_);
  const QSize px = pixelSize();
  const double x = std::round(r.x() * dpr) / dpr, y = std::round(r.y() * dpr) / dpr;
  return QRectF(x, y, px.width() / dpr, px.height() / dpr);
}

QSize PreviewWidget::pixelSize() const {
  const double dpr = devicePixelRatioF();
  const QRectF r = fitShape(QRectF(rect()), shape_);
  return QSize(std::max(1, int(std::lround(r.width() * dpr))),
               std::max(1, int(std::lround(r.height() * dpr))));
}

void PreviewWidget::setFrame(const QImage &frame) {
  frame_ = frame;
  update();
}

void PreviewWidget::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRectF target = pictureRect();
  // The bands beside or above and below the picture.
  p.fillRect(rect(), Qt::black);
  if (frame_.isNull()) return;
  const bool exact = frame_.size() == pixelSize();
  // A frame of the right size lands pixel for pixel; an older one of another
  // size is scaled until the new size arrives.
  if (!exact) p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, frame_, QRectF(frame_.rect()));
  // Focus reached with the keyboard shows as a thin accent frame around the
  // picture.
  if (hasFocus() && keyboardFocus_) {
    p.setPen(QPen(QColor(0xf5, 0xc4, 0x00), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(target.adjusted(1, 1, -1, -1));
  }
  ++painted_;
  if (exact && !exactPainted_) {
    exactPainted_ = true;
    emit firstFramePainted();
  }
}

void PreviewWidget::focusInEvent(QFocusEvent *event) {
  // The base schedules the repaint that shows or hides the focus frame.
  QWidget::focusInEvent(event);
  keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
}

void PreviewWidget::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  sizeMayHaveChanged();
}

void PreviewWidget::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Moving to a screen of another density changes the pixel size.
  if (event->type() == QEvent::ScreenChangeInternal) sizeMayHaveChanged();
}

void PreviewWidget::sizeMayHaveChanged() {
  if (pixelSize() == announced_) {
    pending_ = false;
    return;
  }
  pending_ = true;
  // The first change of a burst goes out at once, later ones at most every
  // kResizeIntervalMs.
  if (!throttle_.isActive()) announceSize();
}

void PreviewWidget::announceSize() {
  pending_ = false;
  announced_ = pixelSize();
  throttle_.start();
  emit pixelSizeChanged(announced_);
}
