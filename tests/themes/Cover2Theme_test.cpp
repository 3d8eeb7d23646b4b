#include "themes/Cover2Theme.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/ThemeFixture.h"

using namespace themetest;

using enum Cover2Theme::Param;
using enum CoverThemeBase::CoverParam;

namespace {

using Cover2ThemeTest = ThemeFixture<Cover2Theme>;

// The glow jumps up with the loudness and falls by 0.01 (smoothing on) or
// 0.05 per frame; its alpha is e^0.8 and its side (e + 1) times 1.15 times
// the picture's. A frame change clears it together with the bar levels.
TEST_F(Cover2ThemeTest, GlowAndBarMemory) {
  make([](const QString &p) { return Songs::loudThenSilent(p, 4, 2); });
  for (auto [smoothing, step] : {std::pair{true, 0.01f}, std::pair{false, 0.05f}}) {
    SCOPED_TRACE(smoothing);
    setSwitch(*theme, kShadowSmoothing, smoothing);
    theme->setFrame(Rect(0, 0, 768, 432));
    EXPECT_EQ(theme->currentRms(), 0);
    EXPECT_EQ(theme->heldLevels()[100], 0);
    theme->drawForTime(1);
    const float loud = theme->currentRms();
    EXPECT_FLOAT_EQ(loud, engine->getRMSForTime(1));
    std::vector<float> held(theme->heldLevels().begin(), theme->heldLevels().begin() + 509);
    ASSERT_GT(*std::max_element(held.begin(), held.end()), 1.0f);
    float expected = loud;
    for (int frame = 1; frame <= 4; ++frame) {
      theme->drawForTime(2.5f + frame * 0.1f);
      expected = std::max(0.0f, expected - step);
      EXPECT_NEAR(theme->currentRms(), expected, 1e-6);
      const float e = 0.45f * expected;
      EXPECT_NEAR(theme->glowView().alpha(), std::pow(e, 0.8f), 1e-5);
      EXPECT_NEAR(theme->glowView().frame().width, (e + 1) * 0.7 * 400 * 1.15, 1e-3);
      for (int i : {0, 100, 300, 508}) {
        held[i] *= 0.8f;
        EXPECT_NEAR(theme->heldLevels()[i], held[i], 1e-4) << i;
      }
    }
  }
}

// Silence: no bar has height, the glow fades out and rests at 1.15 times the
// picture's side around the centre.
TEST_F(Cover2ThemeTest, SilenceAndTheEndOfTheSong) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  for (float t : {0.5f, 1.0f, 100.0f}) {
    theme->drawForTime(t);
    EXPECT_EQ(alphaSum(theme->graphicsBitmap()), 0) << t;
    EXPECT_EQ(theme->glowView().alpha(), 0);
    EXPECT_NEAR(theme->glowView().frame().width, 0.7 * 400 * 1.15, 1e-3);
    EXPECT_NEAR(theme->glowView().frame().midX(), 384, 1e-6);
  }
}

// The gradient's stops sit at 1, 1 - 0.45 s' and 1 - s' (s' = sensitivity /
// 0.6); above the top stop "Wave Colour 1" holds. Bars take their colour from
// it: a loud frame's bars are "Wave Colour 3" at the bottom row.
TEST_F(Cover2ThemeTest, GradientStopsAndBarColours) {
  make([](const QString &p) { return Songs::loudThenSilent(p, 2, 2); });
  auto at = [&](double y) { return QColor(theme->barGradient().pixel(10, static_cast<int>(y))); };
  auto near = [](const QColor &c, const Colour &want) {
    return std::abs(c.redF() - want.r) < 0.02 && std::abs(c.greenF() - want.g) < 0.02 &&
           std::abs(c.blueF() - want.b) < 0.02;
  };
  const Colour c1{0.94f, 0.4f, 0.35f, 1}, c2{1.0f, 0.98f, 0.43f, 1}, c3{0.72f, 1.0f, 0.48f, 1};
  ASSERT_EQ(theme->barGradient().size(), QSize(768, 432));
  // Default 0.2: s' = 1/3, stops at 2/3 (colour 1) and 0.85 (colour 2).
  EXPECT_TRUE(near(at(0), c1));
  EXPECT_TRUE(near(at(432 * 0.6), c1));
  EXPECT_TRUE(near(at(432 * 0.85), c2));
  EXPECT_TRUE(near(at(431), c3));
  // 0.6: stops at 0, 0.55 and 1.
  theme->setParameterValue(Value::fromFloat(0.6f), kWaveSensitivity);
  EXPECT_TRUE(near(at(0), c1));
  EXPECT_TRUE(near(at(432 * 0.55), c2));
  EXPECT_FALSE(near(at(432 * 0.3), c1));
  // A stored value beyond the range still gives a gradient.
  theme->setParameterValue(Value::fromFloat(2.0f), kWaveSensitivity);
  EXPECT_TRUE(near(at(431), c3));

  theme->setParameterValue(Value::fromFloat(0.6f), kWaveSensitivity);
  theme->drawForTime(1);
  const QImage &g = theme->graphicsBitmap();
  bool found = false;
  for (int x = 0; x < 768 && !found; ++x) {
    const QColor px = g.pixelColor(x, 431);
    if (px.alpha() > 100) {
      found = true;
      EXPECT_TRUE(near(px, c3)) << x;
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(Cover2ThemeTest, DividerTextsAndMissingCompanion) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  setSwitch(*theme, kTextDivider, true);
  theme->drawForTime(0.5f);
  EXPECT_EQ(theme->dividerView().alpha(), 1);
  EXPECT_EQ(theme->dividerView().frame(), Rect(384 - 140, 215.5, 280, 1));
  EXPECT_EQ(theme->titleLabel().frame(), Rect(0, 216 - 0.1f * 180 - 0.6f * 40, 768, 1.4 * (0.6f * 40)));
  EXPECT_EQ(theme->composerLabel().text(), QString("Brannholt"));
  setNumber(*theme, kFrontImageSize, 0);
  theme->drawForTime(0.5f);
  EXPECT_EQ(theme->dividerView().frame().width, 0);

  QImage picked(160, 90, QImage::Format_RGB32);
  picked.fill(Qt::darkCyan);
  ASSERT_TRUE(picked.save(home.file("image0.png")));
  theme->setParameterValue(Value::fromString("image0.png"), kAlbumImage);
  EXPECT_TRUE(theme->squareImage().isNull());
  EXPECT_FALSE(theme->originalPicture().isNull());
  EXPECT_FALSE(theme->glowImage().isNull());
  theme->setParameterValue(Value::fromColour({1, 0, 0, 1}), kShadowColour);
  EXPECT_EQ(theme->glowView().tintColor(), (Colour{1, 0, 0, 1}));
}

}  // namespace
