// Quorrel's application icon, "quorrel.png" (256 x 256), shown by the window
// and by the desktop's menus: a sunset-coloured rounded square with a white
// ring whose outline swings with a sound wave, and a play triangle inside.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "resgen.h"

namespace {

constexpr int kSize = 256;

QPainterPath waveRing(QPointF centre, double radius, double depth, int waves) {
  QPainterPath path;
  constexpr int kSteps = 360;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = 2 * M_PI * i / kSteps;
    // Louder at the top, like a ring reacting to a song.
    const double r = radius + depth * std::sin(waves * a) * (0.55 + 0.45 * std::cos(a - M_PI / 2));
    const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

bool generate(const QString &folder) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kSize);
    sky.setColorAt(0, QColor(0x6f, 0x5a, 0x9a));
    sky.setColorAt(0.55, QColor(0xe8, 0x8f, 0x8a));
    sky.setColorAt(1, QColor(0xf7, 0xc2, 0x8c));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(8, 8, kSize - 16, kSize - 16), 52, 52);

    const QPointF centre(kSize / 2.0, kSize / 2.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 110), 5));
    p.drawPath(waveRing(centre, 86, 9, 13));
    p.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(waveRing(centre, 76, 7, 9));

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double s = 38;
    p.drawPolygon(
        QPolygonF({QPointF(centre.x() - s * 0.55, centre.y() - s), QPointF(centre.x() + s * 0.95, centre.y()),
                   QPointF(centre.x() - s * 0.55, centre.y() + s)}));
  }
  return resgen::savePng(image, folder + "quorrel.png");
}

resgen::Register reg("quorrel.png", generate);

}  // namespace
