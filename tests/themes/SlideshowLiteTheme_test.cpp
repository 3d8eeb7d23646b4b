#include "themes/SlideshowLiteTheme.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/ThemeFixture.h"

using namespace themetest;

using enum SlideshowLiteTheme::Param;

namespace {

class SlideshowLiteThemeTest : public ThemeFixture<SlideshowLiteTheme> {
 protected:
  // Two pictures of our own in the writable folder, in slots 1 and 2 only.
  void twoPictures() {
    for (auto [name, colour] : {std::pair{"red.png", Qt::red}, std::pair{"blue.png", Qt::blue}}) {
      QImage img(64, 36, QImage::Format_RGB32);
      img.fill(colour);
      ASSERT_TRUE(img.save(home.file(name)));
    }
    theme->setParameterValue(Value::fromString("red.png"), kImageSlot1);
    theme->setParameterValue(Value::fromString("blue.png"), kImageSlot2);
    for (int i = 2; i < 8; ++i) theme->setParameterValue(std::nullopt, i);
    theme->drawForTime(0);  // the edits' redraw
  }
  QRgb shown(const scene::ImageView &view) {
    return view.image().isNull() ? 0 : view.image().pixel(0, 0) | 0xff000000;
  }
};

// With two pictures they alternate every duration; seeking backwards shows
// the picture of the new time at once; each new picture fades in over the
// first share of its turn, except in the very first turn.
TEST_F(SlideshowLiteThemeTest, RotaSeekingAndFade) {
  make([](const QString &p) { return Songs::silence(p, 30); });
  twoPictures();
  ASSERT_EQ(theme->pictureNames(), QStringList({"red.png", "blue.png"}));
  const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  struct Step {
    float t;
    QRgb current, last;
    double alpha;
  };
  for (const Step &s : {Step{0.5f, red, 0, 1.0}, Step{5.5f, blue, red, 0.5}, Step{12, red, blue, 1.0},
                        Step{6.0f, blue, red, 1.0}, Step{26, blue, red, 1.0}}) {
    SCOPED_TRACE(s.t);
    theme->drawForTime(s.t);
    EXPECT_EQ(shown(theme->currentPictureView()), s.current);
    if (s.last) {
      EXPECT_EQ(shown(theme->lastPictureView()), s.last);
    }
    EXPECT_NEAR(theme->currentPictureView().alpha(), s.alpha, 1e-5);
  }
  // Transition time 0 switches without a fade; 1 fades over the whole turn.
  setNumber(*theme, kImageTransitionTime, 0);
  theme->drawForTime(5.01f);
  EXPECT_EQ(theme->currentPictureView().alpha(), 1);
  setNumber(*theme, kImageTransitionTime, 1);
  theme->drawForTime(7.5f);
  EXPECT_NEAR(theme->currentPictureView().alpha(), 0.5, 1e-5);

  // Times before the start, or far past the song's end, still name a slot.
  for (float t : {-0.5f, -12.0f, 1e9f}) {
    theme->drawForTime(t);
    EXPECT_GE(theme->shownTurn(), 0);
    EXPECT_LT(theme->shownTurn(), 2);
  }
  // No names at all (a stored state can clear even the first two slots):
  // nothing to show, nothing read outside the list.
  theme->getParameterWithIndex(kImageSlot1)->valueString.reset();
  theme->getParameterWithIndex(kImageSlot2)->valueString.reset();
  theme->imageChangedAtParamIndex(kImageSlot1);
  theme->drawForTime(7);
  EXPECT_TRUE(theme->shownPicture().isNull());
  EXPECT_EQ(theme->getImageIndex(7), 1);
}

TEST_F(SlideshowLiteThemeTest, ZoomRangeAndSpeed) {
  make([](const QString &p) { return Songs::silence(p, 20); });
  setNumber(*theme, kZoomRange, 0);
  theme->drawForTime(3);
  EXPECT_EQ(theme->currentPictureView().bounds().size(), Size(768, 432));
  EXPECT_EQ(theme->lastPictureView().bounds().size(), Size(768, 432));
  setNumber(*theme, kZoomRange, 0.2f);
  setNumber(*theme, kZoomSpeed, 0);
  theme->drawForTime(3);
  EXPECT_NEAR(theme->currentPictureView().bounds().width, 1.2 * 768, 1e-3);
  EXPECT_NEAR(theme->lastPictureView().bounds().width, 1.2 * 768, 1e-3);
  // Opposite phase: at s·t = π/2 the pair is at 1 + 2r and 1; an even turn
  // gives the current picture the second curve.
  setNumber(*theme, kZoomSpeed, 1);
  theme->drawForTime(static_cast<float>(M_PI / 2));
  EXPECT_NEAR(theme->currentPictureView().bounds().width, 768, 1e-2);
  EXPECT_NEAR(theme->lastPictureView().bounds().width, 1.4 * 768, 1e-2);
  theme->drawForTime(static_cast<float>(M_PI / 2 + 2 * M_PI));  // turn 1: odd
  EXPECT_NEAR(theme->currentPictureView().bounds().width, 1.4 * 768, 1e-2);
  // The centre never moves.
  EXPECT_NEAR(theme->currentPictureView().frame().midX(), 384, 1e-6);
}

// The held levels jump up at once and fall by 20 % per frame in silence and
// past the song's end; a high sensitivity pins the bars at full height.
TEST_F(SlideshowLiteThemeTest, MeterLevelsAndBars) {
  make([](const QString &p) { return Songs::loudThenSilent(p, 4, 2); });
  theme->drawForTime(1);
  const float l0 = theme->meterLevelLeft();
  EXPECT_NEAR(l0, engine->getRMSLeftForTime(1), 1e-6);
  ASSERT_GT(l0, 0.3f);
  float expected = l0;
  for (float t : {2.5f, 2.6f, 2.7f, 100.0f, 101.0f}) {
    theme->drawForTime(t);
    expected *= 0.8f;
    EXPECT_NEAR(theme->meterLevelLeft(), expected, 1e-5) << t;
  }
  theme->reset();
  EXPECT_EQ(theme->meterLevelLeft(), 0);
  EXPECT_EQ(theme->meterLevelRight(), 0);

  setNumber(*theme, kVuSensitivity, 4);
  theme->drawForTime(1);
  EXPECT_EQ(theme->meterLevelLeft(), 1);
  // Bars stand on y = oy + cy, the left one's left edge vw/2 + vs left of
  // cx + ox, the right one's vw/2 + vs right of it.
  EXPECT_EQ(theme->meterBar(0).frame(), Rect(341 + 384 - 10 - 4, 207 + 216 - 100, 20, 100));
  EXPECT_EQ(theme->meterBar(1).frame(), Rect(341 + 384 + 10 + 4, 207 + 216 - 100, 20, 100));
  EXPECT_EQ(theme->meterBar(0).backgroundColor(), (Colour{1, 1, 1, 0.6f}));
  setSwitch(*theme, kVuSymmetric, true);
  theme->drawForTime(1.1f);
  EXPECT_EQ(theme->meterBar(0).frame().height, 200);

  // The title follows its switch and offsets.
  setSwitch(*theme, kTextVisible, false);
  theme->drawForTime(1.2f);
  EXPECT_TRUE(theme->titleLabel().isHidden());
  EXPECT_EQ(theme->titleLabel().frame(), Rect(0, 216 + 190, 768, 14 * 1.6));
}

// In an upright frame the wide picture covers the frame cut at the sides
// (its green middle reaches both side edges; squeezed, its red outer fifths
// would show there); the meter and the title keep their places near the
// bottom: sizes and sideways offsets follow the width (x 432/768 here), up
// and down offsets the height (x 1.5).
TEST_F(SlideshowLiteThemeTest, UprightFrameCoversAndKeepsThePlaces) {
  make([](const QString &p) { return Songs::loudThenSilent(p, 4, 2); });
  ASSERT_TRUE(outerStripesPicture(160, 90).save(home.file("wide.png")));
  theme->setParameterValue(Value::fromString("wide.png"), kImageSlot1);
  for (int i = 1; i < 8; ++i) theme->setParameterValue(std::nullopt, i);
  setNumber(*theme, kZoomRange, 0);
  setNumber(*theme, kVuSensitivity, 4);
  theme->setFrame(Rect(0, 0, 432, 648));
  theme->drawForTime(1);
  const QImage frame = theme->getUIImage();
  EXPECT_EQ(QColor(frame.pixel(0, 100)).green(), 255);
  EXPECT_EQ(QColor(frame.pixel(431, 100)).green(), 255);

  const double m = 432.0 / 768, my = 648.0 / 432;
  const Rect bar = theme->meterBar(1).frame();
  EXPECT_NEAR(bar.x, 216 + (341 + 10 + 4) * m, 1e-3);
  EXPECT_NEAR(bar.maxY(), 324 + 207 * my, 1e-3);
  EXPECT_NEAR(bar.width, 20 * m, 1e-3);
  EXPECT_NEAR(bar.height, 100 * m, 1e-3);
  const Rect title = theme->titleLabel().frame();
  EXPECT_NEAR(title.y, 324 + 190 * my, 1e-3);
  EXPECT_NEAR(title.height, 14 * m * 1.6, 1e-3);
  EXPECT_LE(title.maxY(), 648);
}

}  // namespace
