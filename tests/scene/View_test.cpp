#include <gtest/gtest.h>

#include <QPainter>
#include <functional>

#include "scene/View.h"

using namespace scene;

namespace {

// The colour at a pixel, not premultiplied.
QColor at(const QImage &img, int x, int y) {
  return QColor::fromRgba(qUnpremultiply(img.pixel(x, y)));
}

std::shared_ptr<View> box(const Rect &frame, const Colour &c) {
  auto v = std::make_shared<View>(frame);
  v->setBackgroundColor(c);
  return v;
}

QImage solid(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(c);
  return img;
}

}  // namespace

TEST(View, FrameBoundsAndCentre) {
  View v(Rect(10, 20, 100, 50));
  EXPECT_EQ(v.frame(), Rect(10, 20, 100, 50));
  EXPECT_EQ(v.center(), (Point{60, 45}));
  EXPECT_EQ(v.bounds(), Rect(0, 0, 100, 50));

  // Growing the bounds keeps the centre: the frame grows about it.
  v.setBounds(Rect(0, 0, 120, 60));
  EXPECT_EQ(v.center(), (Point{60, 45}));
  EXPECT_EQ(v.frame(), Rect(0, 15, 120, 60));

  v.setCenter({0, 0});
  EXPECT_EQ(v.frame(), Rect(-60, -30, 120, 60));

  // A quarter turn swaps the frame's sides.
  v.setRotation(M_PI / 2);
  EXPECT_NEAR(v.frame().width, 60, 1e-9);
  EXPECT_NEAR(v.frame().height, 120, 1e-9);
}

TEST(View, TreeOrderAndReparenting) {
  auto root = std::make_shared<View>(Rect(0, 0, 10, 10));
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubview(c, 1);
  ASSERT_EQ(root->subviews().size(), 3u);
  EXPECT_EQ(root->subviews()[1], c);
  EXPECT_EQ(c->superview(), root.get());

  // Adding to another parent moves it; adding an ancestor below is refused.
  auto other = std::make_shared<View>();
  other->addSubview(c);
  EXPECT_EQ(root->subviews().size(), 2u);
  EXPECT_EQ(c->superview(), other.get());
  c->addSubview(other);
  EXPECT_EQ(c->subviews().size(), 0u);

  b->removeFromSuperview();
  EXPECT_EQ(b->superview(), nullptr);
  ASSERT_EQ(root->subviews().size(), 1u);
  EXPECT_EQ(root->subviews()[0], a);
}

TEST(View, RendersChildrenInOrderWithPlacementHiddenAndClipping) {
  View root(Rect(0, 0, 40, 20));
  root.setBackgroundColor(Colour{0, 0, 1, 1});
  auto red = box(Rect(0, 0, 20, 20), {1, 0, 0, 1});
  auto green = box(Rect(10, 0, 20, 20), {0, 1, 0, 1});
  auto hidden = box(Rect(0, 0, 40, 20), {1, 1, 1, 1});
  hidden->setHidden(true);
  root.addSubview(red);
  root.addSubview(green);
  root.addSubview(hidden);

  QImage img = root.renderToImage();
  ASSERT_EQ(img.size(), QSize(40, 20));
  EXPECT_EQ(at(img, 5, 10), QColor(255, 0, 0));
  EXPECT_EQ(at(img, 15, 10), QColor(0, 255, 0));  // later child on top
  EXPECT_EQ(at(img, 35, 10), QColor(0, 0, 255));

  // A child sticking out of a clipping parent is cut at the parent's bounds.
  auto clip = std::make_shared<View>(Rect(0, 0, 20, 10));
  clip->setClipsToBounds(true);
  clip->addSubview(box(Rect(0, 0, 40, 20), {1, 1, 0, 1}));
  root.addSubview(clip);
  img = root.renderToImage();
  EXPECT_EQ(at(img, 5, 5), QColor(255, 255, 0));
  EXPECT_EQ(at(img, 35, 15), QColor(0, 0, 255));
  EXPECT_EQ(at(img, 5, 15), QColor(255, 0, 0));

  // The same without clipping paints everywhere.
  clip->setClipsToBounds(false);
  img = root.renderToImage();
  EXPECT_EQ(at(img, 35, 15), QColor(255, 255, 0));
}

TEST(View, RenderToImageStartsBlackOrTransparent) {
  View empty(Rect(0, 0, 4, 4));
  EXPECT_EQ(empty.renderToImage(true).pixel(1, 1), qRgba(0, 0, 0, 255));
  EXPECT_EQ(empty.renderToImage(false).pixel(1, 1), qRgba(0, 0, 0, 0));
  EXPECT_TRUE(View(Rect(0, 0, 0, 5)).renderToImage().isNull());
}

// A bitmap handed back (as the exporter does, frame after frame) is painted
// over in place when it fits and nothing else holds it: the picture is the
// same as a fresh one's, whatever the canvas held, translucent views
// included. A shared or ill-fitting canvas is left alone.
TEST(View, RenderToImageReusesAFreeCanvasOfItsSize) {
  View root(Rect(0, 0, 20, 10));
  root.addSubview(box(Rect(2, 2, 10, 6), Colour{0.2f, 0.6f, 1.0f, 0.5f}));
  struct Case {
    const char *name;
    QSize size;
    QImage::Format format;
    bool shared;
    bool reused;
  };
  for (const bool opaque : {true, false}) {
    const QImage fresh = root.renderToImage(opaque);
    for (const Case &c : {Case{"free", {20, 10}, QImage::Format_ARGB32_Premultiplied, false, true},
                          Case{"labelled opaque", {20, 10}, QImage::Format_RGB32, false, true},
                          Case{"shared", {20, 10}, QImage::Format_ARGB32_Premultiplied, true, false},
                          Case{"other size", {21, 10}, QImage::Format_ARGB32_Premultiplied, false, false},
                          Case{"other layout", {20, 10}, QImage::Format_RGB888, false, false}}) {
      SCOPED_TRACE(testing::Message() << c.name << (opaque ? ", opaque" : ", transparent"));
      QImage canvas = solid(c.size.width(), c.size.height(), QColor(255, 0, 0)).convertToFormat(c.format);
      const QImage holder = c.shared ? canvas : QImage();
      const uchar *memory = canvas.constBits();
      const QImage painted = root.renderToImage(opaque, std::move(canvas));
      EXPECT_EQ(painted.format(), QImage::Format_ARGB32_Premultiplied);
      EXPECT_EQ(painted, fresh);
      EXPECT_EQ(painted.constBits() == memory, c.reused);
      if (c.shared) {
        EXPECT_EQ(holder.pixel(0, 0), qRgb(255, 0, 0));
      }
    }
  }
}

TEST(View, AlphaOfAGroupIsAppliedOnceToTheComposedChildren) {
  View root(Rect(0, 0, 10, 10));
  auto group = std::make_shared<View>(Rect(0, 0, 10, 10));
  group->setAlpha(0.5);
  group->addSubview(box(Rect(0, 0, 10, 10), {1, 0, 0, 1}));
  group->addSubview(box(Rect(0, 0, 10, 10), {0, 0, 1, 1}));
  root.addSubview(group);
  const QColor c = at(root.renderToImage(false), 5, 5);
  // Only the top child shows, at half opacity; drawing each child at half
  // opacity would let the red show through.
  EXPECT_EQ(c.red(), 0);
  EXPECT_NEAR(c.blue(), 255, 2);
  EXPECT_NEAR(c.alpha(), 128, 2);

  // A single view's alpha over black.
  View root2(Rect(0, 0, 10, 10));
  auto v = box(Rect(0, 0, 10, 10), {1, 1, 1, 1});
  v->setAlpha(0.25);
  root2.addSubview(v);
  EXPECT_NEAR(at(root2.renderToImage(), 5, 5).red(), 64, 2);
  v->setAlpha(0);
  EXPECT_EQ(at(root2.renderToImage(), 5, 5).red(), 0);
}

TEST(View, CornerRadiusBorderAndRotation) {
  View root(Rect(0, 0, 40, 40));
  auto v = box(Rect(0, 0, 40, 40), {1, 1, 1, 1});
  v->setCornerRadius(15);
  v->setBorder(3, Colour{1, 0, 0, 1});
  root.addSubview(v);
  QImage img = root.renderToImage();
  EXPECT_EQ(at(img, 0, 0), QColor(0, 0, 0));          // cut-off corner
  EXPECT_EQ(at(img, 20, 20), QColor(255, 255, 255));  // inside
  EXPECT_EQ(at(img, 20, 1), QColor(255, 0, 0));       // border along the top edge

  // A thin horizontal bar turned a quarter about its centre stands upright.
  View root2(Rect(0, 0, 40, 40));
  auto bar = box(Rect(0, 16, 40, 8), {1, 1, 1, 1});
  bar->setRotation(M_PI / 2);
  root2.addSubview(bar);
  img = root2.renderToImage();
  EXPECT_EQ(at(img, 20, 2).red(), 255);
  EXPECT_EQ(at(img, 2, 20).red(), 0);
}

TEST(View, MaskCutsContentAndChildrenByTheMaskAlpha) {
  View root(Rect(0, 0, 20, 10));
  auto v = box(Rect(0, 0, 20, 10), {1, 1, 1, 1});
  v->addSubview(box(Rect(0, 0, 20, 5), {0, 1, 0, 1}));
  // Left half opaque, right half transparent, stretched over the 20 x 10 view.
  QImage mask(2, 1, QImage::Format_ARGB32_Premultiplied);
  mask.setPixel(0, 0, qRgba(0, 0, 0, 255));
  mask.setPixel(1, 0, qRgba(0, 0, 0, 0));
  v->setMask(mask);
  root.addSubview(v);
  QImage img = root.renderToImage();
  EXPECT_EQ(at(img, 2, 2), QColor(0, 255, 0));
  EXPECT_EQ(at(img, 2, 8), QColor(255, 255, 255));
  EXPECT_EQ(at(img, 18, 2), QColor(0, 0, 0));
  EXPECT_EQ(at(img, 18, 8), QColor(0, 0, 0));
  v->setMask(QImage());
  EXPECT_EQ(at(root.renderToImage(), 18, 8), QColor(255, 255, 255));
}

TEST(View, ShadowFallsBelowAndOutsideTheView) {
  View root(Rect(0, 0, 100, 100));
  root.setBackgroundColor(Colour{1, 1, 1, 1});
  auto v = box(Rect(30, 30, 40, 40), {0, 0, 1, 1});
  root.addSubview(v);
  const QImage plain = root.renderToImage();
  Shadow s;
  s.colour = {0, 0, 0, 1};
  s.offset = {0, 10};
  s.radius = 4;
  s.opacity = 0.7f;
  v->setShadow(s);
  const QImage shaded = root.renderToImage();
  EXPECT_EQ(at(plain, 50, 75), QColor(255, 255, 255));
  // Below the view (positive y is down) the white is darkened...
  EXPECT_LT(at(shaded, 50, 75).red(), 200);
  // ...above it hardly, and the view itself is unchanged.
  EXPECT_GT(at(shaded, 50, 26).red(), at(shaded, 50, 75).red() + 50);
  EXPECT_EQ(at(shaded, 50, 50), QColor(0, 0, 255));
  // The shadow is soft: lighter further out.
  EXPECT_LT(at(shaded, 50, 76).red(), at(shaded, 50, 84).red());
}

TEST(View, BlendModesCompositeOntoWhatIsBelow) {
  struct Case {
    BlendMode mode;
    QColor expected;
  };
  // (0.5, 0.25, 1) over (1, 0.5, 0.5); allow rounding.
  const Case cases[] = {
      {BlendMode::Normal, QColor(128, 64, 255)},     {BlendMode::Multiply, QColor(128, 32, 128)},
      {BlendMode::Screen, QColor(255, 160, 255)},    {BlendMode::Plus, QColor(255, 191, 255)},
      {BlendMode::Difference, QColor(127, 64, 127)},
  };
  for (const Case &c : cases) {
    View root(Rect(0, 0, 4, 4));
    root.setBackgroundColor(Colour{1, 0.5f, 0.5f, 1});
    auto top = box(Rect(0, 0, 4, 4), {0.5f, 0.25f, 1, 1});
    top->setBlendMode(c.mode);
    // A child too, so the grouped path is checked as well.
    top->addSubview(std::make_shared<View>(Rect(0, 0, 1, 1)));
    top->subviews()[0]->setBackgroundColor(Colour{0.5f, 0.25f, 1, 1});
    root.addSubview(top);
    const QColor got = at(root.renderToImage(), 2, 2);
    EXPECT_NEAR(got.red(), c.expected.red(), 3) << int(c.mode);
    EXPECT_NEAR(got.green(), c.expected.green(), 3) << int(c.mode);
    EXPECT_NEAR(got.blue(), c.expected.blue(), 3) << int(c.mode);
  }
}

TEST(ImageView, ContentModesPlaceThePicture) {
  // A 20 x 10 red picture in a 40 x 40 view.
  struct Case {
    ContentMode mode;
    QPoint red, black;
  };
  const Case cases[] = {
      {ContentMode::ScaleToFill, {1, 1}, {-1, -1}},
      {ContentMode::ScaleAspectFit, {20, 20}, {20, 5}},   // 40 x 20, centred
      {ContentMode::ScaleAspectFill, {1, 20}, {-1, -1}},  // 80 x 40: covers
      {ContentMode::Center, {20, 20}, {5, 20}},           // 20 x 10 at (10, 15)
  };
  for (const Case &c : cases) {
    View root(Rect(0, 0, 40, 40));
    auto iv = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
    iv->setImage(solid(20, 10, Qt::red));
    iv->setContentMode(c.mode);
    root.addSubview(iv);
    const QImage img = root.renderToImage();
    EXPECT_EQ(at(img, c.red.x(), c.red.y()), QColor(255, 0, 0)) << int(c.mode);
    if (c.black.x() >= 0) {
      EXPECT_EQ(at(img, c.black.x(), c.black.y()), QColor(0, 0, 0)) << int(c.mode);
    }
  }
}

TEST(ImageView, AspectFillIsCutByAClippingView) {
  View root(Rect(0, 0, 40, 40));
  auto iv = std::make_shared<ImageView>(Rect(10, 10, 20, 20));
  iv->setImage(solid(20, 10, Qt::red));
  iv->setContentMode(ContentMode::ScaleAspectFill);
  root.addSubview(iv);
  EXPECT_EQ(at(root.renderToImage(), 2, 20), QColor(255, 0, 0));  // overflows sideways
  iv->setClipsToBounds(true);
  EXPECT_EQ(at(root.renderToImage(), 2, 20), QColor(0, 0, 0));
}

TEST(ImageView, TintFillsThePictureAlphaWithTheColour) {
  QImage shape(10, 10, QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    QPainter p(&shape);
    p.fillRect(0, 0, 5, 10, QColor(10, 200, 30));
  }
  View root(Rect(0, 0, 10, 10));
  auto iv = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
  iv->setImage(shape);
  iv->setTintColor(Colour{0, 0, 1, 1});
  root.addSubview(iv);
  QImage img = root.renderToImage();
  EXPECT_EQ(at(img, 2, 5), QColor(0, 0, 255));
  EXPECT_EQ(at(img, 7, 5), QColor(0, 0, 0));

  // A new colour and a new picture both take effect (the cache is rebuilt).
  iv->setTintColor(Colour{1, 0, 0, 1});
  EXPECT_EQ(at(root.renderToImage(), 2, 5), QColor(255, 0, 0));
  QImage other(10, 10, QImage::Format_ARGB32_Premultiplied);
  other.fill(Qt::white);
  iv->setImage(other);
  EXPECT_EQ(at(root.renderToImage(), 7, 5), QColor(255, 0, 0));
  iv->setTintColor(std::nullopt);
  EXPECT_EQ(at(root.renderToImage(), 7, 5), QColor(255, 255, 255));
}

// Pictures in every layout the themes hand over come out as the same
// picture in the painter's own layout would: one to one (drawn as it is, for
// a filter's result, or in bands when large), scaled, and translucent.
TEST(ImageView, EveryPictureLayoutDrawsLikeItsPremultipliedCopy) {
  QImage base(700, 420, QImage::Format_ARGB32_Premultiplied);
  quint32 seed = 11;
  for (int y = 0; y < base.height(); ++y)
    for (int x = 0; x < base.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      base.setPixel(x, y, qPremultiply(qRgba(seed >> 24, (seed >> 16) & 255, x % 256, (seed >> 8) | 3)));
    }
  struct Case {
    const char *what;
    Rect frame;
  };
  const Case cases[] = {{"one to one", Rect(0, 0, 700, 420)},
                        {"one to one, moved by whole pixels", Rect(13, 7, 700, 420)},
                        {"scaled up and past the edges", Rect(-30.5, -10.25, 1400, 840)}};
  for (const QImage::Format format :
       {QImage::Format_RGBA8888_Premultiplied, QImage::Format_ARGB32, QImage::Format_RGBA8888}) {
    const QImage picture = base.convertToFormat(format);
    for (const Case &c : cases) {
      auto draw = [&](const QImage &img) {
        View root(Rect(0, 0, 1300, 800));
        auto iv = std::make_shared<ImageView>(c.frame);
        iv->setImage(img);
        root.addSubview(iv);
        return root.renderToImage();
      };
      EXPECT_EQ(draw(picture), draw(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)))
          << c.what << ", format " << int(format);
    }
  }
}

// A picture without alpha over the whole of a clipping view hides what lies
// under it, which is then not drawn. The frame must be the one drawing
// everything gives (a view that does not clip draws everything), and
// whatever does not cover every pixel, or not opaquely, leaves it drawn;
// a covered bitmap does not need its start colour either.
TEST(ImageView, WhatAnOpaquePictureHidesIsLeftOutWithoutChangingTheFrame) {
  QImage picture(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 4, y * 5, 90));
  QImage holed = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  holed.setPixel(5, 5, qRgba(0, 0, 0, 0));
  struct Case {
    const char *what;
    Rect frame;
    QImage image;
    double alpha = 1, rotation = 0;
    ContentMode mode = ContentMode::ScaleToFill;
    bool tinted = false;
  };
  const Case cases[] = {
      {"covering exactly", Rect(0, 0, 120, 80), picture},
      {"zoomed past the edges", Rect(-13.3, -7.1, 150, 96), picture},
      {"aspect filled", Rect(0, 0, 120, 80), picture, 1, 0, ContentMode::ScaleAspectFill},
      {"half a pixel short", Rect(0.5, 0, 120, 80), picture},
      {"aspect fitted", Rect(0, 0, 120, 80), picture, 1, 0, ContentMode::ScaleAspectFit},
      {"translucent view", Rect(0, 0, 120, 80), picture, 0.6},
      {"picture with a hole", Rect(-2, -2, 124, 84), holed},
      {"turned", Rect(-20, -20, 160, 120), picture, 1, 0.1},
      {"tinted", Rect(0, 0, 120, 80), picture, 1, 0, ContentMode::ScaleToFill, true},
  };
  for (const Case &c : cases) {
    auto draw = [&](bool clips, QImage canvas = QImage()) {
      View root(Rect(0, 0, 120, 80));
      root.setClipsToBounds(clips);
      root.setBackgroundColor(Colour{0.2f, 0.9f, 0.1f, 1});
      root.addSubview(box(Rect(10, 10, 50, 30), Colour{1, 0, 0, 1}));
      auto iv = std::make_shared<ImageView>(c.frame);
      iv->setImage(c.image);
      iv->setAlpha(c.alpha);
      iv->setRotation(c.rotation);
      iv->setContentMode(c.mode);
      if (c.tinted) iv->setTintColor(Colour{0, 0, 1, 0.5f});
      root.addSubview(iv);
      // Views over the picture are drawn as ever.
      root.addSubview(box(Rect(100, 60, 10, 10), Colour{1, 1, 0, 0.5f}));
      return root.renderToImage(true, std::move(canvas));
    };
    EXPECT_EQ(draw(true), draw(false)) << c.what;
    // A bitmap handed back keeps its old pixels where nothing covers them:
    // they must never show.
    auto used = [] {
      QImage bitmap(120, 80, QImage::Format_RGB32);
      bitmap.fill(Qt::magenta);
      return bitmap;
    };
    EXPECT_EQ(draw(true, used()), draw(false)) << c.what << ", on a used bitmap";
  }
}

// A drawing that names the pixels it paints is composed only there, giving
// the frame a whole composition gives; an empty reach draws nothing.
TEST(ImageView, ADrawingIsComposedOnlyWhereItPaints) {
  auto paint = [](QImage &bitmap) {
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 0, 0, 180));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(20.5, 10.25, 30, 20));
  };
  auto draw = [&](std::optional<QRect> reach, BlendMode mode, double alpha) {
    View root(Rect(0, 0, 90, 60));
    root.setBackgroundColor(Colour{0.1f, 0.4f, 0.8f, 1});
    auto iv = std::make_shared<ImageView>(Rect(0, 0, 90, 60));
    iv->setDrawing(makeDrawing(QSize(90, 60), paint, reach));
    iv->setBlendMode(mode);
    iv->setAlpha(alpha);
    root.addSubview(iv);
    return root.renderToImage();
  };
  for (const BlendMode mode : {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::Plus,
                               BlendMode::Difference, BlendMode::Overlay})
    for (const double alpha : {1.0, 0.5})
      EXPECT_EQ(draw(QRect(19, 9, 33, 23), mode, alpha), draw(std::nullopt, mode, alpha))
          << "mode " << int(mode) << ", alpha " << alpha;
  View plain(Rect(0, 0, 90, 60));
  plain.setBackgroundColor(Colour{0.1f, 0.4f, 0.8f, 1});
  EXPECT_EQ(draw(QRect(), BlendMode::Normal, 1), plain.renderToImage());
  // The reach is held to the picture.
  EXPECT_EQ(makeDrawing(QSize(90, 60), paint, QRect(-5, 50, 200, 40))->reach(), QRect(0, 50, 90, 10));
  EXPECT_EQ(makeDrawing(QSize(90, 60), paint)->reach(), QRect(0, 0, 90, 60));
}

// A transparent drawing with a reach is cleared only there while just its
// reach is drawn; the whole picture, once asked for, is transparent outside
// the reach (over memory that held other pixels before) and as painted
// inside. A paint that put another picture in place keeps that picture.
TEST(Drawing, TheWholePictureIsClearOutsideTheReach) {
  const QSize size(64, 48);
  const QColor red(200, 0, 0, 255);
  QImage replacement(size, QImage::Format_ARGB32_Premultiplied);
  replacement.fill(QColor(1, 2, 3, 4));
  struct Case {
    const char *what;
    QRect reach;
    bool replace;
  };
  const Case cases[] = {
      {"a strip in the middle", QRect(5, 20, 40, 10), false},
      {"touching the corner", QRect(0, 0, 10, 10), false},
      {"the bottom rows", QRect(0, 40, 64, 8), false},
      {"nothing", QRect(), false},
      {"a replaced bitmap", QRect(5, 20, 40, 10), true},
  };
  for (const Case &c : cases) {
    {
      // Memory the drawing's bitmap may be given again.
      QImage used(size, QImage::Format_ARGB32_Premultiplied);
      used.fill(QColor(90, 90, 90, 255));
    }
    const DrawingPtr drawing = makeDrawing(
        size,
        [&](QImage &bitmap) {
          if (c.replace) {
            bitmap = replacement;
            return;
          }
          QPainter p(&bitmap);
          p.fillRect(c.reach, red);
        },
        c.reach);
    QImage expected = c.replace ? replacement : QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (!c.replace) {
      expected.fill(Qt::transparent);
      QPainter(&expected).fillRect(c.reach, red);
    }
    const QImage &inReach = drawing->pictureInReach();
    if (!c.reach.isEmpty()) {
      EXPECT_EQ(inReach.copy(c.reach), expected.copy(c.reach)) << c.what;
    }
    EXPECT_EQ(drawing->picture(), expected) << c.what;
  }
}

// A drawing whose paint supplies the whole picture shows that picture itself
// (not a copy); one that supplies nothing or a picture of another size shows
// a clear bitmap of its own size, as a plain drawing that paints nothing.
TEST(Drawing, ASuppliedPictureIsThePictureOrClear) {
  QImage made(30, 20, QImage::Format_ARGB32_Premultiplied);
  made.fill(QColor(10, 20, 30, 200));
  struct Case {
    const char *what;
    QImage supplied;
    bool kept;
  };
  const Case cases[] = {
      {"its own size", made, true},
      {"nothing", QImage(), false},
      {"another size", made.copy(0, 0, 29, 20), false},
  };
  QImage clear(30, 20, QImage::Format_ARGB32_Premultiplied);
  clear.fill(Qt::transparent);
  for (const Case &c : cases) {
    int calls = 0;
    const DrawingPtr drawing = makeSuppliedDrawing(QSize(30, 20), [&](QImage &bitmap) {
      ++calls;
      EXPECT_TRUE(bitmap.isNull()) << c.what << ": nothing is made before paint";
      bitmap = c.supplied;
    });
    const QImage &picture = drawing->picture();
    EXPECT_EQ(calls, 1) << c.what;
    if (c.kept) {
      EXPECT_EQ(picture.constBits(), made.constBits()) << c.what;
    } else {
      EXPECT_EQ(picture, clear) << c.what;
    }
  }
}

// A picture resampled at the same place frame after frame is drawn through
// a copy made once: every frame must be the one a fresh view draws, also
// after the picture, its place or its size changed, and where its edges
// fall between pixels.
TEST(ImageView, APictureShownAtTheSamePlaceDrawsTheSameFramesAfterEachChange) {
  auto pattern = [](int w, int h, int seed) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img.setPixel(x, y,
                     qPremultiply(qRgba((x * seed) & 255, (y * 7) & 255, 40 * seed, 120 + (x + y) % 136)));
    return img;
  };
  auto scene = [](const QImage &picture, const Rect &frame, std::shared_ptr<ImageView> *view = nullptr) {
    auto root = std::make_shared<View>(Rect(0, 0, 160, 120));
    root->setClipsToBounds(true);
    root->setBackgroundColor(Colour{0.3f, 0.6f, 0.9f, 1});
    root->addSubview(box(Rect(0, 0, 80, 120), Colour{1, 0.5f, 0, 1}));
    auto iv = std::make_shared<ImageView>(frame);
    iv->setImage(picture);
    root->addSubview(iv);
    if (view) *view = iv;
    return root;
  };
  std::shared_ptr<ImageView> view;
  const auto root = scene(pattern(64, 48, 3), Rect(10, 6, 100, 75), &view);
  struct Step {
    const char *what;
    std::function<void()> change;
  } steps[] = {
      {"as it was", [] {}},
      {"another picture", [&] { view->setImage(pattern(64, 48, 5)); }},
      {"moved by a pixel", [&] { view->setFrame(Rect(11, 6, 100, 75)); }},
      {"grown", [&] { view->setFrame(Rect(11, 6, 120, 90)); }},
      {"a picture without alpha",
       [&] { view->setImage(pattern(64, 48, 2).convertToFormat(QImage::Format_RGB32)); }},
      {"between pixels", [&] { view->setFrame(Rect(11.5, 6.25, 100.3, 75.6)); }},
      {"past the edge", [&] { view->setFrame(Rect(-10.5, 6.25, 100.3, 75.6)); }},
      {"thinner than two pixels", [&] { view->setFrame(Rect(20.5, 6.25, 1.25, 75.6)); }},
      {"shrunk below the picture's size", [&] { view->setFrame(Rect(11, 6, 40, 30)); }},
  };
  for (const Step &s : steps) {
    s.change();
    const QImage expected = scene(view->image(), view->frame())->renderToImage();
    // Drawn directly, then through the copy, then from it; and so is a
    // snapshot, which shares the copy.
    for (int frame = 0; frame < 3; ++frame)
      EXPECT_EQ(root->renderToImage(), expected) << s.what << ", frame " << frame;
    EXPECT_EQ(root->snapshot()->renderToImage(), expected) << s.what << ", snapshot";
  }
}
