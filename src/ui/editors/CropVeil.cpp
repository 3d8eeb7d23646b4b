/*
 * Paints a translucent grey over its whole frame and clears a centred rectangle of the size set by
 * setSize. It lets mouse events through and paints no system background of its own.
 */
#include "ui/editors/CropVeil.h"

#include <QPainter>

CropVeil::CropVeil(const QRect &frame, QWidget *parent) : QWidget(parent) {
  setGeometry(frame);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void CropVeil::setSize(QSizeF size) {
  size_ = size;
  const float w = static_cast<float>(width()), h = static_cast<float>(height());
  const float sw = static_cast<float>(size.width()), sh = static_cast<float>(size.height());
  // A 400 × 300 veil with size 200 × 100 clears (100, 100, 200, 100).
  coverRect_ = QRectF(w / 2 - sw / 2, h / 2 - sh / 2, sw, sh);
  update();
}

void CropVeil::paintEvent(QPaintEvent *) {
  if (size_.width() == 0 || size_.height() == 0) return;
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.6f));
  // Clear composition makes the covered pixels fully transparent.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.fillRect(coverRect_, Qt::transparent);
}
