// Pictures for image parameters: the sizes, crops and names of stored
// pictures, the row's picking, storing, removing and renumbering, and the
// crop screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>

#include "EditorTestSupport.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "support/TempDir.h"
#include "ui/editors/ImageSaving.h"
#include "ui/editors/ParameterViewImage.h"

using namespace edtest;
using namespace editors;

namespace {

QString writePicture(const qtest::TempHome &home, const QString &name, QSize size, QColor colour = Qt::red) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(colour);
  const QString path = home.file(QStringLiteral("in/") + name);
  QDir().mkpath(home.file("in"));
  EXPECT_TRUE(img.save(path));
  return path;
}

QSize storedSize(const QString &name) {
  return QImageReader(WritableFolder::getWritablePath() + name).size();
}

}  // namespace

TEST(ImageSaving, SizesCropsAndNames) {
  struct Case {
    QSize in;
    float aspect;
    QSize scaled;
    QSize crop;
    bool square;
  } cases[] = {
      {{4000, 3000}, 0.5625f, {1440, 1080}, {1440, 810}, false},
      {{4000, 3000}, 1.0f, {1440, 1080}, {1080, 1080}, true},
      {{3000, 1000}, 0.5625f, {1920, 640}, {1138, 640}, false},
      {{500, 500}, -1.0f, {1080, 1080}, {1080, 1080}, true},  // own proportions: 1080 high
      {{800, 450}, 0.5625f, {800, 450}, {800, 450}, false},   // small and already right: untouched
  };
  for (const Case &c : cases) {
    const ImageSavePlan plan = planImageSave(c.in.width(), c.in.height(), c.aspect);
    EXPECT_EQ(plan.scaledSize, c.scaled) << c.in.width() << "x" << c.in.height() << " at " << c.aspect;
    EXPECT_EQ(plan.crop.size(), c.crop) << c.in.width() << "x" << c.in.height() << " at " << c.aspect;
    EXPECT_EQ(plan.square, c.square);
  }
  // The crop is centred.
  EXPECT_EQ(planImageSave(4000, 3000, 0.5625f).crop.topLeft(), QPoint(0, 135));
  EXPECT_EQ(storedImageName(3, -1, false), "image3.png");
  EXPECT_EQ(storedImageName(3, 2, false), "image3_2.png");
  EXPECT_EQ(storedImageName(3, -1, true), "image3.png.quad");
  EXPECT_EQ(storedImageName(3, 2, true), "image3_2.png.quad");
}

TEST(ImageSaving, WritesTheCroppedPicture) {
  qtest::TempHome home;
  QImage img(4000, 3000, QImage::Format_RGB32);
  img.fill(Qt::blue);
  EXPECT_EQ(saveImageWithAR(img, 0.5625f, 4, -1), "image4.png");
  EXPECT_EQ(storedSize("image4.png"), QSize(1440, 810));
  EXPECT_EQ(saveImageWithAR(img, 1, 4, 1), "image4_1.png.quad");
  EXPECT_EQ(storedSize("image4_1.png.quad"), QSize(1080, 1080));
  QString error;
  EXPECT_TRUE(saveImageWithAR(QImage(), 1, 4, 1, &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

TEST(ImageEditor, PicksAndStoresWithItsOwnProportions) {
  qtest::TempHome home;
  RecordingDelegate d;
  auto p = makeOptionalImageParameter("Logo", 5, "Cover1.png", -1.0f);
  ParameterViewImage row(p);
  row.setDelegate(&d);
  PickFile pick(writePicture(home, "a.png", {500, 500}));
  row.button->click();
  EXPECT_EQ(d.messages, QStringList{"value 5 string:image5.png.quad"});
  EXPECT_EQ(storedSize("image5.png.quad"), QSize(1080, 1080));
  EXPECT_TRUE(row.resizer.isNull());  // no framing asked for

  d.messages.clear();
  p->valueString = "image5.png.quad";
  row.removeButton->click();
  EXPECT_EQ(d.messages, QStringList{"value 5 nil"});
}

TEST(ImageEditor, UnreadablePictureIsRefusedAndNothingChanges) {
  qtest::TempHome home;
  RecordingDelegate d;
  auto p = makeImageParameter("Images", 0, "Horizon.png", true, true, 0.5625f);
  p->valueList->push_back(Value::fromString("Horizon.png"));
  ParameterViewImage row(p);
  row.setDelegate(&d);
  QFile bad(home.file("broken.jpg"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("this is not a picture");
  bad.close();
  PickFile pick(home.file("broken.jpg"));
  for (QPushButton *b : {row.button, row.listItems[0], row.addImageButton}) {
    b->click();
    EXPECT_TRUE(d.messages.isEmpty());
    EXPECT_TRUE(row.lastError().contains("broken.jpg"));
    EXPECT_TRUE(row.resizer.isNull());
  }
  EXPECT_EQ(p->valueString, "Horizon.png");
  EXPECT_EQ(p->valueList->size(), 1u);
  EXPECT_FALSE(QFile::exists(WritableFolder::getWritablePath() + "image0.png"));
}

TEST(ImageEditor, CropScreenAcceptsOrCancels) {
  qtest::TempHome home;
  RecordingDelegate d;
  auto p = makeImageParameter("Images", 0, "Horizon.png", true, true, 0.5625f);
  QWidget window;
  window.resize(800, 600);
  auto *row = new ParameterViewImage(p, &window);
  row->setDelegate(&d);
  window.show();
  PickFile pick(writePicture(home, "photo.png", {1200, 1200}));

  // Cancel: nothing stored, nothing sent.
  row->addImageButton->click();
  ASSERT_FALSE(row->resizer.isNull());
  EXPECT_EQ(row->resizer->geometry(), window.rect());  // covers the window
  QTest::keyClick(row->resizer, Qt::Key_Escape);
  EXPECT_TRUE(d.messages.isEmpty());
  EXPECT_TRUE(p->valueList->empty());
  EXPECT_FALSE(QFile::exists(WritableFolder::getWritablePath() + "image0_0.png"));

  // Accept: a new list entry.
  row->addImageButton->click();
  ASSERT_FALSE(row->resizer.isNull());
  QTest::keyClick(row->resizer, Qt::Key_Return);
  EXPECT_EQ(d.messages, QStringList{"value 0 string:Horizon.png"});
  ASSERT_EQ(p->valueList->size(), 1u);
  EXPECT_EQ((*p->valueList)[0].toString(), "image0_0.png");
  const QSize stored = storedSize("image0_0.png");
  EXPECT_NEAR(double(stored.height()) / stored.width(), 0.5625, 0.01);
  EXPECT_TRUE(QFile::exists(WritableFolder::getWritablePath() + "image0_0.png.quad"));
}

TEST(ImageEditor, CropScreenZoomLimitsAndCoveredWindow) {
  // A square picture on a 800 x 600 screen, framed at 16:9.
  QImage img(1200, 1200, QImage::Format_RGB32);
  img.fill(Qt::green);
  bool called = false;
  ImageResizerView view(QRect(0, 0, 800, 600), img, 0.5625f, [&](const QImage &) { called = true; });
  EXPECT_EQ(view.origImage().height(), 1200);
  EXPECT_EQ(view.coverView->getCoverRect(), QRectF(0, 75, 800, 450));
  EXPECT_DOUBLE_EQ(view.minZoom(), 1.0);
  view.zoomBy(-5);
  EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
  view.zoomBy(100);
  EXPECT_DOUBLE_EQ(view.zoom(), 20.0);
  view.zoomBy(-18.5);
  // Panning far right snaps back so the window stays covered.
  view.panBy(5000, 5000);
  const QRectF shown =
      ImageResizerView::getImageRect(view.imageViewFrame().size(), QSizeF(view.origImage().size()))
          .translated(view.imageViewFrame().topLeft());
  EXPECT_TRUE(shown.contains(view.coverView->getCoverRect()));
  EXPECT_DOUBLE_EQ(shown.left(), 0);
  EXPECT_FALSE(called);
}

TEST(ImageEditor, SmallPictureIsScaledUpAndWideFrameNeedsMoreZoom) {
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::green);
  ImageResizerView view(QRect(0, 0, 800, 600), img, 1.0f, [](const QImage &) {});
  EXPECT_EQ(view.origImage().size(), QSize(1440, 1080));
  EXPECT_DOUBLE_EQ(view.minZoom(), 1.0 / 0.75);  // fitted to the width it would not cover a square window
}

TEST(ImageEditor, RemovingEntryZeroRenamesTheLaterFiles) {
  qtest::TempHome home;
  RecordingDelegate d;
  auto p = makeImageParameter("Images", 2, "Horizon.png", true, true, 0.5625f);
  addStoredPictures(*p, {Qt::red, Qt::green, Qt::blue});
  p->valueList->push_back(Value::fromString("Horizon.png"));  // a shipped picture keeps its name
  ParameterViewImage row(p);
  row.setDelegate(&d);
  row.removeButtons[0]->click();
  ASSERT_EQ(p->valueList->size(), 3u);
  EXPECT_EQ((*p->valueList)[0].toString(), "image2_0.png");
  EXPECT_EQ((*p->valueList)[1].toString(), "image2_1.png");
  EXPECT_EQ((*p->valueList)[2].toString(), "Horizon.png");
  EXPECT_EQ(QImage(WritableFolder::getWritablePath() + "image2_0.png").pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(QImage(WritableFolder::getWritablePath() + "image2_1.png").pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_FALSE(QFile::exists(WritableFolder::getWritablePath() + "image2_2.png"));
  EXPECT_EQ(d.messages, QStringList{"value 2 string:Horizon.png"});
  EXPECT_EQ(row.listItems.size(), 3u);
}

TEST(ImageEditor, FullListHidesAddAndReplacingRewritesTheSlot) {
  qtest::TempHome home;
  RecordingDelegate d;
  auto p = makeImageParameter("Images", 1, "Horizon.png", true, true, -1.0f);
  for (int k = 0; k < 5; ++k) p->valueList->push_back(Value::fromString("Horizon.png"));
  ParameterViewImage row(p);
  row.setDelegate(&d);
  row.show();
  EXPECT_FALSE(row.addImageButton->isVisible());
  PickFile pick(writePicture(home, "wide.png", {1600, 900}));
  row.listItems[2]->click();
  EXPECT_EQ((*p->valueList)[2].toString(), "image1_2.png");
  EXPECT_EQ(storedSize("image1_2.png"), QSize(1920, 1080));
  EXPECT_EQ(d.messages, QStringList{"value 1 string:Horizon.png"});
}

TEST(ImageEditor, RemovingAListPictureSavesTheWorkingState) {
  qtest::TempHome home;
  ThemePtr theme = ThemeManager::createThemeByIndex(0, nullptr, Rect(0, 0, 320, 180), nullptr);
  auto images = theme->getParameterWithIndex(0);
  ASSERT_EQ(images->type, ParameterTypeImage);
  addStoredPictures(*images, {Qt::red, Qt::blue});
  EXPECT_FALSE(WorkingState::getState().has_value());
  ParametersView panel;
  panel.resize(600, 400);
  panel.setParameterProvider(theme);
  dynamic_cast<ParameterViewImage *>(panel.rows()[0])->removeButtons[0]->click();
  EXPECT_EQ(savedListNames(0, 0), QStringList{"image0_0.png"});
}
