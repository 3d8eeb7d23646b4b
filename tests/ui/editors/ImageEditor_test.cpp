// Pictures for image parameters: the row's picking, storing, removing and
// renumbering through edits, and the crop screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>

#include "EditorTestSupport.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "support/TempDir.h"
#include "ui/editors/PictureRow.h"

using namespace edtest;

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

// The picture row of `p`, its edits applied by the bench.
std::unique_ptr<PictureRow> rowFor(const ThemeParameterPtr &p, EditBench &bench, QWidget *parent = nullptr) {
  bench.provider->parameters.resize(std::max<size_t>(bench.provider->parameters.size(), p->index + 1));
  bench.provider->parameters[p->index] = p;
  auto row = std::make_unique<PictureRow>(p, parent);
  bench.attach(row.get());
  return row;
}

}  // namespace

TEST(ImageEditor, PicksAndStoresWithItsOwnProportions) {
  qtest::TempHome home;
  EditBench bench;
  auto p = makeOptionalImageParameter("Logo", 5, "Cover1.png", -1.0f);
  auto row = rowFor(p, bench);
  PickFile pick(writePicture(home, "a.png", {500, 500}));
  row->thumbnail()->click();
  EXPECT_EQ(bench.take(), QStringList{"picture 5 -1"});
  EXPECT_TRUE(row->cropScreen() == nullptr);  // no framing asked for
  EXPECT_EQ(p->valueString, "image5.png.quad");
  EXPECT_EQ(storedSize("image5.png.quad"), QSize(1080, 1080));
  EXPECT_FALSE(row->thumbnail()->icon().isNull());

  row->clearButton()->click();
  EXPECT_EQ(bench.take(), QStringList{"value 5 nil"});
  EXPECT_FALSE(p->valueString.has_value());
  EXPECT_TRUE(row->thumbnail()->icon().isNull());
}

TEST(ImageEditor, UnreadablePictureIsRefusedAndNothingChanges) {
  qtest::TempHome home;
  EditBench bench;
  auto p = makeImageParameter("Images", 0, "Horizon.png", true, true, 0.5625f);
  p->valueList->push_back(Value::fromString("Horizon.png"));
  auto row = rowFor(p, bench);
  QFile bad(home.file("broken.jpg"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("this is not a picture");
  bad.close();
  PickFile pick(home.file("broken.jpg"));
  for (QPushButton *b : {row->thumbnail(), row->listThumbnail(0), row->addButton()}) {
    b->click();
    EXPECT_TRUE(bench.messages.isEmpty());
    EXPECT_TRUE(row->lastError().contains("broken.jpg"));
    EXPECT_TRUE(row->cropScreen() == nullptr);
  }
  EXPECT_EQ(p->valueString, "Horizon.png");
  EXPECT_EQ(p->valueList->size(), 1u);
  EXPECT_FALSE(QFile::exists(WritableFolder::getWritablePath() + "image0.png"));
}

TEST(ImageEditor, CropScreenAcceptsOrCancels) {
  qtest::TempHome home;
  EditBench bench;
  auto p = makeImageParameter("Images", 0, "Horizon.png", true, true, 0.5625f);
  QWidget window;
  window.resize(800, 600);
  auto owned = rowFor(p, bench, &window);
  PictureRow *row = owned.get();
  window.show();
  PickFile pick(writePicture(home, "photo.png", {1200, 1200}));

  // Cancel: nothing stored, nothing sent.
  row->addButton()->click();
  ASSERT_NE(row->cropScreen(), nullptr);
  EXPECT_EQ(row->cropScreen()->geometry(), window.rect());  // covers the window
  QTest::keyClick(row->cropScreen(), Qt::Key_Escape);
  EXPECT_TRUE(bench.messages.isEmpty());
  EXPECT_TRUE(p->valueList->empty());
  EXPECT_FALSE(QFile::exists(WritableFolder::getWritablePath() + "image0_0.png"));

  // Accept: a new list entry.
  row->addButton()->click();
  ASSERT_NE(row->cropScreen(), nullptr);
  QTest::keyClick(row->cropScreen(), Qt::Key_Return);
  EXPECT_EQ(bench.take(), QStringList{"picture 0 0"});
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
  CropScreen view(QRect(0, 0, 800, 600), img, 0.5625f, [&](const QImage &) { called = true; });
  EXPECT_EQ(view.origImage().height(), 1200);
  EXPECT_EQ(view.coverView()->getCoverRect(), QRectF(0, 75, 800, 450));
  EXPECT_DOUBLE_EQ(view.minZoom(), 1.0);
  view.zoomBy(-5);
  EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
  view.zoomBy(100);
  EXPECT_DOUBLE_EQ(view.zoom(), 20.0);
  view.zoomBy(-18.5);
  // Panning far right snaps back so the window stays covered.
  view.panBy(5000, 5000);
  const QRectF shown =
      CropScreen::getImageRect(view.imageViewFrame().size(), QSizeF(view.origImage().size()))
          .translated(view.imageViewFrame().topLeft());
  EXPECT_TRUE(shown.contains(view.coverView()->getCoverRect()));
  EXPECT_DOUBLE_EQ(shown.left(), 0);
  EXPECT_FALSE(called);
}

TEST(ImageEditor, SmallPictureIsScaledUpAndWideFrameNeedsMoreZoom) {
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::green);
  CropScreen view(QRect(0, 0, 800, 600), img, 1.0f, [](const QImage &) {});
  EXPECT_EQ(view.origImage().size(), QSize(1440, 1080));
  EXPECT_DOUBLE_EQ(view.minZoom(), 1.0 / 0.75);  // fitted to the width it would not cover a square window
}

TEST(ImageEditor, RemovingEntryZeroRenamesTheLaterFiles) {
  qtest::TempHome home;
  EditBench bench;
  auto p = makeImageParameter("Images", 2, "Horizon.png", true, true, 0.5625f);
  addStoredPictures(*p, {Qt::red, Qt::green, Qt::blue});
  p->valueList->push_back(Value::fromString("Horizon.png"));  // a shipped picture keeps its name
  auto row = rowFor(p, bench);
  row->removeButtons()[0]->click();
  ASSERT_EQ(p->valueList->size(), 3u);
  EXPECT_EQ((*p->valueList)[0].toString(), "image2_0.png");
  EXPECT_EQ((*p->valueList)[1].toString(), "image2_1.png");
  EXPECT_EQ((*p->valueList)[2].toString(), "Horizon.png");
  EXPECT_EQ(QImage(WritableFolder::getWritablePath() + "image2_0.png").pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(QImage(WritableFolder::getWritablePath() + "image2_1.png").pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_FALSE(QFile::exists(WritableFolder::getWritablePath() + "image2_2.png"));
  EXPECT_EQ(bench.take(), QStringList{"remove picture 2 0"});
  EXPECT_EQ(row->listItems().size(), 3u);
}

TEST(ImageEditor, FullListHidesAddAndReplacingRewritesTheSlot) {
  qtest::TempHome home;
  EditBench bench;
  auto p = makeImageParameter("Images", 1, "Horizon.png", true, true, -1.0f);
  for (int k = 0; k < 5; ++k) p->valueList->push_back(Value::fromString("Horizon.png"));
  auto row = rowFor(p, bench);
  row->show();
  EXPECT_FALSE(row->addButton()->isVisible());
  PickFile pick(writePicture(home, "wide.png", {1600, 900}));
  row->listThumbnail(2)->click();
  EXPECT_EQ((*p->valueList)[2].toString(), "image1_2.png");
  EXPECT_EQ(storedSize("image1_2.png"), QSize(1920, 1080));
  EXPECT_EQ(bench.take(), QStringList{"picture 1 2"});
  // A picture for a sixth entry is refused: the list is full.
  row->choosePicture(5);
  EXPECT_EQ(p->valueList->size(), 5u);
  ASSERT_EQ(bench.failures.size(), 1u);
  EXPECT_TRUE(bench.editing.undoStack()->count() == 1);
}
