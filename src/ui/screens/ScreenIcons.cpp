/*
 * Builds line icons from drawing code instead of image files. Each factory wraps a lambda in a
 * DrawnIcon engine, which Qt asks to paint or to make a pixmap at whatever size it needs. The
 * engine sets the pen colour from the icon mode and the pen width from the size. It then insets
 * the rectangle and hands it to the lambda, which draws with fractions of that rectangle.
 */
#include "ui/screens/ScreenIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace screens {

namespace {

// Paints the icon afresh for every size asked for, so it stays sharp.
class DrawnIcon : public QIconEngine {
 public:
  using Draw = std::function<void(QPainter &, const QRectF &)>;
  explicit DrawnIcon(Draw draw) : draw_(std::move(draw)) {}

  // The pen width follows the icon width with a floor of 1.5: a 28 px icon gets 2.0, and anything
  // under 21 px gets 1.5. Normal mode draws white, Disabled draws white at 35% opacity, and Active
  // or Selected draws yellow.
  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
    // Save and restore keep the caller's pen, brush and hints unchanged after the icon is drawn.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor ink(Qt::white);
    if (mode == QIcon::Disabled) ink.setAlphaF(0.35);
    if (mode == QIcon::Active || mode == QIcon::Selected) ink = QColor(255, 226, 120);
    QPen pen(ink, std::max(1.5, rect.width() / 14.0));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Insets are 18% on each side, 14% at the top and 12% at the bottom. For a 32 px icon the
    // drawing area starts 5.76 px in from the left.
    draw_(*painter, QRectF(rect).adjusted(rect.width() * 0.18, rect.height() * 0.14, -rect.width() * 0.18,
                                          -rect.height() * 0.12));
    painter->restore();
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    // A transparent fill leaves only the strokes visible.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }
  // The copy shares the same drawing function, so every copy of the QIcon paints the same shape.
  QIconEngine *clone() const override { return new DrawnIcon(draw_); }

 private:
  Draw draw_;
};

}  // namespace

QIcon trashcanIcon() {
  return QIcon(new DrawnIcon([](QPainter &p, const QRectF &r) {
    const double w = r.width(), h = r.height();
    // Lid with its handle, then the can with three grooves.
    p.drawLine(QPointF(r.left(), r.top() + h * 0.18), QPointF(r.right(), r.top() + h * 0.18));
    // The handle spans 0.36 to 0.64 of the width, which centres it about the middle.
    p.drawRect(QRectF(r.left() + w * 0.36, r.top(), w * 0.28, h * 0.18));
    QPainterPath can;
    // The can is wider at the top (inset 0.1) than at the bottom (inset 0.18). The path is not
    // closed, so its top edge stays open under the lid.
    can.moveTo(r.left() + w * 0.1, r.top() + h * 0.28);
    can.lineTo(r.left() + w * 0.18, r.bottom());
    can.lineTo(r.right() - w * 0.18, r.bottom());
    can.lineTo(r.right() - w * 0.1, r.top() + h * 0.28);
    p.drawPath(can);
    // Three grooves at 36%, 50% and 64% of the width run from 40% down the can to 12% above its
    // bottom.
    for (double x : {0.36, 0.5, 0.64})
      p.drawLine(QPointF(r.left() + w * x, r.top() + h * 0.4),
                 QPointF(r.left() + w * x, r.bottom() - h * 0.12));
  }));
}

QIcon saveIcon() {
  return QIcon(new DrawnIcon([](QPainter &p, const QRectF &r) {
    const double w = r.width(), h = r.height();
    // A tray with an arrow going down into it.
    QPainterPath tray;
    // An open-topped U whose sides start 60% of the way down.
    tray.moveTo(r.left(), r.top() + h * 0.6);
    tray.lineTo(r.left(), r.bottom());
    tray.lineTo(r.right(), r.bottom());
    tray.lineTo(r.right(), r.top() + h * 0.6);
    p.drawPath(tray);
    // The shaft runs from the top to 75% of the height. The two head strokes start a quarter of
    // the width either side of centre at half height and meet at that tip.
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.top() + h * 0.75));
    p.drawLine(QPointF(r.center().x() - w * 0.25, r.top() + h * 0.5),
               QPointF(r.center().x(), r.top() + h * 0.75));
    p.drawLine(QPointF(r.center().x() + w * 0.25, r.top() + h * 0.5),
               QPointF(r.center().x(), r.top() + h * 0.75));
  }));
}

}  // namespace screens
