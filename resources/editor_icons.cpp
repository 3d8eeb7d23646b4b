// The small interface pictures of the parameter editors: slider thumb, edit
// pencil, trash can, close cross, back chevron, accept tick and the dotted
// separator tiles. Drawn at twice their on-screen size so they stay sharp on
// high-density screens.
#include <QPainter>
#include <QPainterPath>

#include "resgen.h"

namespace {

// Draws each editor icon onto a fully transparent premultiplied-ARGB canvas with an antialiased
// QPainter, mostly as white strokes, and saves it as PNG. canvas fills the image so every pixel
// left undrawn stays see-through. Each generator is registered with resgen under its output file
// name and returns false when saving fails. Each painter is ended before its image is saved, so
// all drawing has reached the pixels.
QImage canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// Round caps and joins give rounded line ends and rounded corners on the tick, the chevron and the
// pencil tip.
QPen whitePen(double width) {
  QPen pen(Qt::white, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

bool sliderThumb(const QString &folder) {
  QImage img = canvas(48, 48);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 90));
  // The translucent black disc sits 2 px lower and is 1 px wider than the white thumb, so it shows
  // as a shadow beneath it.
  p.drawEllipse(QPointF(24, 26), 18, 18);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(24, 24), 17, 17);
  p.setBrush(QColor(34, 34, 34));
  p.drawEllipse(QPointF(24, 24), 6, 6);
  p.end();
  return resgen::savePng(img, folder + "sliderthumb.png");
}

bool editIcon(const QString &folder) {
  QImage img = canvas(60, 60);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The pencil is drawn upright around the origin, from y = -24 to the tip at 24; moving the
  // origin to the centre and turning it 45° lays the pencil diagonally inside the 60 × 60 image.
  p.translate(30, 30);
  p.rotate(45);
  p.setPen(whitePen(3.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(-7, -24, 14, 36));  // pencil body
  QPainterPath tip;
  tip.moveTo(-7, 12);
  tip.lineTo(0, 24);
  tip.lineTo(7, 12);
  p.drawPath(tip);
  p.drawLine(QPointF(-7, -16), QPointF(7, -16));  // ferrule
  p.end();
  return resgen::savePng(img, folder + "edit_icon.png");
}

bool trashcan(const QString &folder) {
  QImage img = canvas(60, 60);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(whitePen(3.5));
  p.drawLine(QPointF(13, 17), QPointF(47, 17));  // lid
  // These three strokes form the lid's handle, rising from the lid line at y = 17 to y = 11.
  p.drawLine(QPointF(24, 17), QPointF(25, 11));
  p.drawLine(QPointF(25, 11), QPointF(35, 11));
  p.drawLine(QPointF(35, 11), QPointF(36, 17));
  QPainterPath bin;
  bin.moveTo(17, 22);
  bin.lineTo(20, 50);
  bin.lineTo(40, 50);
  bin.lineTo(43, 22);
  p.drawPath(bin);
  for (double x : {25.0, 30.0, 35.0}) p.drawLine(QPointF(x, 27), QPointF(x, 44));
  p.end();
  return resgen::savePng(img, folder + "trashcan.png");
}

bool closeButton(const QString &folder) {
  QImage img = canvas(60, 60);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(whitePen(3));
  // The brush fills the ring with translucent black behind the white outline; the cross then gets
  // a thicker pen.
  p.setBrush(QColor(0, 0, 0, 140));
  p.drawEllipse(QPointF(30, 30), 27, 27);
  p.setPen(whitePen(4));
  p.drawLine(QPointF(20, 20), QPointF(40, 40));
  p.drawLine(QPointF(40, 20), QPointF(20, 40));
  p.end();
  return resgen::savePng(img, folder + "close_btn.png");
}

bool chevronBack(const QString &folder) {
  QImage img = canvas(60, 60);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(whitePen(5));
  QPainterPath path;
  path.moveTo(38, 12);
  path.lineTo(20, 30);
  path.lineTo(38, 48);
  p.drawPath(path);
  p.end();
  return resgen::savePng(img, folder + "chevron_back.png");
}

bool applyButton(const QString &folder) {
  QImage img = canvas(200, 200);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(whitePen(8));
  p.setBrush(QColor(0, 0, 0, 140));
  p.drawEllipse(QPointF(100, 100), 90, 90);
  p.setPen(whitePen(14));
  QPainterPath tick;
  tick.moveTo(58, 104);
  tick.lineTo(88, 134);
  tick.lineTo(144, 72);
  // The brush is cleared so the open tick path is only stroked, not filled with the circle's dark
  // brush.
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
  p.end();
  return resgen::savePng(img, folder + "apply_btn.png");
}

// Dotted separator tiles: one light dot and a gap per 8 pixels.
bool dottedLines(const QString &folder) {
  QImage horizontal = canvas(8, 2);
  QImage vertical = canvas(2, 8);
  const QColor dot(255, 255, 255, 110);
  // In both tiles the first 3 pixels along the 8-pixel length are set in both rows or columns; the
  // other 5 stay transparent, so repeating the tile gives 3-pixel dots with 5-pixel gaps.
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 3; ++b) {
      horizontal.setPixelColor(b, a, dot);
      vertical.setPixelColor(a, b, dot);
    }
  // The vertical tile is only saved if the horizontal one was.
  return resgen::savePng(horizontal, folder + "dottedline.png") &&
         resgen::savePng(vertical, folder + "dottedline_vert.png");
}

// Each registration pairs an output name with the function that writes that file.
resgen::Register thumbIcon("sliderthumb.png", sliderThumb);
resgen::Register editIconEntry("edit_icon.png", editIcon);
resgen::Register trashIcon("trashcan.png", trashcan);
resgen::Register closeIcon("close_btn.png", closeButton);
resgen::Register backIcon("chevron_back.png", chevronBack);
resgen::Register applyIcon("apply_btn.png", applyButton);
resgen::Register dottedLineTiles("dottedline.png, dottedline_vert.png", dottedLines);

}  // namespace
