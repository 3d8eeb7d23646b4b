#include "themes/ElectroFlareTheme.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include "persistence/SettingsStore.h"
#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/ThemeFixture.h"

using namespace themetest;

using enum ElectroFlareTheme::Param;
using enum BackdropTheme::BackdropParam;

namespace {

class ElectroFlareThemeTest : public ThemeFixture<ElectroFlareTheme> {
 protected:
  // Alpha drawn outside a small box around the centre of the probe bitmap.
  double awayFromCentre() {
    const QImage &g = theme->graphicsBitmap();
    return alphaSum(g) - alphaSum(g, QRect(g.width() / 2 - 12, g.height() / 2 - 12, 24, 24));
  }
};

// The two one-pole filters follow a constant signal by k per sample, carry
// their state from frame to frame without sync, and restart at the centre
// every frame with sync (the first sample then does not move them).
TEST_F(ElectroFlareThemeTest, LowPassFilterMemory) {
  make([](const QString &p) { return Songs::constant(p, 2, 0.5, -0.25); });
  const double a = std::lround(0.5 * 32767) / 32767.0, b = std::lround(-0.25 * 32767) / 32767.0;
  const double k = 0.0001;  // "Probe LP Filter" 0
  struct Case {
    bool sync;
    int frames;
    int steps;  // filter steps taken in all
  };
  for (const Case c : {Case{false, 1, 470}, Case{false, 2, 940}, Case{true, 1, 469}, Case{true, 3, 469}}) {
    SCOPED_TRACE(testing::Message() << "sync " << c.sync << " frames " << c.frames);
    theme = ThemeBase::create<ElectroFlareTheme>(engine, Rect(0, 0, 768, 432), nullptr);  // filters at rest
    setSwitch(*theme, kProbeCenterSync, c.sync);
    setNumber(*theme, kProbeLowPass, 0);
    for (int f = 0; f < c.frames; ++f) theme->drawForTime(0.2f + f * 0.1f);
    const double kept = std::pow(1 - k, c.steps);
    EXPECT_NEAR(theme->filteredLeft(), a * (1 - kept), 2e-4);
    EXPECT_NEAR(theme->filteredRight(), b * (1 - kept), 2e-4);
  }
  // Filter 1 gives k = 1: the state is the last sample itself.
  setSwitch(*theme, kProbeCenterSync, false);
  setNumber(*theme, kProbeLowPass, 1);
  theme->drawForTime(0.5f);
  EXPECT_FLOAT_EQ(theme->filteredLeft(), static_cast<float>(a));
  EXPECT_FLOAT_EQ(theme->filteredRight(), static_cast<float>(b));
}

// The screen memory: a silent frame after a loud one still shows the loud
// tail, faded by the memory; with memory 0 or after reset only the centre
// dot of the collapsed tail remains.
TEST_F(ElectroFlareThemeTest, AfterglowFadesAndResetDropsIt) {
  make([](const QString &p) { return Songs::loudThenSilent(p, 3, 1); });
  SettingsStore::setDefaultZoomFlag(false);
  setNumber(*theme, kZoomAmountX, 0);  // no stretch: the glow only fades
  setNumber(*theme, kZoomAmountY, 0);
  theme->drawForTime(0.5f);
  const double loud = awayFromCentre();
  ASSERT_GT(loud, 1000);
  theme->drawForTime(1.5f);  // silence
  const double glow1 = awayFromCentre();
  EXPECT_NEAR(glow1, 0.9 * loud, 0.03 * loud);
  theme->drawForTime(1.6f);
  EXPECT_NEAR(awayFromCentre(), 0.9 * glow1, 0.03 * glow1);

  theme->drawForTime(0.5f);
  theme->reset();
  EXPECT_TRUE(theme->graphicsBitmap().isNull());
  theme->drawForTime(1.5f);
  EXPECT_EQ(awayFromCentre(), 0);

  setNumber(*theme, kProbeScreenMemory, 0);  // "Probe Screen Memory" 0
  theme->drawForTime(0.5f);
  theme->drawForTime(1.5f);
  EXPECT_EQ(awayFromCentre(), 0);
  EXPECT_GT(alphaSum(theme->graphicsBitmap()), 0);  // the dot at the centre
}

// Loud frames, a phase beyond its range, the end of the song and a tail
// length below its minimum all stay inside the sample windows (the sanitizer
// build checks the reads); the texts sit where their offsets put them.
TEST_F(ElectroFlareThemeTest, EdgesOfTheSampleWindowsAndTextLayout) {
  make([](const QString &p) { return Songs::loudThenSilent(p, 2, 2); });
  for (float phase : {0.0f, 1.0f, 5.0f, -3.0f}) {
    setNumber(*theme, kProbePhaseOffset, phase);
    theme->drawForTime(1.0f);
    theme->drawForTime(theme->getTotalTime() - 0.001f);
    theme->drawForTime(theme->getTotalTime() + 10);
  }
  setNumber(*theme, kProbeTailLength, 8.9f);
  theme->drawForTime(0.3f);
  setNumber(*theme, kProbeTailLength, 0);
  theme->drawForTime(0.3f);
  EXPECT_FALSE(theme->graphicsBitmap().isNull());

  setNumber(*theme, ElectroFlareTheme::kText1Offset, 0.5f);
  theme->drawForTime(0.3f);
  EXPECT_DOUBLE_EQ(theme->textLine(0).frame().y, 216);
  EXPECT_NEAR(theme->textLine(0).frame().height, 1.6 * 0.3 * 60, 1e-4);
  EXPECT_NEAR(theme->textLine(1).frame().y, 216 + (2 * 0.914191 - 1) * 220, 1e-3);
  EXPECT_EQ(theme->textLine(0).text1(), QString("Electro Flare"));
}

// The default picture is shown from its blurred copy; a picture that cannot
// be loaded leaves the view empty without failing.
TEST_F(ElectroFlareThemeTest, PicturesFromTheCopiesAndMissingPicture) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  theme->drawForTime(0.1f);
  EXPECT_TRUE(QFile::exists(home.file("blr_Space.png")));
  EXPECT_EQ(theme->backdrop().currentName(), QString("Space.png"));
  EXPECT_FALSE(theme->backdrop().currentImage().isNull());

  theme->setParameterValue(Value::fromString("missing.png"), kImages);
  theme->drawForTime(0.2f);
  EXPECT_EQ(theme->backdrop().currentName(), QString("missing.png"));
  EXPECT_TRUE(theme->backdrop().currentImage().isNull());
  EXPECT_EQ(theme->getUIImage().size(), QSize(768, 432));
}

TEST(ElectroFlareThemeNoEngine, DrawsNothingWithoutAnEngine) {
  qtest::TempHome home;
  auto theme = ThemeBase::create<ElectroFlareTheme>(nullptr, Rect(0, 0, 400, 225), nullptr);
  theme->drawForTime(1);
  EXPECT_TRUE(theme->graphicsBitmap().isNull());
  EXPECT_FLOAT_EQ(theme->lastDrawnTime(), 1);
}

}  // namespace
