#include "themes/GoniometerTheme.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/TempDir.h"
#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/ThemeFixture.h"
#include "themes/framework/ThemeManager.h"

using namespace themetest;

using enum GoniometerTheme::Param;

namespace {

class Goniometer : public ThemeFixture<GoniometerTheme> {
 protected:
  // A new song and theme for each call.
  std::shared_ptr<GoniometerTheme> make(const std::function<double(double, int)> &signal,
                                        double seconds = 3) {
    makeFromSignal(seconds, signal);
    return theme;
  }
  // The largest distance from the centre, along x and along y, of drawn pixels.
  static std::pair<int, int> extent(const QImage &image) {
    int dx = -1, dy = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) {
          dx = std::max(dx, std::abs(x - image.width() / 2));
          dy = std::max(dy, std::abs(y - image.height() / 2));
        }
    return {dx, dy};
  }
};

}  // namespace

TEST_F(Goniometer, SceneLayersAndBumperPicture) {
  auto theme = make([](double, int) { return 0.0; }, 1);
  ASSERT_TRUE(theme);
  ASSERT_EQ(theme->subviews().size(), 7u);
  EXPECT_NE(std::dynamic_pointer_cast<scene::ImageView>(theme->subviews()[3]), nullptr);  // bumpers and trace
  EXPECT_NE(std::dynamic_pointer_cast<CrossFadeLabel>(theme->subviews()[5]), nullptr);    // composer
  EXPECT_FALSE(theme->getImageWithFilename(QStringLiteral("softball.png")).isNull())
      << "softball.png resource missing";
}

// One-pole smoothing with factor 0.1 per frame; cleared by a frame change,
// kept by reset.
TEST_F(Goniometer, LevelSmoothingAndItsReset) {
  auto theme = make(square(0.5));
  ASSERT_TRUE(theme);
  const float r = engine->getRMSForTime(static_cast<float>(1.0f + 0.1));
  ASSERT_GT(r, 0.4f);
  float expected = 0;
  for (int n = 0; n < 8; ++n) {
    theme->drawForTime(1.0f);
    expected += (r - expected) * 0.1f;
    EXPECT_NEAR(theme->smoothRms(), expected, 1e-5);
  }
  theme->reset();
  EXPECT_NEAR(theme->smoothRms(), expected, 1e-5);
  theme->setFrame(Rect(0, 0, 1280, 720));
  EXPECT_EQ(theme->smoothRms(), 0);
}

TEST_F(Goniometer, SilenceDrawsNothing) {
  auto theme = make([](double, int) { return 0.0; });
  ASSERT_TRUE(theme);
  setNumber(*theme, kBumpersSensitivity, 1);
  theme->drawForTime(1.0f);
  ASSERT_FALSE(shownPicture(*theme, 3).isNull());
  // The trace collapses to a dot at the centre; the bumpers are invisible.
  const auto [dx, dy] = extent(shownPicture(*theme, 3));
  EXPECT_LE(dx, 1);
  EXPECT_LE(dy, 1);
}

// The trace's direction follows the stereo image: mono is horizontal,
// inverted is vertical, left only is the down-right diagonal. Its reach is
// rho * gain, rho = |sample| * H / 2 per channel.
TEST_F(Goniometer, TraceShapeFollowsTheStereoImage) {
  struct Case {
    const char *what;
    std::function<double(double, int)> signal;
    float gain;
    double wantDx, wantDy;  // reach from the centre
  };
  const double a = 0.2;                       // rho of one channel = 0.2 * 216 = 43.2
  const double both = 43.2 * std::sqrt(2.0);  // both channels at once
  const double diag = 43.2 * 0.7071;
  const std::vector<Case> cases = {
      {"mono", square(a), 1, both, 0},
      {"inverted", [a](double t, int c) { return c == 0 ? square(a)(t, c) : -square(a)(t, c); }, 1, 0, both},
      {"left only", [a](double t, int c) { return c == 0 ? square(a)(t, c) : 0.0; }, 1, diag, diag},
      {"left only, gain 3", [a](double t, int c) { return c == 0 ? square(a)(t, c) : 0.0; }, 3, 3 * diag,
       3 * diag},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto theme = make(c.signal);
    ASSERT_TRUE(theme);
    setNumber(*theme, kBumpersSensitivity, 0);  // no bumpers: the trace alone
    setNumber(*theme, kGraphicsOpacity, 0.5f);
    setNumber(*theme, kGraphicsSensitivity, c.gain);
    theme->drawForTime(1.0f);
    const auto [dx, dy] = extent(shownPicture(*theme, 3));
    EXPECT_NEAR(dx, c.wantDx, 2);
    EXPECT_NEAR(dy, c.wantDy, 2);
    if (std::string(c.what).starts_with("left")) {
      // Down-right diagonal: x and y grow together.
      const QImage &g = shownPicture(*theme, 3);
      const int h = static_cast<int>(diag / 2);
      EXPECT_GT(qAlpha(g.pixel(384 + h, 216 + h)), 0);
      EXPECT_EQ(qAlpha(g.pixel(384 + h, 216 - h)), 0);
    }
  }
}

// Bumpers show only with a bumper sensitivity above 0; their alpha follows
// the momentary level.
TEST_F(Goniometer, BumpersFollowTheirSensitivity) {
  // Left channel only (the bumpers follow the level of the mix): the trace is
  // the diagonal from (276, 108) to (492, 324).
  auto theme = make([](double t, int c) { return c == 0 ? square(0.5)(t, c) : 0.0; });
  ASSERT_TRUE(theme);
  // Left of the trace, on the bumper row (the bumper at 0.3 W).
  const QRect bumperArea(200, 196, 60, 40);
  setNumber(*theme, kBumpersSensitivity, 0);
  theme->drawForTime(1.0f);
  EXPECT_EQ(countCovered(shownPicture(*theme, 3), 0, bumperArea), 0);
  setNumber(*theme, kBumpersSensitivity, 1);
  theme->drawForTime(1.0f);
  EXPECT_GT(countCovered(shownPicture(*theme, 3), 0, bumperArea), 1000);
}

TEST_F(Goniometer, TextLayoutAndNoEngine) {
  auto theme = make(square(0.3));
  ASSERT_TRUE(theme);
  setNumber(*theme, kTitleOffset, 0);  // title offset 0: the title box ends 0.4 f1 below the centre
  theme->drawForTime(1.0f);
  const double f1 = 40;                                          // size 1 * m * 40
  EXPECT_NEAR(theme->subviews()[4]->frame().y, 216 - f1, 1e-4);  // title
  EXPECT_NEAR(theme->subviews()[4]->frame().height, 1.4 * f1, 1e-4);
  EXPECT_NEAR(theme->subviews()[5]->frame().y, 216 + 0.5 * 180, 1e-4);

  auto lonely = ThemeBase::create<GoniometerTheme>(nullptr, Rect(0, 0, 400, 225), nullptr);
  lonely->drawForTime(1.0f);
  EXPECT_TRUE(shownPicture(*lonely, 3).isNull());
  EXPECT_EQ(lonely->frameForTime(2.0f, Size{}).size(), QSize(400, 225));
}
