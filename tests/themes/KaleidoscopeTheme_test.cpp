#include "themes/KaleidoscopeTheme.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/SettingsScopes.h"
#include "themes/ThemeFixture.h"
#include "themes/framework/ThemeManager.h"

using namespace themetest;

using enum KaleidoscopeTheme::Param;

namespace {

class KaleidoscopeThemeTest : public ThemeFixture<KaleidoscopeTheme> {
 protected:
  void make(const std::function<bool(const QString &)> &song, Rect frame = Rect(0, 0, 384, 216)) {
    ThemeFixture::make(song, frame);
  }
};

// Replays the two smoothed levels and the accumulated rotation frame by frame
// from the engine and checks the theme arrives at the same values; reset
// starts all three from zero again.
TEST_F(KaleidoscopeThemeTest, LevelsAndRotationFollowTheFrames) {
  make(Songs::stepped);
  setNumber(*theme, KaleidoscopeTheme::kGlobalSpeedSens, 0.8f);  // make the push visible
  float slow = 0, fast = 0, angle = 0, last = 0;
  for (float t : {0.2f, 0.9f, 1.2f, 1.2333f, 1.2667f, 1.3f, 2.9f, 2.4f, 3.5f, 4.8f, 7.0f}) {
    SCOPED_TRACE(t);
    theme->drawForTime(t);
    const float level = engine->getRMSForTime(last + 0.06666667f);
    slow = std::max(0.0f, slow + (level - slow) * 0.05f);
    fast = std::max(0.0f, fast + (level - fast) * 0.5f);
    angle += (t - last) * param(kGlobalSpeed) + param(kGlobalSpeedSens) * fast;
    last = t;
    EXPECT_FLOAT_EQ(theme->smoothedRms(), slow);
    EXPECT_FLOAT_EQ(theme->speedRms(), fast);
    EXPECT_NEAR(theme->turning(), angle, 1e-5);
    EXPECT_NEAR(theme->filter().value(scene::MirrorSetting::kGlobRotSpeed), angle, 1e-5);
  }
  theme->drawForTime(1.5f);
  theme->drawForTime(1.5333f);
  EXPECT_GT(theme->speedRms(), 0.2f);
  EXPECT_GT(theme->smoothedRms(), 0);
  theme->reset();
  EXPECT_EQ(theme->turning(), 0);
  EXPECT_EQ(theme->smoothedRms(), 0);
  EXPECT_EQ(theme->speedRms(), 0);
}

// The filter's settings from the parameters and the slow level.
TEST_F(KaleidoscopeThemeTest, FilterSettings) {
  make(Songs::stepped);
  struct Case {
    float splits, vignetteSize;
    double expectSplits, expectVignette;
  };
  for (const Case c : {Case{6.9f, 2, 6, 0.5}, Case{1, 0.5f, 1, 2}, Case{20, 1.381188f, 20, 2.5 - 1.381188}}) {
    SCOPED_TRACE(c.splits);
    setNumber(*theme, KaleidoscopeTheme::kSplits, c.splits);
    setNumber(*theme, KaleidoscopeTheme::kVignetteSize, c.vignetteSize);
    for (float t : {1.5f, 1.5333f, 1.5667f}) theme->drawForTime(t);
    const float h = theme->smoothedRms();
    ASSERT_GT(h, 0.01f);
    const scene::MirrorKaleidoscopeFilter &k = theme->filter();
    EXPECT_DOUBLE_EQ(k.value(scene::MirrorSetting::kTime), 1.5667f);
    EXPECT_DOUBLE_EQ(k.value(scene::MirrorSetting::kSplits), c.expectSplits);
    EXPECT_FLOAT_EQ(k.value(scene::MirrorSetting::kSkew), param(kSkew) + h * param(kSkewSens));
    EXPECT_FLOAT_EQ(k.value(scene::MirrorSetting::kZoom), param(kZoom) * (h * param(kZoomSens) + 1));
    EXPECT_FLOAT_EQ(k.value(scene::MirrorSetting::kLocRotSpeed),
                    param(kLocalSpeed) * (h * param(kLocalSpeedSens) + 1));
    EXPECT_NEAR(k.value(scene::MirrorSetting::kVignetteSize), c.expectVignette, 1e-6);
    EXPECT_FLOAT_EQ(k.value(scene::MirrorSetting::kVignetteCurve), param(kVignetteCurve));
  }
}

// The vignette lets the background colour show at the corners and the
// picture at the centre; without a picture the background colour shows
// alone.
TEST_F(KaleidoscopeThemeTest, VignetteShowsTheBackgroundColour) {
  make([](const QString &p) { return Songs::silence(p, 4); }, Rect(0, 0, 192, 108));
  const QColor lavender = QColor::fromRgbF(0.898572f, 0.704865f, 0.971212f);
  ASSERT_TRUE(writeSolidPicture("green.png", QColor(0, 200, 0)));
  theme->setParameterValue(Value::fromString("green.png"), kImage);
  theme->drawForTime(1.0f);
  QImage frame = theme->getUIImage();
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1;
  };
  for (QPoint corner : {QPoint(0, 0), QPoint(191, 0), QPoint(0, 107), QPoint(191, 107)})
    EXPECT_TRUE(near(QColor(frame.pixel(corner)), lavender)) << corner.x() << "," << corner.y();
  const QColor centre(frame.pixel(96, 80));
  EXPECT_LT(centre.red(), 120);
  EXPECT_GT(centre.green(), 120);

  // Vignette size 2 (setting 0.5): the factor stays above 0 everywhere.
  setNumber(*theme, KaleidoscopeTheme::kVignetteSize, 2);
  theme->drawForTime(1.0f);
  EXPECT_GT(qAlpha(shownPicture(*theme, 1).convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 0);

  // A background colour on the timeline blends in.
  addListValue(*theme, KaleidoscopeTheme::kBackgroundColours, Value::fromColour({0, 0, 0, 1}), 0.5);
  theme->drawForTime(1.8f);  // half-way through the transition
  EXPECT_NEAR(theme->subviews()[0]->backgroundColor()->r, 0.898572f / 2, 1e-4);  // the background

  theme->getParameterWithIndex(kImage)->valueString = "missing.png";
  theme->imageChangedAtParamIndex(kImage);
  theme->drawForTime(3.0f);
  EXPECT_TRUE(shownPicture(*theme, 1).isNull());
  frame = theme->getUIImage();
  EXPECT_EQ(QColor(frame.pixel(96, 10)), QColor(0, 0, 0));
}

// During a picture transition on the timeline the previous picture stays
// until the transition factor reaches 0.999.
TEST_F(KaleidoscopeThemeTest, PreviousPictureStaysThroughATransition) {
  make([](const QString &p) { return Songs::silence(p, 4); }, Rect(0, 0, 192, 108));
  ASSERT_TRUE(writeSolidPicture("red.png", QColor(255, 0, 0)));
  ASSERT_TRUE(writeSolidPicture("blue.png", QColor(0, 0, 255)));
  theme->getParameterWithIndex(kImage)->valueString = "red.png";
  addListValue(*theme, KaleidoscopeTheme::kImage, Value::fromString("blue.png"), 0.5);
  theme->imageChangedAtParamIndex(kImage);
  struct Case {
    float t;
    bool red;
  };
  for (const Case c : {Case{0.5f, true}, Case{1.8f, true}, Case{1.99f, true}, Case{2.1f, false}}) {
    SCOPED_TRACE(c.t);
    theme->drawForTime(c.t);
    const QColor centre(shownPicture(*theme, 1).convertToFormat(QImage::Format_ARGB32).pixel(96, 54));
    EXPECT_EQ(centre.red() > 200, c.red);
    EXPECT_EQ(centre.blue() > 200, !c.red);
  }
}

// In the background the preview changes nothing; a movie frame is drawn all
// the same. Without an engine only the background colour follows the time
// (and the levels fall).
TEST_F(KaleidoscopeThemeTest, BackgroundAndNoEngine) {
  make(Songs::stepped);
  {
    InBackground background;
    theme->drawForTime(1.5f);
    EXPECT_EQ(theme->lastDrawnTime(), 0);
    EXPECT_TRUE(shownPicture(*theme, 1).isNull());
    theme->frameForTime(1.5f, Size{384, 216});
    EXPECT_EQ(theme->lastDrawnTime(), 1.5f);
    EXPECT_FALSE(shownPicture(*theme, 1).isNull());
  }
  auto lone = ThemeBase::create<KaleidoscopeTheme>(nullptr, Rect(0, 0, 384, 216), nullptr);
  lone->subviews()[0]->setBackgroundColor(std::nullopt);  // the background
  lone->drawForTime(1.0f);
  ASSERT_TRUE(lone->subviews()[0]->backgroundColor());
  EXPECT_FLOAT_EQ(lone->subviews()[0]->backgroundColor()->b, 0.971212f);
  EXPECT_EQ(lone->turning(), 0);
  EXPECT_TRUE(shownPicture(*lone, 1).isNull());
}

}  // namespace
