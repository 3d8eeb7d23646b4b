// "kaleidoscope.png": the default picture of the Manic Cake Slicer theme, a
// cut through a layer cake (jam, cream, sponge, ganache, berry mousse) with
// wavy layer edges, crumb texture and sprinkles, so the wedges of the fan
// show rich stripes. And the theme's chooser icon "ti_maniccakeslicer.png": the
// picture cut into the fan of mirrored wedges, with the title.
#include <QImage>
#include <QPainter>
#include <cmath>

#include "lens_art.h"
#include "resgen.h"

namespace {

using lensart::Rgb;

struct Layer {
  float top;  // where the layer starts, 0 ... 1 down the picture
  Rgb colour;
  float crumb;  // how porous the layer looks (sponge) 0 ... 1
};

constexpr Rgb rgb(int r, int g, int b) {
  return {r / 255.0f, g / 255.0f, b / 255.0f};
}

const Layer kLayers[] = {
    {0.00f, rgb(176, 28, 74), 0.15f},    // raspberry jam
    {0.07f, rgb(246, 228, 204), 0.0f},   // cream
    {0.12f, rgb(152, 192, 108), 0.5f},   // pistachio sponge
    {0.20f, rgb(246, 208, 86), 0.3f},    // lemon curd
    {0.27f, rgb(246, 228, 204), 0.0f},   // cream
    {0.31f, rgb(232, 104, 128), 0.45f},  // strawberry sponge
    {0.39f, rgb(84, 70, 160), 0.3f},     // blueberry mousse
    {0.46f, rgb(48, 24, 20), 0.05f},     // dark ganache
    {0.54f, rgb(112, 64, 42), 0.8f},     // chocolate sponge
    {0.61f, rgb(246, 228, 204), 0.0f},   // cream
    {0.66f, rgb(176, 28, 74), 0.15f},    // raspberry jam
    {0.72f, rgb(152, 192, 108), 0.5f},   // pistachio sponge
    {0.80f, rgb(246, 208, 86), 0.3f},    // lemon curd
    {0.86f, rgb(232, 104, 128), 0.45f},  // strawberry sponge
    {0.93f, rgb(96, 52, 34), 0.7f},      // chocolate base
};

Rgb cakeAt(float u, float v, float k) {
  // Wavy layer edges.
  const float b =
      v + 0.035f * std::sin(u * 6.2832f * 2.5f + v * 5.0f) + 0.012f * std::sin(u * 6.2832f * 9.0f);
  int i = 0;
  const int n = static_cast<int>(sizeof kLayers / sizeof kLayers[0]);
  while (i + 1 < n && b >= kLayers[i + 1].top) ++i;
  const Layer &layer = kLayers[i];
  const float next = i + 1 < n ? kLayers[i + 1].top : 1.08f;
  const float inLayer = (b - layer.top) / (next - layer.top);  // 0 at the top edge, 1 at the bottom

  Rgb c = layer.colour;
  // A light top and a shaded bottom to every layer.
  const float shade = 1.08f - 0.22f * inLayer;
  c = {c.r * shade, c.g * shade, c.b * shade};
  // Crumb: pores of a few pixels.
  if (layer.crumb > 0) {
    const int px = static_cast<int>(u * 1920 / (3.0f * k) + 0.5f),
              py = static_cast<int>(v * 1080 / (3.0f * k) + 0.5f);
    const float pore = lensart::hash(px, py, i);
    if (pore < 0.22f * layer.crumb)
      c = {c.r * 0.62f, c.g * 0.62f, c.b * 0.62f};
    else if (pore > 1 - 0.12f * layer.crumb)
      c = lensart::mix(c, rgb(255, 250, 235), 0.25f);
  }
  // Swirls in the cream and the ganache.
  if (layer.crumb < 0.1f) {
    const float swirl = 0.5f + 0.5f * std::sin(u * 70.0f + 8.0f * std::sin(v * 40.0f + u * 9.0f));
    c = lensart::mix(c, i == 7 ? rgb(92, 52, 40) : rgb(255, 244, 228), 0.25f * swirl);
  }
  // A dark line where two layers meet.
  const float edgeDistance = std::min(inLayer * (next - layer.top), (1 - inLayer) * (next - layer.top));
  if (edgeDistance < 0.0035f) c = lensart::mix(c, rgb(40, 16, 20), 0.55f);
  return c;
}

QImage cakePicture(int w, int h) {
  const float k = w / 1920.0f;
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = lensart::toQRgb(cakeAt((x + 0.5f) / w, (y + 0.5f) / h, k));
  }
  // Sprinkles.
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QColor colours[] = {QColor(255, 90, 150),  QColor(90, 200, 255),  QColor(255, 230, 80),
                            QColor(140, 240, 140), QColor(255, 255, 255), QColor(190, 120, 255)};
  for (int i = 0; i < 1600; ++i) {
    const double x = lensart::hash(i, 1, 7) * w, y = lensart::hash(i, 2, 7) * h;
    p.save();
    p.translate(x, y);
    p.rotate(lensart::hash(i, 3, 7) * 180.0);
    p.setBrush(colours[i % 6]);
    p.drawRoundedRect(QRectF(-9 * k, -2.4 * k, 18 * k, 4.8 * k), 2.4 * k, 2.4 * k);
    p.restore();
  }
  return image;
}

bool makePicture(const QString &folder) {
  return resgen::savePng(cakePicture(1920, 1080), folder + "kaleidoscope.png");
}

// The theme's wedge mapping at its default settings, a little turned.
Rgb throughFan(const QImage &src, float s, float t) {
  const float sides = 5, skew = 1.712871f, outZoom = 0.685215f, time = 0.6f;
  const float offsX = -2.590759f, offsY = -0.462046f, zoomX = 1.452145f, zoomY = 2.475248f;
  const float px = s - 0.5f, py = t - 0.5f;
  const float r = std::hypot(px * outZoom, py * 0.5625f * outZoom);
  float a = std::atan2(py * skew, px * 1.778f) + time;
  const float wedge = 2 * 3.1416f / sides;
  a = a - wedge * std::floor(a / wedge);
  a = std::fabs(a - wedge / 2);
  const float qx = r * std::cos(a * offsX) * zoomX, qy = r * std::sin(a * offsY) * zoomY;
  return lensart::sample(src, qx + 0.5f, qy + 0.5f);
}

bool makeIcon(const QString &folder) {
  const int w = 256, h = 144;
  const QImage src = cakePicture(w * 2, h * 2);
  QImage icon(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb *row = reinterpret_cast<QRgb *>(icon.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = lensart::toQRgb(throughFan(src, (x + 0.5f) / w, (y + 0.5f) / h));
  }
  lensart::drawTitle(icon, QRectF(0, h * 0.40, w, h * 0.16), "Manic Cake Slicer", 17, QColor(207, 200, 193));
  return resgen::savePng(icon, folder + "ti_maniccakeslicer.png");
}

resgen::Register cakePictureEntry("kaleidoscope.png", makePicture);
resgen::Register cakeIconEntry("ti_maniccakeslicer.png", makeIcon);

}  // namespace
