// Pictures for image parameters: the row's picking, storing, removing and
// renumbering through edits, and the crop screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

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
  // A dialog of its own, modal to the window, all of it on the screen.
  EXPECT_TRUE(row->cropScreen()->isWindow());
  EXPECT_TRUE(row->cropScreen()->isModal());
  EXPECT_TRUE(row->cropScreen()->screen()->availableGeometry().contains(row->cropScreen()->frameGeometry()));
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

TEST(ImageEditor, CropViewKeepsThePictureCentredAndCoveringTheFrame) {
  // Pictures of several shapes framed at 16:9 and 1:1 in an 800 x 600 view.
  const struct {
    QSize picture;
    float aspect;
    QSize cropAtZoom1;  // the part under the frame before any zoom
  } cases[] = {
      {{1200, 1200}, 0.5625f, {1200, 675}},   // square: full width
      {{1080, 1920}, 0.5625f, {1080, 608}},   // portrait photo: full width, centred
      {{3000, 1200}, 0.5625f, {2133, 1200}},  // panorama: full height
      {{1920, 1080}, 1.0f, {1080, 1080}},     // wide picture in a square frame
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " at " << c.aspect);
    QImage img(c.picture, QImage::Format_RGB32);
    img.fill(Qt::green);
    CropView view(img, c.aspect);
    view.resize(800, 600);
    const QRectF frame = view.window();
    EXPECT_NEAR(frame.height() / frame.width(), c.aspect, 0.01);
    EXPECT_EQ(frame.center(), QRectF(0, 0, 800, 600).center());
    // Centred on the frame, covering it.
    EXPECT_NEAR(view.pictureRect().center().x(), frame.center().x(), 0.5);
    EXPECT_NEAR(view.pictureRect().center().y(), frame.center().y(), 0.5);
    EXPECT_TRUE(view.pictureRect().adjusted(-0.01, -0.01, 0.01, 0.01).contains(frame));
    EXPECT_NEAR(view.cropRect().width(), c.cropAtZoom1.width(), 2);
    EXPECT_NEAR(view.cropRect().height(), c.cropAtZoom1.height(), 2);

    // Zoom stops at 1 and 20; panning far stops with the picture's edge on
    // the frame's.
    view.setZoom(0.2);
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
    view.zoomBy(100);
    EXPECT_DOUBLE_EQ(view.zoom(), CropView::kMaxZoom);
    view.setZoom(2);
    view.panBy(5000, 5000);
    EXPECT_NEAR(view.pictureRect().left(), frame.left(), 0.01);
    EXPECT_NEAR(view.pictureRect().top(), frame.top(), 0.01);
    EXPECT_EQ(view.cropRect().topLeft(), QPoint(0, 0));
    view.panBy(-50000, -50000);
    EXPECT_NEAR(view.pictureRect().right(), frame.right(), 0.01);
    EXPECT_NEAR(view.pictureRect().bottom(), frame.bottom(), 0.01);
    // Resizing keeps the frame's aspect and the picture covering it.
    view.resize(500, 700);
    EXPECT_TRUE(view.pictureRect().adjusted(-0.01, -0.01, 0.01, 0.01).contains(view.window()));
  }
}

TEST(ImageEditor, CropDialogShowsThePictureInTheFrame) {
  // A portrait picture in an orange that differs from the veil and the
  // background, with a blue dot in its middle.
  QImage img(900, 1600, QImage::Format_RGB32);
  img.fill(QColor(230, 120, 30));
  for (int y = 790; y < 810; ++y)
    for (int x = 440; x < 460; ++x) img.setPixelColor(x, y, QColor(20, 40, 220));
  QImage framed;
  bool answered = false;
  auto *dialog = new CropScreen(img, 0.5625f, [&](const QImage &picture) {
    framed = picture;
    answered = true;
  });
  dialog->resize(900, 700);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  const QImage shot = dialog->grab().toImage();
  const qreal dpr = shot.devicePixelRatio();
  CropView *view = dialog->view();
  const QRectF frame = view->window();
  auto colourAt = [&](QPointF inView) {
    const QPoint p = view->mapTo(dialog, inView.toPoint());
    return shot.pixelColor(QPoint(int(p.x() * dpr), int(p.y() * dpr)));
  };
  // The frame's centre shows the picture's centre; inside its corners the
  // picture shows unveiled; outside the frame it is darker.
  EXPECT_EQ(colourAt(frame.center()), QColor(20, 40, 220));
  for (QPointF corner : {frame.topLeft() + QPointF(6, 6), frame.topRight() + QPointF(-6, 6),
                         frame.bottomLeft() + QPointF(6, -6), frame.bottomRight() + QPointF(-6, -6)}) {
    const QColor c = colourAt(corner);
    EXPECT_NEAR(c.red(), 230, 3);
    EXPECT_NEAR(c.green(), 120, 3);
    EXPECT_NEAR(c.blue(), 30, 3);
  }
  EXPECT_LT(colourAt(QPointF(frame.center().x(), frame.top() / 2)).red(), 120);

  // The zoom slider and the wheel zoom the same view.
  dialog->zoomSlider()->setValue(300);
  EXPECT_DOUBLE_EQ(view->zoom(), 3.0);
  QWheelEvent wheel(frame.center(), view->mapToGlobal(frame.center()), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  EXPECT_NEAR(view->zoom(), 3.0 / 1.1, 1e-9);
  EXPECT_EQ(dialog->zoomSlider()->value(), 273);

  QPointer<CropScreen> alive(dialog);
  dialog->accept();
  EXPECT_TRUE(answered);
  EXPECT_NEAR(double(framed.height()) / framed.width(), 0.5625, 0.01);
  // The part around the middle of the picture, with the dot in its middle.
  EXPECT_EQ(framed.pixelColor(framed.width() / 2, framed.height() / 2), QColor(20, 40, 220));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());  // it deletes itself once it has answered
}

TEST(ImageEditor, SmallPictureIsScaledUpBeforeFraming) {
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::green);
  EXPECT_EQ(CropScreen::workingPicture(img).size(), QSize(1440, 1080));
  img = QImage(2000, 1500, QImage::Format_RGB32);
  EXPECT_EQ(CropScreen::workingPicture(img).size(), QSize(2000, 1500));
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
