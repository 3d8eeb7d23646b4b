// The desktop window's icons: the navigator's "nav_theme", "nav_music",
// "nav_settings", "nav_project" and "nav_export", the player's "play" and
// "pause", and "instashare" for the Instagram hand-over. White line art on a
// transparent ground, drawn at 96 x 96 so they stay sharp when shown at 24
// logical pixels on a screen with up to four device pixels per pixel.
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "resgen.h"

namespace {

constexpr int kSize = 96;
constexpr double kStroke = 6.5;

bool drawIcon(const QString &path, const std::function<void(QPainter &)> &draw) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
  }
  return resgen::savePng(image, path);
}

// Four rounded tiles, one of them filled: a choice among looks.
void theme(QPainter &p) {
  const double s = 30, gap = 10, x0 = 48 - s - gap / 2, y0 = 48 - s - gap / 2;
  for (int i = 0; i < 4; ++i) {
    const QRectF r(x0 + (i % 2) * (s + gap), y0 + (i / 2) * (s + gap), s, s);
    p.setBrush(i == 0 ? QBrush(Qt::white) : Qt::NoBrush);
    p.drawRoundedRect(r, 7, 7);
  }
}

// Two beamed eighth notes.
void music(QPainter &p) {
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(30, 70), 11, 8.5);
  p.drawEllipse(QPointF(70, 62), 11, 8.5);
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(40, 68), QPointF(40, 22));
  p.drawLine(QPointF(80, 60), QPointF(80, 14));
  QPainterPath beam;
  beam.moveTo(40, 22);
  beam.lineTo(80, 14);
  beam.lineTo(80, 26);
  beam.lineTo(40, 34);
  beam.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(beam);
}

// Three sliders with their knobs at different places.
void settings(QPainter &p) {
  const double ys[] = {24, 48, 72}, knobs[] = {62, 34, 56};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(14, ys[i]), QPointF(82, ys[i]));
    // Punch the line out around the knob, then draw the knob's ring.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(knobs[i], ys[i]), 12, 12);
    p.restore();
    p.drawEllipse(QPointF(knobs[i], ys[i]), 7.5, 7.5);
  }
}

// A folder.
void project(QPainter &p) {
  QPainterPath folder;
  folder.moveTo(12, 26);
  folder.lineTo(12, 76);
  folder.lineTo(84, 76);
  folder.lineTo(84, 34);
  folder.lineTo(46, 34);
  folder.lineTo(38, 24);
  folder.lineTo(16, 24);
  folder.closeSubpath();
  p.drawPath(folder);
  p.drawLine(QPointF(12, 44), QPointF(84, 44));
}

// A film strip with an arrow leaving it upwards.
void exportIcon(QPainter &p) {
  const QRectF film(14, 44, 68, 40);
  p.drawRoundedRect(film, 6, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  for (int i = 0; i < 5; ++i) {
    p.drawRect(QRectF(22 + i * 12, 49, 5, 5));
    p.drawRect(QRectF(22 + i * 12, 74, 5, 5));
  }
  p.setPen(QPen(Qt::white, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(48, 64), QPointF(48, 12));
  p.drawPolyline(QPolygonF({QPointF(34, 26), QPointF(48, 12), QPointF(62, 26)}));
}

void play(QPainter &p) {
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(30, 18), QPointF(78, 48), QPointF(30, 78)}));
}

void pause(QPainter &p) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(24, 18, 16, 60), 3, 3);
  p.drawRoundedRect(QRectF(56, 18, 16, 60), 3, 3);
}

// A camera in a rounded square.
void instashare(QPainter &p) {
  p.drawRoundedRect(QRectF(14, 14, 68, 68), 20, 20);
  p.drawEllipse(QPointF(48, 48), 16, 16);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(68, 28), 3, 3);
}

struct Icon {
  const char *name;
  void (*draw)(QPainter &);
};

const Icon kIcons[] = {
    {"nav_theme", theme},       {"nav_music", music}, {"nav_settings", settings}, {"nav_project", project},
    {"nav_export", exportIcon}, {"play", play},       {"pause", pause},           {"instashare", instashare},
};

bool generate(const QString &folder) {
  bool ok = true;
  for (const Icon &icon : kIcons) ok = drawIcon(folder + icon.name + ".png", icon.draw) && ok;
  return ok;
}

resgen::Register reg("nav_*.png, play.png, pause.png, instashare.png", generate);

}  // namespace
