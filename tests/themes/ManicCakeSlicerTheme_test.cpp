#include "themes/ManicCakeSlicerTheme.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/SettingsScopes.h"
#include "themes/ThemeFixture.h"
#include "themes/framework/ThemeManager.h"

using namespace themetest;

using enum ManicCakeSlicerTheme::Param;

namespace {

class ManicCakeSlicerThemeTest : public ThemeFixture<ManicCakeSlicerTheme> {
 protected:
  void make(const std::function<bool(const QString &)> &song, Rect frame = Rect(0, 0, 384, 216)) {
    ThemeFixture::make(song, frame);
  }
};

// Replays the smoothed levels and the fan's angle frame by frame from the
// engine, in both smoothing modes; stepping back in time turns the fan back
// and reset zeroes everything.
TEST_F(ManicCakeSlicerThemeTest, LevelsAndTurningFollowTheFrames) {
  make(Songs::stepped);
  const std::vector<float> times = {0.2f, 0.8f, 1.1f, 1.1333f, 1.1667f, 2.5f, 2.0f, 3.4f, 4.0f, 6.0f};
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth);
    make(Songs::stepped);  // a fresh theme: no levels, no turning, time 0
    setSwitch(*theme, ManicCakeSlicerTheme::kSmoothRMS, smooth);
    float slow = 0, fast = 0, angle = 0, last = 0;
    for (float t : times) {
      SCOPED_TRACE(t);
      theme->drawForTime(t);
      const float level = engine->getRMSForTime(last + (smooth ? 0.06666667f : 0.033333335f));
      slow = std::max(0.0f, slow + (level - slow) * (smooth ? 0.1f : 0.5f));
      fast = std::max(0.0f, fast + (level - fast) * 0.5f);
      angle += (t - last) * param(kSpeed) + param(kSpeedSens) * fast;
      last = t;
      EXPECT_FLOAT_EQ(theme->smoothedRms(), slow);
      EXPECT_FLOAT_EQ(theme->speedRms(), fast);
      EXPECT_NEAR(theme->turning(), angle, 1e-5);
      EXPECT_NEAR(theme->filter().value(scene::WedgeSetting::kTime), angle, 1e-5);
      EXPECT_EQ(theme->lastDrawnTime(), t);
    }
  }
  // Loud frames pushed the fast level up.
  theme->drawForTime(1.5f);
  theme->drawForTime(1.5333f);
  EXPECT_GT(theme->speedRms(), 0.2f);

  // In silence only the plain speed turns the fan, forwards and backwards.
  setNumber(*theme, ManicCakeSlicerTheme::kSpeedSens, 0);
  setNumber(*theme, ManicCakeSlicerTheme::kSpeed, 1.5f);
  theme->drawForTime(4.0f);
  const float a0 = theme->turning();
  theme->drawForTime(4.5f);
  EXPECT_NEAR(theme->turning() - a0, 0.75f, 1e-5);
  theme->drawForTime(3.5f);
  EXPECT_NEAR(theme->turning() - a0, -0.75f, 1e-5);

  theme->reset();
  EXPECT_EQ(theme->turning(), 0);
  EXPECT_EQ(theme->smoothedRms(), 0);
  EXPECT_EQ(theme->speedRms(), 0);
}

// The turning speeds are read at the previous frame's time: a speed that
// switches at 2 s still applies to the step that crosses it.
TEST_F(ManicCakeSlicerThemeTest, SpeedIsReadAtThePreviousFrame) {
  make([](const QString &p) { return Songs::silence(p, 4); });
  TransitionSettings settings(0, 0);
  setNumber(*theme, ManicCakeSlicerTheme::kSpeedSens, 0);
  setNumber(*theme, ManicCakeSlicerTheme::kSpeed, 1);
  addListValue(*theme, ManicCakeSlicerTheme::kSpeed, Value::fromFloat(3), 0.5);
  theme->drawForTime(1.9f);
  const float a0 = theme->turning();
  EXPECT_NEAR(a0, 1.9f, 1e-5);
  theme->drawForTime(2.1f);
  EXPECT_NEAR(theme->turning() - a0, 0.2f * 1, 1e-5);
  theme->drawForTime(2.3f);
  EXPECT_NEAR(theme->turning() - a0, 0.2f + 0.2f * 3, 1e-5);
}

// The filter settings from the plain values and the level term, inverted
// (clamped below) or not.
TEST_F(ManicCakeSlicerThemeTest, FilterSettingsFromLevelAndInversion) {
  make(Songs::stepped);
  setSwitch(*theme, ManicCakeSlicerTheme::kSmoothRMS, false);  // a level that follows fast
  setNumber(*theme, ManicCakeSlicerTheme::kDivisions, 6.9f);
  setNumber(*theme, ManicCakeSlicerTheme::kDivisionsSens, 20);
  setNumber(*theme, ManicCakeSlicerTheme::kDistanceSens, 5);
  setNumber(*theme, ManicCakeSlicerTheme::kOffsetYSens, 1.5f);
  setNumber(*theme, ManicCakeSlicerTheme::kZoomXSens, 2);
  setNumber(*theme, ManicCakeSlicerTheme::kZoomYSens, 3);
  for (bool invert : {true, false}) {
    SCOPED_TRACE(invert);
    setSwitch(*theme, ManicCakeSlicerTheme::kInvertRMS, invert);
    for (float t : {1.5f, 1.5333f, 1.5667f, 1.6f}) theme->drawForTime(t);
    const float h = theme->smoothedRms();
    ASSERT_GT(h, 0.3f);
    const float sg = invert ? -1.0f : 1.0f;
    const scene::WedgeKaleidoscopeFilter &k = theme->filter();
    if (invert) {
      EXPECT_FLOAT_EQ(k.value(scene::WedgeSetting::kSides), 1);  // 6 - 20 h, never below one wedge
      EXPECT_FLOAT_EQ(k.value(scene::WedgeSetting::kOutZoom), 0.001f);
    } else {
      EXPECT_FLOAT_EQ(k.value(scene::WedgeSetting::kSides), 6 + 20 * h);
      EXPECT_FLOAT_EQ(k.value(scene::WedgeSetting::kOutZoom), param(kDistance) + 5 * h);
    }
    EXPECT_FLOAT_EQ(k.value(scene::WedgeSetting::kSkew), param(kSkew) + sg * h * param(kSkewSens));
    EXPECT_FLOAT_EQ(k.value(scene::WedgeSetting::kIntOffsX), param(kOffsetX) + sg * h * param(kOffsetXSens));
    EXPECT_FLOAT_EQ(k.value(scene::WedgeSetting::kIntOffsY), param(kOffsetY) + sg * h * 1.5f);
    EXPECT_FLOAT_EQ(k.value(scene::WedgeSetting::kIntZoomX), param(kZoomX) + sg * h * 2);
    EXPECT_FLOAT_EQ(k.value(scene::WedgeSetting::kIntZoomY), param(kZoomY) + sg * h * 3);
    EXPECT_FLOAT_EQ(k.value(scene::WedgeSetting::kTime), theme->turning());
  }
  // Silence past the end: the level terms fade and the floor of "Divisions"
  // remains.
  for (int i = 0; i < 200; ++i) theme->drawForTime(6.0f + i / 30.0f);
  EXPECT_NEAR(theme->filter().value(scene::WedgeSetting::kSides), 6, 1e-3);
  EXPECT_NEAR(theme->filter().value(scene::WedgeSetting::kOutZoom), param(kDistance), 1e-3);
}

// While the timeline moves to a new picture the old one is shown unchanged
// until the switch, with no blend; the frame is the filter output at full size.
TEST_F(ManicCakeSlicerThemeTest, PreviousPictureStaysThroughATransition) {
  make([](const QString &p) { return Songs::silence(p, 4); }, Rect(0, 0, 192, 108));
  ASSERT_TRUE(writeSolidPicture("red.png", QColor(255, 0, 0)));
  ASSERT_TRUE(writeSolidPicture("blue.png", QColor(0, 0, 255)));
  theme->getParameterWithIndex(kImage)->valueString = "red.png";
  addListValue(*theme, ManicCakeSlicerTheme::kImage, Value::fromString("blue.png"), 0.5);
  theme->imageChangedAtParamIndex(kImage);

  struct Case {
    float t;
    QColor shown;
  };
  // Transition window 1.6 s ... 2 s (factor 0.2 of the segment).
  for (const Case c : {Case{0.5f, Qt::red}, Case{1.8f, Qt::red}, Case{1.99f, Qt::red}, Case{2.1f, Qt::blue},
                       Case{3.0f, Qt::blue}}) {
    SCOPED_TRACE(c.t);
    theme->drawForTime(c.t);
    ASSERT_EQ(shownPicture(*theme, 1).size(), QSize(192, 108));
    const QImage frame = theme->getUIImage();
    EXPECT_EQ(QColor(frame.pixel(10, 10)), c.shown);
    EXPECT_EQ(QColor(frame.pixel(96, 30)), c.shown);
  }
  EXPECT_EQ(theme->currentPictureName(), QString("blue.png"));
  EXPECT_EQ(theme->lastPictureName(), QString("red.png"));
}

// Texts: size x 60 x width / 768, offset 0 puts the line 220 x width / 768
// above the middle, 1 the same distance below.
TEST_F(ManicCakeSlicerThemeTest, TextLines) {
  make([](const QString &p) { return Songs::silence(p, 2); }, Rect(0, 0, 1536, 864));
  setNumber(*theme, ManicCakeSlicerTheme::kText1Offset, 0);
  setNumber(*theme, ManicCakeSlicerTheme::kText2Offset, 1);
  theme->drawForTime(0.5f);
  const Rect f1 = textLayer(*theme, 2).frame(), f2 = textLayer(*theme, 3).frame();
  EXPECT_NEAR(f1.y, 432 - 440, 1e-3);
  EXPECT_NEAR(f2.y, 432 + 440, 1e-3);
  EXPECT_NEAR(f1.height, 0.3 * 60 * 2 * 1.6, 1e-3);
  EXPECT_NEAR(f2.height, 0.143564 * 60 * 2 * 1.6, 1e-3);
  EXPECT_EQ(textLayer(*theme, 2).text1(), QString("Manic Cake Slicer"));
  EXPECT_EQ(textLayer(*theme, 3).text1(), QString("BRANNH"));
  EXPECT_FLOAT_EQ(textLayer(*theme, 3).textColor().r, 0.539394f);
}

// In the background the preview changes nothing; a movie frame is drawn all
// the same. Without an engine the levels fall and nothing else happens.
TEST_F(ManicCakeSlicerThemeTest, BackgroundAndNoEngine) {
  make(Songs::stepped);
  {
    InBackground background;
    theme->drawForTime(1.5f);
    EXPECT_EQ(theme->lastDrawnTime(), 0);
    EXPECT_EQ(theme->speedRms(), 0);
    EXPECT_TRUE(shownPicture(*theme, 1).isNull());
    theme->frameForTime(1.5f, Size{384, 216});
    EXPECT_EQ(theme->lastDrawnTime(), 1.5f);
    EXPECT_FALSE(shownPicture(*theme, 1).isNull());
  }
  auto lone = ThemeBase::create<ManicCakeSlicerTheme>(nullptr, Rect(0, 0, 384, 216), nullptr);
  lone->drawForTime(1.0f);
  EXPECT_EQ(lone->turning(), 0);
  EXPECT_EQ(lone->lastDrawnTime(), 0);
  EXPECT_TRUE(shownPicture(*lone, 1).isNull());
  // A theme whose engine goes away: the fast level halves, nothing turns.
  theme->drawForTime(1.5f);
  theme->drawForTime(1.5333f);
  const float fast = theme->speedRms(), turned = theme->turning();
  ASSERT_GT(fast, 0);
  theme->audioEngine.reset();
  theme->drawForTime(1.6f);
  EXPECT_FLOAT_EQ(theme->speedRms(), 0.5f * fast);
  EXPECT_EQ(theme->turning(), turned);
  EXPECT_EQ(theme->lastDrawnTime(), 1.5333f);
}

}  // namespace
