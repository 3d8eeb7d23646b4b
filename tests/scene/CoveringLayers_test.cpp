/*
 * Checks composeCoveringLayers, which draws a stack of picture and colour layers into a bitmap in
 * one pass, against QPainter drawing the same layers one after another with antialiasing and
 * smooth scaling. Helpers make noisy pictures that fade at their edges, a bitmap prefilled with
 * random premultiplied pixels, and layers that are either a picture zoomed about the bitmap's
 * centre or a veil of colour over the whole bitmap. Where the function returns true the pixels
 * must match QPainter's to the bit, and where it returns false the bitmap must be untouched. Two
 * further tests cover a view tree with a clipping root and composing only a band of whole rows.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <vector>

#include "scene/CoveringLayers.h"
#include "scene/View.h"

using namespace scene;

namespace {

// A picture like a blurred backdrop: noisy colours, fully opaque in the
// middle and fading to transparent over `fade` pixels at the edges
// (premultiplied, as pictures are drawn); fade 0 keeps it opaque.
QImage fadingPicture(int w, int h, int fade, quint32 seed) {
  // Seeded, so each picture is the same on every run.
  QRandomGenerator random(seed);
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance to the nearest border, 0 on the outermost ring of pixels.
      const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
      // Inside the fade, alpha climbs in equal steps: with fade 4 the outer rings get 51, 102, 153
      // and 204, and from the fifth ring inward 255.
      const int a = fade > 0 && edge < fade ? 255 * (edge + 1) / (fade + 1) : 255;
      const QRgb c = qRgba(int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256)), a);
      image.setPixel(x, y, qPremultiply(c));
    }
  return image;
}

// What the bitmap held before: any premultiplied pixels.
QImage usedCanvas(int w, int h) {
  QRandomGenerator random(7);
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qPremultiply(random.generate() | (random.bounded(2) ? 0xff000000u : 0u)));
  return image;
}

// Builds a failure message naming the first pixel that differs, both values in hex; it assumes
// both images are the same size and gives an empty string when they match.
QString firstDifference(const QImage &a, const QImage &b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return QStringLiteral("(%1, %2): %3 against %4")
            .arg(x)
            .arg(y)
            .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
            .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'));
  return QString();
}

// A picture zoomed about the bitmap's centre and moved, as the backdrop
// shows it.
CoveringLayer zoomedPicture(const QImage &picture, QSize canvas, double zoom, QPointF offset, double opacity,
                            const QTransform &painter = QTransform()) {
  CoveringLayer l;
  l.picture = picture;
  const double w = canvas.width() * zoom, h = canvas.height() * zoom;
  // Example: a 64x36 bitmap at zoom 1.17 gives a 74.88x42.12 target at (-5.44, -3.06), overhanging
  // every edge equally before the offset.
  l.target = QRectF((canvas.width() - w) / 2 + offset.x(), (canvas.height() - h) / 2 + offset.y(), w, h);
  // The painter transform applies on top of target, so through a scaled painter the target is
  // given in unscaled coordinates.
  l.transform = painter;
  l.opacity = opacity;
  return l;
}

CoveringLayer veil(QSize canvas, QColor colour, double opacity) {
  // The picture stays null, which makes this a colour layer in the drawing loop below.
  CoveringLayer l;
  l.colour = colour;
  l.target = QRectF(QPointF(0, 0), QSizeF(canvas));
  l.opacity = opacity;
  return l;
}

}  // namespace

// Every case is drawn by QPainter layer after layer and composed in one
// pass; where the pass takes the layers the pixels must be the same to the
// bit, where it declines the bitmap must be left as it was.
TEST(CoveringLayers, ComposesTheLayersAsQPainterDrawsThem) {
  const QImage backdrop = fadingPicture(64, 36, 4, 1);
  const QImage other = fadingPicture(50, 40, 3, 2);
  const QImage opaque = fadingPicture(64, 36, 0, 3);
  const QColor white(255, 255, 255), tinted(40, 90, 200, 180);
  struct Case {
    const char *what;
    QSize canvas;
    std::vector<CoveringLayer> layers;
    bool composed;
  };
  const QSize s(64, 36), odd(37, 23), wide(2100, 3);
  auto opaqueOne = [&] {
    CoveringLayer l = zoomedPicture(opaque, s, 1.23, {0.3, -0.2}, 1);
    // The flag matches the picture, which was built with fade 0 and so has alpha 255 in every
    // pixel.
    l.opaque = true;
    return l;
  };
  // composed says whether the pass must accept the case. For example, in the first declined case
  // the 64x36 backdrop is drawn into 24x14.4 on a 20x12 bitmap, shrinking it about 2.67 times, and
  // must be declined.
  const Case cases[] = {
      {"zoomed backdrop under a veil",
       s,
       {zoomedPicture(backdrop, s, 1.17, {}, 1), veil(s, white, 0.3)},
       true},
      {"odd bitmap, picture scaled up more than twice",
       odd,
       {zoomedPicture(fadingPicture(13, 9, 2, 4), odd, 1.05, {0.37, 0.11}, 1), veil(odd, tinted, 0.7)},
       true},
      {"picture scaled down less than twice",
       QSize(41, 29),
       {zoomedPicture(fadingPicture(70, 50, 3, 5), QSize(41, 29), 1.02, {}, 1),
        veil(QSize(41, 29), white, 0.5)},
       true},
      {"edges exactly on the bitmap, halved",
       QSize(48, 27),
       {zoomedPicture(fadingPicture(96, 54, 3, 6), QSize(48, 27), 1, {}, 1), veil(QSize(48, 27), white, 0.3)},
       true},
      {"rows longer than the engine's runs",
       wide,
       {zoomedPicture(fadingPicture(800, 4, 0, 7), wide, 1.2, {0.5, 0}, 1), veil(wide, tinted, 0.4)},
       true},
      {"a fading picture over another, and a veil",
       s,
       {zoomedPicture(backdrop, s, 1.3, {-0.4, 0.25}, 1), zoomedPicture(other, s, 1.11, {}, 0.37),
        veil(s, white, 0.25)},
       true},
      {"nearly transparent picture",
       s,
       {zoomedPicture(backdrop, s, 1.2, {}, 0.003), veil(s, tinted, 1)},
       true},
      {"through a scaled painter",
       s,
       {zoomedPicture(backdrop, QSize(128, 72), 1.1, {0.7, 0.3}, 0.8, QTransform::fromScale(0.5, 0.5)),
        veil(s, white, 0.3)},
       true},
      {"opaque picture under a veil", s, {opaqueOne(), veil(s, white, 0.3)}, true},
      {"opaque picture alone", s, {opaqueOne()}, true},
      {"fading picture alone", s, {zoomedPicture(backdrop, s, 1.04, {0.2, 0.3}, 1)}, true},
      {"veil of an odd bitmap, opaque colour",
       QSize(53, 31),
       {zoomedPicture(other, QSize(53, 31), 1.3, {}, 1), veil(QSize(53, 31), QColor(10, 20, 30), 1)},
       true},
      {"a fading picture at 0.9 over an opaque fill",
       s,
       {veil(s, white, 1), zoomedPicture(backdrop, s, 1.2, {0.1, 0.2}, 0.9)},
       true},
      {"a picture hidden under an opaque fill, another over it",
       odd,
       {zoomedPicture(other, odd, 1.1, {}, 1), veil(odd, QColor(200, 10, 60), 1),
        zoomedPicture(backdrop, odd, 1.3, {0.3, 0}, 0.6), veil(odd, tinted, 0.5)},
       true},
      {"an opaque RGB32 picture zoomed, faded over another",
       s,
       {zoomedPicture(opaque.convertToFormat(QImage::Format_RGB32), s, 1.17, {0.2, -0.1}, 1),
        zoomedPicture(backdrop.convertToFormat(QImage::Format_RGB32), s, 1.05, {}, 0.4), veil(s, white, 0.2)},
       true},
      // Declined: drawn otherwise by the engine, or not covering every pixel.
      {"scaled down more than twice",
       QSize(20, 12),
       {zoomedPicture(backdrop, QSize(20, 12), 1.2, {}, 1)},
       false},
      {"an edge half a pixel inside",
       s,
       {zoomedPicture(backdrop, s, 1, {0.5, 0}, 1), veil(s, white, 0.3)},
       false},
      {"turned",
       s,
       {zoomedPicture(backdrop, s, 1.3, {}, 1, QTransform().rotate(3)), veil(s, white, 0.3)},
       false},
      {"mirrored",
       s,
       {zoomedPicture(backdrop, s, 1.3, {}, 1, QTransform::fromScale(-1, 1).translate(-64, 0))},
       false},
      {"a veil short of the bitmap",
       s,
       {zoomedPicture(backdrop, s, 1.2, {}, 1),
        [&] {
          CoveringLayer l = veil(s, white, 0.3);
          // Cutting the width to 63.5 leaves the last half column unveiled, so the layers no
          // longer cover every pixel.
          l.target.setWidth(63.5);
          return l;
        }()},
       false},
  };
  for (const Case &c : cases) {
    // Random old pixels rather than a fill, so any pixel the layers fail to replace, or replace
    // wrongly, shows up.
    const QImage before = usedCanvas(c.canvas.width(), c.canvas.height());
    QImage expected = before.copy();
    {
      QPainter p(&expected);
      // These are the render hints whose output the one-pass composition has to reproduce.
      p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      for (const CoveringLayer &l : c.layers) {
        // Each layer carries its own transform and opacity, so both are set anew before each draw.
        p.setTransform(l.transform);
        p.setOpacity(l.opacity);
        if (l.picture.isNull())
          p.fillRect(l.target, l.colour);
        else
          p.drawImage(l.target, l.picture, QRectF(l.picture.rect()));
      }
    }
    QImage composed = before.copy();
    // ASSERT rather than EXPECT: if accepting or declining is wrong, the pixel comparison that
    // follows means nothing.
    ASSERT_EQ(composeCoveringLayers(composed, c.layers), c.composed) << c.what;
    if (c.composed)
      EXPECT_TRUE(composed == expected)
          << c.what << ": " << firstDifference(composed, expected).toStdString();
    else
      EXPECT_TRUE(composed == before) << c.what << ": drew although it declined";
  }
}

// In a view tree the pictures filling the frame and the veil over them are
// composed in one pass: the frame is the one their views draw one by one,
// across the picture's fade and with a clipping root.
TEST(CoveringLayers, ABackdropUnderAVeilDrawsTheFrameItsViewsDraw) {
  // The second picture's 80x60 differs in aspect from the 95x53 views, so ScaleAspectFill has to
  // crop it.
  const QImage left = fadingPicture(96, 54, 5, 11), reached = fadingPicture(80, 60, 4, 12);
  // The fading second picture is drawn at alpha 1 and at 0.45, each with the views at exact size
  // and enlarged.
  for (const double fade : {1.0, 0.45}) {
    for (const double zoom : {1.0, 1.137}) {
      View root(Rect(0, 0, 95, 53));
      // The root clips to its bounds, so views enlarged past 95x53 are cut at the frame.
      root.setClipsToBounds(true);
      std::vector<ViewPtr> layers;
      for (const QImage &picture : {left, reached}) {
        auto iv = std::make_shared<ImageView>(Rect(0, 0, 95, 53));
        iv->setContentMode(ContentMode::ScaleAspectFill);
        iv->setImage(picture);
        // Zoom 1.137 makes the views about 108.0x60.3, past the root's bounds.
        iv->setBounds(Rect(0, 0, 95 * zoom, 53 * zoom));
        layers.push_back(iv);
      }
      layers[1]->setAlpha(fade);
      auto veilView = std::make_shared<View>(Rect(0, 0, 95, 53));
      // Channels here run from 0 to 1, unlike the 0 to 255 QColor values used elsewhere.
      veilView->setBackgroundColor(Colour{1, 0.9f, 0.8f, 1});
      veilView->setAlpha(0.3);
      layers.push_back(veilView);
      for (const ViewPtr &v : layers) root.addSubview(v);

      QImage expected(95, 53, QImage::Format_ARGB32_Premultiplied);
      // The expected frame starts from opaque black, and each view then draws itself over it in
      // order.
      expected.fill(Qt::black);
      {
        QPainter p(&expected);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                         QPainter::TextAntialiasing);
        for (const ViewPtr &v : layers) v->render(p);
      }
      // The whole tree is rendered through the root, and the result must equal the one-by-one
      // drawing to the bit.
      const QImage frame = root.renderToImage(true);
      EXPECT_TRUE(frame == expected) << "fade " << fade << ", zoom " << zoom << ": "
                                     << firstDifference(frame, expected).toStdString();
    }
  }
}

// A picture stretched over the full width but not the full height (the
// afterglow of a frame squeezed vertically): the rows it covers whole are
// composed, the others drawn by QPainter clipped to them, and the bitmap is
// the one QPainter draws in one go. Rows it covers only in part decline.
TEST(CoveringLayers, ComposesTheRowsAPictureCoversWholeAsQPainterDrawsThem) {
  const QImage glow = fadingPicture(64, 36, 4, 21);
  const QSize s(64, 36);
  struct Case {
    const char *what;
    QRectF target;
    int top, bottom;
    bool composed;
  };
  // top and bottom bound the composed rows, bottom excluded. The first target runs from y 3.3 to
  // 32.7, so rows 4 to 31 are covered whole; taking row 3 or row 32 adds a row covered only in
  // part, which must be declined.
  const Case cases[] = {
      {"squeezed, fractional edges", QRectF(-2.5, 3.3, 69, 29.4), 4, 32, true},
      {"squeezed, edges on rows", QRectF(-1.25, 5, 66.5, 26), 5, 31, true},
      {"a band inside the covered rows", QRectF(-3, 2.7, 70, 30), 10, 20, true},
      {"stretched beyond every row", QRectF(-3, -2.2, 70, 40.4), 0, 36, true},
      {"a row half covered at the top", QRectF(-2.5, 3.3, 69, 29.4), 3, 32, false},
      {"a row half covered at the bottom", QRectF(-2.5, 3.3, 69, 29.4), 4, 33, false},
      {"short of the left edge", QRectF(0.5, 3, 70, 29), 4, 30, false},
      {"no rows", QRectF(-2.5, 3.3, 69, 29.4), 12, 12, false},
  };
  for (const Case &c : cases) {
    CoveringLayer layer;
    layer.picture = glow;
    layer.target = c.target;
    layer.opacity = 0.9;
    const QImage before = usedCanvas(s.width(), s.height());
    QImage expected = before.copy();
    {
      QPainter p(&expected);
      p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      p.setOpacity(layer.opacity);
      // Without a source rectangle the whole picture is drawn into the target.
      p.drawImage(layer.target, glow);
    }
    QImage composed = before.copy();
    // The layer goes in as a span of one; only rows from top up to bottom may be touched.
    ASSERT_EQ(composeCoveringLayers(composed, {&layer, 1}, c.top, c.bottom), c.composed) << c.what;
    if (!c.composed) {
      EXPECT_TRUE(composed == before) << c.what << ": drew although it declined";
      continue;
    }
    {
      QPainter p(&composed);
      p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      p.setOpacity(layer.opacity);
      // QPainter draws the rows above top and those from bottom down, each clipped, so together
      // with the composed band the whole bitmap is redrawn.
      for (const QRect &rows :
           {QRect(0, 0, s.width(), c.top), QRect(0, c.bottom, s.width(), s.height() - c.bottom)}) {
        // A case whose band starts at row 0 or ends at the bitmap's height leaves one of these
        // strips empty.
        if (rows.isEmpty()) continue;
        p.save();
        p.setClipRect(rows);
        p.drawImage(layer.target, glow);
        p.restore();
      }
    }
    // The bitmap built from the composed band and the clipped strips must equal QPainter's single
    // draw to the bit.
    EXPECT_TRUE(composed == expected) << c.what << ": " << firstDifference(composed, expected).toStdString();
  }
}
