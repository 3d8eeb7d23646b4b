#include "themes/BulgerTheme.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

#include "persistence/WritableFolder.h"
#include "scene/filters/StockFilters.h"
#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/SettingsScopes.h"
#include "themes/ThemeFixture.h"
#include "themes/framework/ThemeManager.h"

using namespace themetest;

using enum BulgerTheme::Param;

namespace {

class BulgerThemeTest : public ThemeFixture<BulgerTheme> {
 protected:
  // The level memory after frames at these times, from the engine's levels.
  float expectedLevel(std::initializer_list<float> times, float start = 0) {
    float r = start;
    for (float t : times) r = std::max(0.0f, r + (engine->getRMSForTime(t + 0.033333335f) - r) * 0.5f);
    return r;
  }
};

// Each lens's scale is its plain scaling plus 2 x sensitivity x the level
// memory, which moves half-way to the level a thirtieth of a second ahead on
// every frame; in silence and past the end of the song it falls back to the
// plain scaling. Lens 2's vertical offset is measured from the bottom edge,
// and the one filter is left with lens 2's settings.
TEST_F(BulgerThemeTest, LensSettingsFollowTheSmoothedLevel) {
  make(Songs::stepped);
  setNumber(*theme, BulgerTheme::kLens2Y, 0.3f);
  const std::vector<float> times = {0.5f, 1.5f, 1.5333f, 1.5667f, 3.5f, 3.5333f, 4.9f, 5.5f};
  float r = 0;
  for (float t : times) {
    SCOPED_TRACE(t);
    theme->drawForTime(t);
    r = expectedLevel({t}, r);
    EXPECT_FLOAT_EQ(theme->smoothedRms(), r);
    const BulgerTheme::Lens &l1 = theme->lens(0), &l2 = theme->lens(1);
    EXPECT_FLOAT_EQ(l1.scale, param(kLens1Scaling) + 2 * param(kLens1Sensitivity) * r);
    EXPECT_FLOAT_EQ(l1.radius, param(kLens1Radius));
    EXPECT_FLOAT_EQ(l1.x, param(kLens1X));
    EXPECT_FLOAT_EQ(l1.y, param(kLens1Y));
    EXPECT_FLOAT_EQ(l2.scale, param(kLens2Scaling) + 2 * param(kLens2Sensitivity) * r);
    EXPECT_FLOAT_EQ(l2.radius, param(kLens2Radius));
    EXPECT_FLOAT_EQ(l2.x, param(kLens2X));
    EXPECT_FLOAT_EQ(l2.y, 0.7f);
    EXPECT_FLOAT_EQ(theme->lensFilter().floatValue("center", 0), l2.x);
    EXPECT_FLOAT_EQ(theme->lensFilter().floatValue("center", 1), 0.7f);
    EXPECT_FLOAT_EQ(theme->lensFilter().floatValue("radius"), l2.radius);
    EXPECT_FLOAT_EQ(theme->lensFilter().floatValue("scale"), l2.scale);
  }
  // The loud part really moved the lenses; past the end they fall back to
  // their plain scaling, halving the level term every frame.
  EXPECT_GT(expectedLevel({1.5f, 1.5333f, 1.5667f}), 0.2f);
  for (int i = 0; i < 20; ++i) theme->drawForTime(5.5f + i / 30.0f);
  EXPECT_LT(theme->smoothedRms(), 1e-4f);
  EXPECT_NEAR(theme->lens(0).scale, param(kLens1Scaling), 1e-4);
  EXPECT_NEAR(theme->lens(1).scale, param(kLens2Scaling), 1e-4);
  theme->drawForTime(1.5f);
  EXPECT_GT(theme->smoothedRms(), 0);
  theme->reset();
  EXPECT_EQ(theme->smoothedRms(), 0);
}

// Lens settings are eased with the user's curve; the text opacity is read
// linearly.
TEST_F(BulgerThemeTest, LensValuesUseTheCurveAndOpacityIsLinear) {
  make([](const QString &p) { return Songs::silence(p, 4); });
  TransitionSettings settings(0.2f, 3);  // slow start: f^2.5
  addListValue(*theme, BulgerTheme::kLens1Radius, Value::fromFloat(0.3f), 0.5);
  addListValue(*theme, BulgerTheme::kTextOpacity, Value::fromFloat(0.0f), 0.5);
  theme->drawForTime(1.8f);  // p = 0.45: half-way through the transition
  const float eased = std::pow(0.5f, 2.5f);
  EXPECT_NEAR(theme->lens(0).radius, 0.059406f + (0.3f - 0.059406f) * eased, 1e-5);
  EXPECT_NEAR(textLayer(*theme, 2).alpha(), 0.5, 1e-5);
}

// The frame is the picture through lens 1 and then lens 2, upright, filling
// the bounds: byte for byte what the lens filter gives for the settings the
// parameters name (lens 2 at (X2, 1 - Y2)). Radius 0 shows the picture as it
// is.
TEST_F(BulgerThemeTest, FrameIsThePictureThroughBothLenses) {
  make(Songs::stepped, Rect(0, 0, 320, 180));
  const QImage picture = patternPicture(320, 180);
  ASSERT_TRUE(picture.save(WritableFolder::getPathToFileInWritablePath("pattern.png"), "PNG"));
  theme->setParameterValue(Value::fromString("pattern.png"), BulgerTheme::kImage);
  // Big lenses that overlap, so the second works on the first's result.
  setNumber(*theme, BulgerTheme::kLens1X, 0.4f);
  setNumber(*theme, BulgerTheme::kLens1Y, 0.3f);
  setNumber(*theme, BulgerTheme::kLens1Radius, 0.25f);
  setNumber(*theme, BulgerTheme::kLens2X, 0.55f);
  setNumber(*theme, BulgerTheme::kLens2Y, 0.35f);
  setNumber(*theme, BulgerTheme::kLens2Radius, 0.2f);

  theme->drawForTime(1.5f);
  const float r = theme->smoothedRms();
  ASSERT_GT(r, 0.1f);
  scene::BulgeDistortionFilter lens;
  lens.setCenter(0.4f, 0.3f);
  lens.setRadius(0.25f);
  lens.setScale(param(kLens1Scaling) + 2 * param(kLens1Sensitivity) * r);
  const QImage pass1 = lens.process(picture);
  lens.setCenter(0.55f, 0.65f);
  lens.setRadius(0.2f);
  lens.setScale(param(kLens2Scaling) + 2 * param(kLens2Sensitivity) * r);
  const QImage expected = lens.process(pass1);
  EXPECT_EQ(maxChannelDifference(shownPicture(*theme, 1), expected), 0);
  EXPECT_GT(maxChannelDifference(shownPicture(*theme, 1), picture), 50);

  // The whole theme image shows it too (no flip on the way to the screen),
  // away from the text line.
  const QImage frame = theme->getUIImage();
  EXPECT_EQ(frame.size(), QSize(320, 180));
  EXPECT_EQ(frame.pixel(64, 54) & 0xffffff,
            expected.convertToFormat(QImage::Format_RGB32).pixel(64, 54) & 0xffffff);

  setNumber(*theme, BulgerTheme::kLens1Radius, 0);
  setNumber(*theme, BulgerTheme::kLens2Radius, 0);
  theme->drawForTime(1.6f);
  EXPECT_EQ(maxChannelDifference(shownPicture(*theme, 1), picture), 0);
}

// A picture of another size is scaled to fill the frame; a newly picked
// picture shows from the next frame.
TEST_F(BulgerThemeTest, PictureFillsTheFrameAndChangesAtOnce) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  ASSERT_TRUE(writeSolidPicture("red.png", QColor(255, 0, 0), 40, 30));
  ASSERT_TRUE(writeSolidPicture("blue.png", QColor(0, 0, 255), 100, 20));
  theme->setParameterValue(Value::fromString("red.png"), kImage);
  theme->drawForTime(0.5f);
  EXPECT_EQ(shownPicture(*theme, 1).size(), QSize(768, 432));
  QImage frame = theme->getUIImage();
  EXPECT_EQ(QColor(frame.pixel(5, 5)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(frame.pixel(760, 425)), QColor(255, 0, 0));
  theme->getParameterWithIndex(kImage)->valueString = "blue.png";
  theme->imageChangedAtParamIndex(kImage);
  theme->drawForTime(0.5f);
  frame = theme->getUIImage();
  EXPECT_EQ(QColor(frame.pixel(5, 5)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(frame.pixel(760, 425)), QColor(0, 0, 255));
  // A picture that cannot be read leaves the opaque background alone.
  theme->getParameterWithIndex(kImage)->valueString = "missing.png";
  theme->imageChangedAtParamIndex(kImage);
  theme->drawForTime(0.5f);
  EXPECT_TRUE(theme->loadedPicture().isNull());
  EXPECT_EQ(alphaSum(shownPicture(*theme, 1)), 0);
}

// A picture far taller than wide is worked on at the frame's size whatever
// its proportions: it covers the frame, cut above and below (its middle
// shows), never squeezed, so the lenses stay as round as on the full picture.
TEST_F(BulgerThemeTest, ANarrowPictureNeverBecomesAHugeBitmap) {
  make([](const QString &p) { return Songs::silence(p, 2); }, Rect(0, 0, 320, 180));
  for (const int tall : {100, 2000}) {
    SCOPED_TRACE(tall);
    QImage picture(32, tall, QImage::Format_RGB32);
    for (int y = 0; y < tall; ++y)
      for (int x = 0; x < 32; ++x) picture.setPixel(x, y, y < tall / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    ASSERT_TRUE(picture.save(WritableFolder::getPathToFileInWritablePath("narrow.png"), "PNG"));
    theme->setParameterValue(Value::fromString("narrow.png"), kImage);
    theme->imageChangedAtParamIndex(kImage);
    theme->drawForTime(0.5f);
    EXPECT_EQ(theme->workingPictureSize(), QSize(320, 180));
    const QImage frame = theme->getUIImage();
    EXPECT_EQ(QColor(frame.pixel(5, 20)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(frame.pixel(300, 160)), QColor(0, 0, 255));
  }
}

// In square and upright frames the wide picture covers the frame cut at the
// sides, not squeezed: with red outer fifths and a green middle, the frame's
// side edges show green.
TEST_F(BulgerThemeTest, AWidePictureCoversSquareAndUprightFrames) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  ASSERT_TRUE(
      outerStripesPicture(160, 90).save(WritableFolder::getPathToFileInWritablePath("wide.png"), "PNG"));
  theme->setParameterValue(Value::fromString("wide.png"), kImage);
  setNumber(*theme, BulgerTheme::kLens1Radius, 0);
  setNumber(*theme, BulgerTheme::kLens2Radius, 0);
  for (const QSize size : {QSize(160, 160), QSize(90, 160)}) {
    SCOPED_TRACE(size.width());
    theme->setFrame(Rect(0, 0, size.width(), size.height()));
    theme->drawForTime(0.5f);
    EXPECT_EQ(theme->workingPictureSize(), size);
    const QImage frame = theme->getUIImage();
    EXPECT_EQ(QColor(frame.pixel(0, 10)).green(), 255);
    EXPECT_EQ(QColor(frame.pixel(size.width() - 1, 10)).green(), 255);
  }
}

// The text: a full-width box starting at the x offset, its top at the middle
// plus the y offset, 1.6 text sizes high, all scaled by width / 768.
TEST_F(BulgerThemeTest, TextLayoutScalesWithTheFrame) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  for (double width : {768.0, 1536.0}) {
    SCOPED_TRACE(width);
    theme->setFrame(Rect(0, 0, width, width * 0.5625));
    theme->drawForTime(0.5f);
    const double m = width / 768;
    const Rect f = textLayer(*theme, 2).frame();
    EXPECT_NEAR(f.x, -173.62376 * m, 1e-3);
    EXPECT_NEAR(f.y, width * 0.5625 / 2, 1e-3);
    EXPECT_NEAR(f.width, width, 1e-9);
    EXPECT_NEAR(f.height, 18.217821 * m * 1.6, 1e-3);
    EXPECT_EQ(textLayer(*theme, 2).text1(), QString("Bulger"));
    EXPECT_FLOAT_EQ(textLayer(*theme, 2).textColor().g, 0.793939f);
  }
}

// In the background the preview draws nothing; a movie frame is drawn all
// the same. Without an engine only the background's opaque flag is set.
TEST_F(BulgerThemeTest, BackgroundSkipsThePreviewButNeverAMovieFrame) {
  make(Songs::stepped);
  {
    InBackground background;
    theme->drawForTime(1.5f);
    EXPECT_EQ(theme->lastDrawnTime(), 0);
    EXPECT_EQ(theme->smoothedRms(), 0);
    const QImage frame = theme->frameForTime(1.5f, Size{768, 432});
    EXPECT_EQ(theme->lastDrawnTime(), 1.5f);
    EXPECT_GT(theme->smoothedRms(), 0);
    EXPECT_EQ(frame.size(), QSize(768, 432));
  }
  auto lone = ThemeBase::create<BulgerTheme>(nullptr, Rect(0, 0, 384, 216), nullptr);
  lone->subviews()[0]->setOpaque(false);  // the background, bottom of the tree
  lone->drawForTime(1.0f);
  EXPECT_TRUE(lone->subviews()[0]->isOpaque());
  EXPECT_TRUE(shownPicture(*lone, 1).isNull());
  EXPECT_EQ(lone->lastDrawnTime(), 0);
}

}  // namespace
