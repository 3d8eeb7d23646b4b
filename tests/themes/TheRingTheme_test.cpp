#include "themes/TheRingTheme.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/TempDir.h"
#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/ThemeFixture.h"
#include "themes/framework/ThemeManager.h"

using namespace themetest;

using enum TheRingTheme::Param;
using enum BackdropTheme::BackdropParam;

namespace {

// 1 s of loud noise-like chords (many bins lit), then silence.
double loudThenSilent(double t, int) {
  if (t >= 1.0) return 0.0;
  return 0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 1870 * t) +
         0.2 * std::sin(2 * M_PI * 5230 * t);
}

class Ring : public ThemeFixture<TheRingTheme> {
 protected:
  void SetUp() override { makeFromSignal(3.0, loudThenSilent); }
  // Smallest and largest distance from the centre of the drawn pixels.
  static std::pair<double, double> radii(const QImage &image) {
    double lo = 1e9, hi = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 64) {
          const double d = std::hypot(x + 0.5 - image.width() / 2.0, y + 0.5 - image.height() / 2.0);
          lo = std::min(lo, d);
          hi = std::max(hi, d);
        }
    return {lo, hi};
  }
};

}  // namespace

TEST_F(Ring, SceneLayers) {
  ASSERT_EQ(theme->subviews().size(), 8u);
  EXPECT_NE(std::dynamic_pointer_cast<scene::ImageView>(theme->subviews()[3]), nullptr);  // the ring
  EXPECT_EQ(theme->subviews()[7], theme->fadeView);
}

// The peak hold falls by 0.7 per frame in silence (0.9 with smoothing), and
// neither reset nor a frame change clears it.
TEST_F(Ring, PeakHoldDecaysPerFrameAndSurvivesResetAndResize) {
  for (const bool smoothing : {false, true}) {
    SCOPED_TRACE(smoothing);
    theme->parameters[kWaveSmoothing]->valueNumber = Value::fromBool(smoothing);
    const float decay = smoothing ? 0.9f : 0.7f;
    theme->drawForTime(0.5f);
    const auto loud = theme->heldLevels();
    float total = 0;
    for (int i = 0; i < AudioEngine::kSpectrumSize; ++i) total += loud[i];
    ASSERT_GT(total, 1.0f);
    theme->reset();
    theme->setFrame(Rect(0, 0, 768, 432));
    EXPECT_EQ(theme->heldLevels(), loud);
    auto expected = loud;
    for (int n = 0; n < 3; ++n) {
      theme->drawForTime(2.0f);
      for (int i = 0; i < AudioEngine::kSpectrumSize; ++i) expected[i] *= decay;
      for (int i = 0; i < AudioEngine::kSpectrumSize; ++i)
        ASSERT_FLOAT_EQ(theme->heldLevels()[i], expected[i]) << i;
    }
    // Relaxed to a circle within a couple of seconds of frames.
    for (int n = 0; n < 150; ++n) theme->drawForTime(2.0f);
    const auto [lo, hi] = radii(shownPicture(*theme, 3));
    EXPECT_NEAR(lo, 140 - 1.5, 1.5);
    EXPECT_NEAR(hi, 140 + 1.5, 1.5);
  }
}

// Sensitivity 0: a plain circle of radius size * m however loud the music;
// loud frames with sensitivity bulge the outline both ways (doubler on).
TEST_F(Ring, OutlineFollowsSizeAndSensitivity) {
  setNumber(kWaveSensitivity, 0);
  setNumber(kWaveSize, 100);
  theme->drawForTime(0.5f);
  auto [lo, hi] = radii(shownPicture(*theme, 3));
  EXPECT_NEAR(lo, 100 - 1.5, 1.5);
  EXPECT_NEAR(hi, 100 + 1.5, 1.5);

  setNumber(kWaveSensitivity, 160);
  for (int n = 0; n < 3; ++n) theme->drawForTime(0.5f);
  std::tie(lo, hi) = radii(shownPicture(*theme, 3));
  EXPECT_LT(lo, 95);
  EXPECT_GT(hi, 105);

  // Without the doubler only the outer outline remains.
  theme->parameters[kWaveDoubler]->valueNumber = Value::fromBool(false);
  theme->drawForTime(0.5f);
  std::tie(lo, hi) = radii(shownPicture(*theme, 3));
  EXPECT_GT(lo, 97);
}

// The ring is centred and round in every shape, its radius following the
// frame's shorter side (size * shorter / 432): as large in a square or an
// upright frame as in the wide one of that height.
TEST_F(Ring, RoundInEveryShapeSizedByTheShorterSide) {
  setNumber(kWaveSensitivity, 0);
  setNumber(kWaveSize, 100);
  const struct {
    Rect frame;
    double radius;
  } cases[] = {{Rect(0, 0, 768, 432), 100},
               {Rect(0, 0, 432, 432), 100},
               {Rect(0, 0, 432, 768), 100},
               {Rect(0, 0, 216, 384), 50},
               {Rect(0, 0, 384, 480), 100 * 384 / 432.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.frame.width);
    theme->setFrame(c.frame);
    theme->drawForTime(0.5f);
    auto [lo, hi] = radii(shownPicture(*theme, 3));
    EXPECT_NEAR(lo, c.radius - 1.5, 1.5);
    EXPECT_NEAR(hi, c.radius + 1.5, 1.5);
  }
}

TEST_F(Ring, TextsScaleWithTheRing) {
  setNumber(lineSize(kTexts, 0), 1);
  setNumber(kWaveSize, 190);
  theme->drawForTime(0.2f);
  EXPECT_NEAR(theme->subviews()[4]->frame().height, 1.4 * 57, 1e-3);  // text 1; m = 1
  // The veil (the view over the backdrop): at its default transparency 1 it is fully transparent.
  EXPECT_FLOAT_EQ(theme->subviews()[2]->alpha(), 0);
  setNumber(kImageTransparency, 0.25f);
  theme->drawForTime(0.2f);
  EXPECT_FLOAT_EQ(theme->subviews()[2]->alpha(), 0.75f);
}

TEST(RingNoSong, EmptySpectrumDrawsNoRing) {
  qtest::TempHome home;
  // An engine whose song failed to load answers with an empty spectrum.
  auto engine = std::make_shared<AudioEngine>(home.file("not-a-song.wav"), nullptr);
  engine->waitUntilLoaded(20000);
  ASSERT_FALSE(engine->isLoaded());
  auto theme = ThemeBase::create<TheRingTheme>(engine, Rect(0, 0, 400, 225), nullptr);
  theme->drawForTime(1.0f);
  ASSERT_FALSE(shownPicture(*theme, 3).isNull());
  EXPECT_EQ(countCovered(shownPicture(*theme, 3)), 0);
  // No engine at all: the frame ends after the veil, nothing is drawn.
  auto lonely = ThemeBase::create<TheRingTheme>(nullptr, Rect(0, 0, 300, 169), nullptr);
  lonely->drawForTime(0.0f);
  EXPECT_TRUE(shownPicture(*lonely, 3).isNull());
}
