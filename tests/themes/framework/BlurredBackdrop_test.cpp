/*
 * Tests a backdrop that stacks two views on a parent: the picture being left below and the picture
 * being reached above. Each picture is read through a loader callback under a "blr_"-prefixed
 * name, and only when its name changes. The upper view fades in by the transition factor, and both
 * views scale about the frame's centre by a zoom. The fixture's loader records every requested
 * name, so tests can count reads.
 */
#include "themes/framework/BlurredBackdrop.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QStringList>

namespace {

// A backdrop whose pictures are made on request: "blr_" names give a 4 x 4
// picture of a colour taken from the name; every request is recorded.
struct Fixture {
  QStringList asked;
  // A loader that returns a null image for the missing name and a 4 x 4 fill otherwise: red when
  // the name contains "red", blue for any other name.
  BlurredBackdrop backdrop{[this](const QString &name) {
    asked << name;
    if (name == "blr_missing.png") return QImage();
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(name.contains("red") ? Qt::red : Qt::blue);
    return image;
  }};
  scene::ViewPtr parent = std::make_shared<scene::View>(Rect(0, 0, 400, 200));

  // Attaching adds both views to the parent before any test runs.
  Fixture() { backdrop.attach(*parent, Rect(0, 0, 400, 200)); }
};

// A null name leaves that value unset, and factor is how far the reached picture has faded in.
TransitionInfo lookup(const char *current, const char *previous, float factor) {
  TransitionInfo info;
  if (current) info.current = Value::fromString(current);
  if (previous) info.previous = Value::fromString(previous);
  info.factor = factor;
  return info;
}

}  // namespace

TEST(BlurredBackdrop, AttachAddsThePictureBeingLeftUnderTheOneReached) {
  Fixture f;
  // The view being left sits first, below, and the reached view sits above it; attaching loads
  // nothing.
  ASSERT_EQ(f.parent->subviews().size(), 2u);
  EXPECT_EQ(f.parent->subviews()[0], f.backdrop.lastView());
  EXPECT_EQ(f.parent->subviews()[1], f.backdrop.currentView());
  EXPECT_EQ(f.backdrop.currentView()->frame(), Rect(0, 0, 400, 200));
  EXPECT_FALSE(f.backdrop.currentName());
  EXPECT_TRUE(f.asked.isEmpty());

  // Resizing the frame also resizes the view being left.
  f.backdrop.setFrame(Rect(0, 0, 800, 400));
  EXPECT_EQ(f.backdrop.lastView()->frame(), Rect(0, 0, 800, 400));
}

TEST(BlurredBackdrop, CopiesAreLoadedOnlyWhenANameChanges) {
  Fixture f;
  // The reached picture is read first, then the one being left.
  f.backdrop.update(lookup("red.png", "blue.png", 0.25f), 1, Rect(0, 0, 400, 200));
  EXPECT_EQ(f.asked, (QStringList{"blr_red.png", "blr_blue.png"}));
  EXPECT_EQ(f.backdrop.currentName(), QString("red.png"));
  EXPECT_EQ(f.backdrop.lastName(), QString("blue.png"));
  EXPECT_EQ(QColor(f.backdrop.currentView()->image().pixel(0, 0)), QColor(Qt::red));
  EXPECT_EQ(QColor(f.backdrop.lastImage().pixel(0, 0)), QColor(Qt::blue));
  // The picture reached fades in over the one left.
  EXPECT_FLOAT_EQ(f.backdrop.currentView()->alpha(), 0.25f);
  // The view being left stays fully opaque underneath.
  EXPECT_FLOAT_EQ(f.backdrop.lastView()->alpha(), 1.0f);

  // Same names: nothing is read again; a lookup without a previous value
  // keeps the picture being left.
  f.backdrop.update(lookup("red.png", nullptr, 1), 1, Rect(0, 0, 400, 200));
  EXPECT_EQ(f.asked.size(), 2);
  EXPECT_EQ(f.backdrop.lastName(), QString("blue.png"));
  // A factor of 1 shows the reached picture fully.
  EXPECT_FLOAT_EQ(f.backdrop.currentView()->alpha(), 1.0f);

  // After forget the next frame reads both again.
  f.backdrop.forget();
  f.backdrop.update(lookup("red.png", "blue.png", 0.5f), 1, Rect(0, 0, 400, 200));
  EXPECT_EQ(f.asked.size(), 4);
}

TEST(BlurredBackdrop, AMissingCopyLeavesTheViewEmpty) {
  Fixture f;
  // The name is still recorded even though the loader gave a null image.
  f.backdrop.update(lookup("missing.png", nullptr, 1), 1, Rect(0, 0, 400, 200));
  EXPECT_EQ(f.backdrop.currentName(), QString("missing.png"));
  EXPECT_TRUE(f.backdrop.currentImage().isNull());
  EXPECT_TRUE(f.backdrop.currentView()->image().isNull());
}

TEST(BlurredBackdrop, ReloadReadsTheNamedPicturesAgain) {
  Fixture f;
  f.backdrop.update(lookup("red.png", nullptr, 1), 1, Rect(0, 0, 400, 200));
  f.asked.clear();
  // Nothing left behind yet: only the current picture is read.
  f.backdrop.reload();
  EXPECT_EQ(f.asked, QStringList{"blr_red.png"});

  f.backdrop.update(lookup("blue.png", "red.png", 0.5f), 1, Rect(0, 0, 400, 200));
  f.asked.clear();
  f.backdrop.reload();
  EXPECT_EQ(f.asked, (QStringList{"blr_blue.png", "blr_red.png"}));
}

TEST(BlurredBackdrop, ZoomScalesBothPicturesAboutTheCentre) {
  Fixture f;
  // A zoom of 1.4 gives 560 x 280 bounds for both views, with the centre kept at 200, 100.
  f.backdrop.update(lookup("red.png", "blue.png", 0.5f), 1.4f, Rect(0, 0, 400, 200));
  for (const auto &view : {f.backdrop.currentView(), f.backdrop.lastView()}) {
    EXPECT_NEAR(view->bounds().width, 1.4 * 400, 1e-3);
    EXPECT_NEAR(view->bounds().height, 1.4 * 200, 1e-3);
    EXPECT_EQ(view->center(), (Point{200, 100}));
  }
  // A zoom of 1 restores the bounds to the frame.
  f.backdrop.update(lookup("red.png", "blue.png", 0.5f), 1, Rect(0, 0, 400, 200));
  EXPECT_EQ(f.backdrop.currentView()->bounds(), Rect(0, 0, 400, 200));
}
