#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include "scene/ImageUtils.h"
#include "support/FixedThemeSettings.h"
#include "support/TempDir.h"
#include "themes/framework/ImageStore.h"

namespace {

// A blue picture with red bands of the given thickness along two opposite
// sides: whatever a centred crop removes is red.
QImage banded(int w, int h, int band, bool horizontalBands) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::blue);
  QPainter p(&img);
  if (horizontalBands) {
    p.fillRect(0, 0, w, band, Qt::red);
    p.fillRect(0, h - band, w, band, Qt::red);
  } else {
    p.fillRect(0, 0, band, h, Qt::red);
    p.fillRect(w - band, 0, band, h, Qt::red);
  }
  return img;
}

bool blueish(QRgb c) {
  return qBlue(c) > 200 && qRed(c) < 60;
}

}  // namespace

TEST(ImageStore, SavedPicturesAreFittedCroppedAroundTheCentreAndNamed) {
  qtest::TempHome home;
  struct Case {
    QSize picture;
    float r;
    int slot;
    int band;  // rows/columns a centred crop removes, in the picture's pixels
    bool horizontalBands;
    QString name;
    QSize stored;
  };
  const Case cases[] = {
      // 1440 x 1080 after fitting, 135 rows cut at top and bottom (375 of 3000).
      {{4000, 3000}, 0.5625f, -1, 375, true, "image3.png", {1440, 810}},
      // The square companion: 1080 x 1080, 180 columns cut each side (500 of 4000).
      {{4000, 3000}, 1.0f, -1, 500, false, "image3.png.quad", {1080, 1080}},
      // 1920 x 640, cropped to 640 / 0.5625 = 1137.8 wide around the centre.
      {{3000, 1000}, 0.5625f, 2, 611, false, "image3_2.png", {1138, 640}},
      // Own ratio: 540 x 1080, no crop.
      {{1000, 2000}, -1.0f, 0, 0, true, "image3_0.png", {540, 1080}},
      // Own ratio of a square: scaled up and stored under the square name.
      {{500, 500}, -1.0f, -1, 0, true, "image3.png.quad", {1080, 1080}},
      // Exactly the target ratio: only fitted.
      {{3840, 2160}, 0.5625f, 1, 0, true, "image3_1.png", {1920, 1080}},
  };
  for (const Case &c : cases) {
    const QImage picture = banded(c.picture.width(), c.picture.height(), c.band, c.horizontalBands);
    const QString name = saveImageWithAR(picture, c.r, 3, c.slot);
    EXPECT_EQ(name, c.name);
    const QImage stored = scene::loadImage(home.file(name));
    ASSERT_FALSE(stored.isNull()) << name.toStdString();
    EXPECT_EQ(stored.size(), c.stored) << name.toStdString();
    // Nothing of the red bands is left near the edges, and the middle is kept.
    const int w = stored.width(), h = stored.height();
    for (QPoint p :
         {QPoint(3, 3), QPoint(w - 4, h - 4), QPoint(w / 2, 3), QPoint(3, h / 2), QPoint(w / 2, h / 2)})
      EXPECT_TRUE(blueish(stored.pixel(p))) << name.toStdString() << " at " << p.x() << "," << p.y();
  }
  EXPECT_TRUE(saveImageWithAR(QImage(), 1.0f, 0, -1).isEmpty());
}

TEST(ImageStore, SaveGeometryFollowsTheFloatSteps) {
  const ImageSaveGeometry g = imageSaveGeometry({3000, 1000}, 0.5625f);
  // 1000 x (1920 / 3000 as a float) is a hair below 640.
  EXPECT_EQ(g.scaled.width, 1920);
  EXPECT_NEAR(g.scaled.height, 640, 1e-4);
  EXPECT_NEAR(g.crop.width, 640 / 0.5625, 1e-3);
  EXPECT_NEAR(g.crop.height, 640, 1e-4);
  EXPECT_NEAR(g.crop.x + g.crop.width / 2, 960, 1e-9);
  EXPECT_FALSE(g.quad);
  const ImageSaveGeometry small = imageSaveGeometry({800, 600}, 0.5625f);
  EXPECT_EQ(small.scaled, (Size{800, 600}));  // smaller pictures are not scaled up
  EXPECT_EQ(small.crop, Rect(0, 75, 800, 450));
  // A ratio of 0 keeps the picture instead of cropping it to nothing.
  EXPECT_EQ(imageSaveGeometry({1000, 2000}, 0.0f).crop, Rect(0, 0, 540, 1080));
}

TEST(ImageStore, RemovingAListSlotMovesTheLaterFilesDown) {
  qtest::TempHome home;
  ThemeParameter p;
  p.index = 3;
  p.aspectRatio = 0.5625f;
  p.valueList = std::vector<Value>{};
  for (int k = 0; k < 3; ++k) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(QColor(k * 100, 0, 0));
    const QString name = saveImageWithAR(img, 0.5625f, 3, k);
    ASSERT_EQ(name, QString("image3_%1.png").arg(k));
    saveImageWithAR(img, 1.0f, 3, k);
    p.valueList->push_back(Value::fromString(name));
  }
  int saves = 0;
  ASSERT_TRUE(removeImageListSlot(p, 1, [&] { ++saves; }));
  ASSERT_EQ(p.valueList->size(), 2u);
  EXPECT_EQ((*p.valueList)[0].toString(), "image3_0.png");
  EXPECT_EQ((*p.valueList)[1].toString(), "image3_1.png");
  EXPECT_EQ(saves, 1);
  // Slot 1's file now holds the former slot-2 picture; slot 2's name is gone.
  EXPECT_EQ(qRed(scene::loadImage(home.file("image3_1.png")).pixel(0, 0)), 200);
  EXPECT_FALSE(QFile::exists(home.file("image3_2.png")));
  // Square companions keep their names.
  EXPECT_TRUE(QFile::exists(home.file("image3_2.png.quad")));

  // Removing the last entry leaves its file; out of range changes nothing.
  ASSERT_TRUE(removeImageListSlot(p, 1));
  EXPECT_EQ(p.valueList->size(), 1u);
  EXPECT_TRUE(QFile::exists(home.file("image3_1.png")));
  EXPECT_FALSE(removeImageListSlot(p, 5));
  EXPECT_FALSE(removeImageListSlot(p, -1));
  EXPECT_EQ(p.valueList->size(), 1u);
}

TEST(ImageStore, RemovingKeepsDefaultPicturesAndFilesAlreadyInPlace) {
  qtest::TempHome home;
  ThemeParameter p;
  p.index = 0;
  p.aspectRatio = 1.0f;
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::green);
  ASSERT_TRUE(scene::writePngAtomically(img, home.file("image0_0.png.quad")));
  // Entry 1 is a default picture from the resources, entry 2 already carries
  // the name slot 0 would get.
  p.valueList = std::vector<Value>{Value::fromString("gone.png"), Value::fromString("Horizon.png"),
                                   Value::fromString("image0_0.png.quad")};
  ASSERT_TRUE(removeImageListSlot(p, 0));
  EXPECT_EQ((*p.valueList)[0].toString(), "Horizon.png");
  EXPECT_EQ((*p.valueList)[1].toString(), "image0_1.png.quad");
  EXPECT_TRUE(QFile::exists(home.file("image0_1.png.quad")));
}

TEST(ImageStore, BlurredCopiesAreWrittenUnderTheirCacheName) {
  qtest::TempHome home;
  EXPECT_EQ(cachedFilename("Horizon.png"), "blr_Horizon.png");
  QImage img(60, 40, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter(&img).fillRect(0, 0, 30, 40, Qt::white);

  ASSERT_TRUE(writeBlurredCopy(img, 1.0, "a.png"));
  EXPECT_EQ(scene::loadImage(home.file("blr_a.png")).convertToFormat(QImage::Format_RGB32), img);
  ASSERT_TRUE(writeBlurredCopy(img, 5.0, "a.png"));
  const QImage blurred = scene::loadImage(home.file("blr_a.png"));
  EXPECT_EQ(blurred.size(), img.size());
  EXPECT_GT(qRed(blurred.pixel(31, 20)), 60);  // the edge is soft
  EXPECT_LT(qRed(blurred.pixel(28, 20)), 250);
  EXPECT_FALSE(writeBlurredCopy(QImage(), 5.0, "b.png"));
  EXPECT_FALSE(QFile::exists(home.file("blr_b.png")));

  ThemeParameter p;
  p.valueString = "one.png";
  p.valueList = std::vector<Value>{Value::fromString("two.png"), Value::fromString("missing.png")};
  QStringList loaded;
  const int n = writeBlurredCopies(p, 3.0, [&](const QString &name) {
    loaded << name;
    return name == "missing.png" ? QImage() : img;
  });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(loaded, (QStringList{"one.png", "two.png", "missing.png"}));
  EXPECT_TRUE(QFile::exists(home.file("blr_one.png")));
  EXPECT_TRUE(QFile::exists(home.file("blr_two.png")));
  EXPECT_FALSE(QFile::exists(home.file("blr_missing.png")));
}

// A blurred copy just written is kept as its file reads back (the same format
// and pixels, translucent or not), so themes need not decode it; a picture
// written unblurred is read from its file, and so is a copy whose file was
// replaced since.
TEST(ImageStore, WrittenCopiesAreKeptAsTheirFilesReadBack) {
  qtest::TempHome home;
  QImage translucent(61, 37, QImage::Format_ARGB32);
  quint32 seed = 3;
  for (int y = 0; y < translucent.height(); ++y)
    for (int x = 0; x < translucent.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      translucent.setPixel(x, y, qRgba(seed >> 24, seed >> 16, seed >> 8, (x * 37 + y * 11) % 256));
    }
  const QImage opaque = banded(60, 40, 6, true);
  struct Case {
    const char *name;
    QImage picture;
    double radius;
    bool kept;
  };
  for (const Case &c :
       {Case{"translucent.png", translucent, 4.0, true}, Case{"opaque.png", opaque, 9.0, true},
        Case{"unblurred.png", translucent, 1.0, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeBlurredCopy(c.picture, c.radius, c.name));
    const QString path = home.file(cachedFilename(c.name));
    const QImage fromFile = scene::readBoundedPicture(path);
    const QImage kept = writtenCopyInMemory(path);
    ASSERT_EQ(kept.isNull(), !c.kept);
    if (!c.kept) continue;
    EXPECT_EQ(kept.format(), fromFile.format());
    EXPECT_EQ(kept, fromFile);
  }
  const QString replaced = home.file(cachedFilename("opaque.png"));
  ASSERT_TRUE(scene::writePngAtomically(banded(30, 20, 2, false), replaced, 50));
  EXPECT_TRUE(writtenCopyInMemory(replaced).isNull());
  EXPECT_FALSE(writtenCopyInMemory(home.file(cachedFilename("translucent.png"))).isNull());
}

// The pictures go to the folder the themes are given; without one the copy is
// kept in memory and nothing is written.
TEST(ImageStore, WritesIntoTheGivenWritableFolder) {
  qtest::TempHome home;
  qtest::TempHome other;
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  ThemeSettings settings;
  settings.writableFolder = other.path();
  qtest::FixedThemeSettings fixed(settings);
  ASSERT_TRUE(writeBlurredCopy(img, 1.0, "a.png"));
  EXPECT_TRUE(QFile::exists(other.file("blr_a.png")));
  EXPECT_FALSE(QFile::exists(home.file("blr_a.png")));

  fixed.set(ThemeSettings{});
  EXPECT_TRUE(derivedPictureInMemory(cachedFilename("b.png")).isNull());
  EXPECT_TRUE(writeBlurredCopy(img, 1.0, "b.png"));
  EXPECT_FALSE(QFile::exists(other.file("blr_b.png")));
  EXPECT_FALSE(derivedPictureInMemory(cachedFilename("b.png")).isNull());
  QString why;
  EXPECT_TRUE(saveImageWithAR(img, 0, 0, -1, &why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
}

TEST(ImageStore, TellsWhichFilesAreAParametersPictures) {
  struct Case {
    const char *name;
    bool ofParameter3;
  } cases[] = {
      {"image3.png", true},          {"image3_0.png", true},          {"image3_12.png.quad", true},
      {"blr_image3_2.png", true},    {"blr_image3.png.quad", true},   {"image31.png", false},
      {"image3_.png", false},        {"image3_x.png", false},         {"image13_1.png", false},
      {"blr_blr_image3.png", false}, {"image3.png.quad.quad", false}, {"Horizon.png", false},
  };
  for (const Case &c : cases) EXPECT_EQ(isStoredPictureOf(c.name, 3), c.ofParameter3) << c.name;
  // Every name the store makes for the parameter is recognised.
  for (int slot : {-1, 0, 7})
    for (bool square : {false, true}) {
      const QString name = imageFileName(3, slot, square);
      EXPECT_TRUE(isStoredPictureOf(name, 3)) << name.toStdString();
      EXPECT_TRUE(isStoredPictureOf(cachedFilename(name), 3)) << name.toStdString();
      EXPECT_FALSE(isStoredPictureOf(name, 4)) << name.toStdString();
    }
}
