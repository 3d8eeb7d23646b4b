// The chooser icon of Slideshow Lite, "ti_slideshowlite.png": two overlapping
// photo frames cross-fading, a two-bar level meter and the title line, as the
// theme shows them. (The slideshow's default pictures are the other themes'
// pictures and come from their own generators.)
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "resgen.h"

namespace {

void landscape(QPainter &p, const QRectF &r, const QColor &top, const QColor &bottom, const QColor &hill,
               double phase) {
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, top);
  sky.setColorAt(1, bottom);
  p.fillRect(r, sky);
  QPainterPath path;
  path.moveTo(r.left(), r.bottom());
  for (int i = 0; i <= 32; ++i) {
    const double u = i / 32.0;
    path.lineTo(r.left() + u * r.width(), r.top() + r.height() * (0.68 - 0.12 * std::sin(u * 6.0 + phase) -
                                                                  0.05 * std::sin(u * 13 + phase)));
  }
  path.lineTo(r.right(), r.bottom());
  path.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(hill);
  p.drawPath(path);
}

QImage icon() {
  QImage img(256, 144, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The outgoing picture, slightly zoomed, under the incoming one fading in.
  landscape(p, QRectF(-12, -7, 280, 158), QColor(40, 60, 120), QColor(230, 150, 110), QColor(40, 30, 60),
            0.4);
  p.setOpacity(0.55);
  landscape(p, QRectF(0, 0, 256, 144), QColor(20, 110, 140), QColor(190, 230, 210), QColor(20, 70, 60), 2.1);
  p.setOpacity(1);
  QRadialGradient sun(QPointF(70, 50), 22);
  sun.setColorAt(0, QColor(255, 240, 200, 220));
  sun.setColorAt(1, QColor(255, 240, 200, 0));
  p.setBrush(sun);
  p.drawEllipse(QPointF(70, 50), 22, 22);
  // Meter bars, bottom right as in the theme's default layout.
  p.setBrush(QColor(255, 255, 255, 153));
  p.drawRoundedRect(QRectF(226, 104, 8, 26), 1.5, 1.5);
  p.drawRoundedRect(QRectF(238, 112, 8, 18), 1.5, 1.5);
  QFont f("DejaVu Sans");
  f.setPixelSize(12);
  p.setFont(f);
  p.setPen(QColor(255, 255, 255, 170));
  p.drawText(QRectF(0, 113, 256, 18), Qt::AlignCenter, "Slideshow theme");
  return img;
}

bool generate(const QString &folder) {
  return resgen::savePng(icon(), folder + "ti_slideshowlite.png");
}

resgen::Register reg("ti_slideshowlite.png", generate);

}  // namespace
