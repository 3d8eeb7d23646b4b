#include "themes/SnowTheme.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <cmath>
#include <set>

#include "persistence/SettingsStore.h"
#include "support/TempDir.h"
#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/ThemeFixture.h"
#include "themes/framework/ThemeManager.h"

using namespace themetest;

using enum SnowTheme::Param;
using enum BackdropTheme::BackdropParam;

namespace {

// 2 s of a loud square tone, then 2 s of silence.
double loudThenSilent(double t, int c) {
  return t < 2.0 ? square(0.8)(t, c) : 0.0;
}

class Snow : public ThemeFixture<SnowTheme> {
 protected:
  void SetUp() override { makeFromSignal(4.0, loudThenSilent); }
  std::vector<Point> positions() const {
    std::vector<Point> out;
    for (const auto &p : theme->particles()) out.push_back(p->position);
    return out;
  }

  // The veil over the pictures (third from the bottom of the view tree).
  const scene::View &veil() const { return *theme->subviews()[2]; }
  // Draws frames at time t until a particle dies; the index of the first one
  // replaced, or -1 when none died within 1000 frames.
  int drawUntilAParticleIsReplaced(float t) {
    for (int n = 0; n < 1000; ++n) {
      std::vector<const EmitterItem *> before;
      for (const auto &p : theme->particles()) before.push_back(p.get());
      theme->drawForTime(t);
      for (size_t i = 0; i < before.size(); ++i)
        if (theme->particles()[i].get() != before[i]) return static_cast<int>(i);
    }
    return -1;
  }
};

}  // namespace

TEST_F(Snow, SceneHoldsTheViewsInOrderAnd150Particles) {
  const auto &views = theme->subviews();
  ASSERT_EQ(views.size(), 9u);
  EXPECT_EQ(views[0], theme->backdrop().lastView());
  EXPECT_EQ(views[1], theme->backdrop().currentView());
  EXPECT_FALSE(std::dynamic_pointer_cast<scene::ImageView>(views[2]));  // the veil
  EXPECT_TRUE(std::dynamic_pointer_cast<scene::ImageView>(views[3]));   // the snow
  for (size_t i = 4; i < 8; ++i) EXPECT_TRUE(std::dynamic_pointer_cast<CrossFadeLabel>(views[i])) << i;
  EXPECT_EQ(views[8], theme->fadeView);
  ASSERT_EQ(theme->particles().size(), 150u);
  for (size_t i = 0; i < 150; ++i) {
    EXPECT_EQ(theme->particles()[i]->index, static_cast<int64_t>(i));
    EXPECT_EQ(theme->particles()[i]->delegate, theme.get());
    EXPECT_FLOAT_EQ(theme->particles()[i]->scaleFactor, theme->scaleRatio);
  }
  // The blurred copy of the default picture is in the writable folder.
  EXPECT_TRUE(QFileInfo::exists(home.file("blr_Snow.png")));
}

// Smoothness s keeps s of the old level each frame; 0 follows the peak.
TEST_F(Snow, LevelSmoothingFollowsThePeakAtTheSmoothingRate) {
  const float peak = engine->getPeakForTime(0.5f + 0.033333335f, 100);
  ASSERT_GT(peak, 0.5f);
  setNumber(kSnowSmoothness, 0.9f);
  float expected = 0;
  for (int n = 0; n < 10; ++n) {
    theme->drawForTime(0.5f);
    expected += 0.1f * (peak - expected);
    EXPECT_NEAR(theme->snowLevel(), expected, 1e-4) << n;
  }
  // Silence: the level decays by 0.9 per frame, never below 0.
  for (int n = 0; n < 5; ++n) {
    theme->drawForTime(3.0f);
    expected *= 0.9f;
    EXPECT_NEAR(theme->snowLevel(), expected, 1e-4);
  }
  setNumber(kSnowSmoothness, 0);
  theme->drawForTime(0.5f);
  EXPECT_FLOAT_EQ(theme->snowLevel(), peak);
  theme->drawForTime(3.0f);
  EXPECT_FLOAT_EQ(theme->snowLevel(), 0);
}

// Silence, sensitivity 0 and the end of the song all stop the flakes: no
// motion, no ageing, but they keep turning and stay visible.
TEST_F(Snow, QuietFramesFreezeTheFlakes) {
  struct Case {
    const char *what;
    float t;
    float sensitivity;
  };
  for (const Case &c : {Case{"silence", 3.0f, 1.3f}, Case{"sensitivity 0", 0.5f, 0.0f},
                        Case{"end of song", engine->getTotalTime(), 1.3f}}) {
    SCOPED_TRACE(c.what);
    theme->reset();
    setNumber(kSnowSensitivity, c.sensitivity);
    theme->drawForTime(c.t);  // the level reaches 0 at once with smoothness 0
    const std::vector<Point> before = positions();
    std::vector<float> angles, lives;
    for (const auto &p : theme->particles()) {
      angles.push_back(p->angle);
      lives.push_back(p->life);
    }
    theme->drawForTime(c.t);
    EXPECT_EQ(positions(), before);
    for (size_t i = 0; i < 150; ++i) {
      EXPECT_FLOAT_EQ(theme->particles()[i]->life, lives[i]);
      EXPECT_FLOAT_EQ(theme->particles()[i]->angle, angles[i] + theme->particles()[i]->angleSpeed);
    }
  }
  setNumber(kSnowSensitivity, 1.3f);
}

// Loud frames move and age the flakes; a death is answered at once by a new
// particle at the same index.
TEST_F(Snow, LoudFramesMoveFlakesAndDeathsAreReplacedInPlace) {
  const std::vector<Point> before = positions();
  theme->drawForTime(0.5f);
  int moved = 0;
  for (size_t i = 0; i < 150; ++i) moved += !(theme->particles()[i]->position == before[i]);
  EXPECT_GT(moved, 140);

  const int born = drawUntilAParticleIsReplaced(0.6f);
  ASSERT_GE(born, 0);
  ASSERT_EQ(theme->particles().size(), 150u);
  EXPECT_EQ(theme->particles()[born]->index, born);
  EXPECT_FLOAT_EQ(theme->particles()[born]->life, 0);  // not stepped before the next frame
  EXPECT_EQ(theme->particles()[born]->delegate, theme.get());

  // Something is actually drawn, and only while the opacity allows it.
  EXPECT_GT(countCovered(shownPicture(*theme, 3)), 200);
  setNumber(kSnowOpacity, 0);
  theme->drawForTime(0.7f);
  EXPECT_EQ(countCovered(shownPicture(*theme, 3)), 0);
}

TEST_F(Snow, ResetMakesAFreshSetOfParticles) {
  std::set<EmitterItem *> old;
  for (const auto &p : theme->particles()) old.insert(p.get());
  const auto keep = theme->particles();  // so addresses are not reused
  theme->drawForTime(1.0f);
  theme->reset();
  ASSERT_EQ(theme->particles().size(), 150u);
  for (size_t i = 0; i < 150; ++i) {
    EXPECT_EQ(old.count(theme->particles()[i].get()), 0u);
    EXPECT_EQ(theme->particles()[i]->index, static_cast<int64_t>(i));
  }
}

TEST_F(Snow, SnowSizeChangesEveryFlakeAtItsNextStep) {
  theme->setParameterValue(Value::fromFloat(4), kSnowSize);
  for (const auto &p : theme->particles()) EXPECT_EQ(p->origSize, (Size{4, 4}));
  theme->drawForTime(0.5f);
  for (const auto &p : theme->particles()) {
    if (p->life > 0) {
      EXPECT_NEAR(p->frame().width, theme->scaleRatio * 4 * (p->life + 1), 1e-3);
    }
  }
  // Born later: the new size too.
  const int born = drawUntilAParticleIsReplaced(0.6f);
  ASSERT_GE(born, 0);
  EXPECT_EQ(theme->particles()[born]->origSize, (Size{4, 4}));
}

TEST_F(Snow, VeilZoomAndTextBlock) {
  setNumber(kImageTransparency, 1);
  theme->drawForTime(1.0f);
  EXPECT_FLOAT_EQ(veil().alpha(), 0);
  setNumber(kImageTransparency, 0);
  theme->drawForTime(1.0f);
  EXPECT_FLOAT_EQ(veil().alpha(), 1);

  SettingsStore::setDefaultZoomFlag(false);
  theme->drawForTime(20.0f);
  EXPECT_EQ(theme->backdrop().currentView()->bounds(), theme->bounds());
  EXPECT_EQ(theme->backdrop().lastView()->frame(), theme->bounds());
  SettingsStore::setDefaultZoomFlag(true);
  theme->drawForTime(0.0f);
  EXPECT_NEAR(theme->backdrop().currentView()->bounds().width, 768 * 1.2, 1e-3);

  // All four sizes 0: zero-height lines, the (gap-only) block centred.
  for (int i = 0; i < SnowTheme::kLines; ++i) setNumber(lineSize(kTexts, i), 0);
  theme->drawForTime(1.0f);
  theme->drawForTime(1.0f);  // texts are laid out for the previous frame's time
  const float g = 10;        // m = 1 at 768 wide
  EXPECT_NEAR(textLayer(*theme, 4).frame().y, 216 - 1.5 * g, 1e-4);
  EXPECT_EQ(textLayer(*theme, 4).frame().height, 0);
  EXPECT_NEAR(textLayer(*theme, 7).frame().y, 216 + 1.5 * g, 1e-4);
}

TEST_F(Snow, MissingPictureLeavesTheViewEmpty) {
  theme->setParameterValue(Value::fromString("missing.png"), kImages);
  EXPECT_FALSE(QFileInfo::exists(home.file("blr_missing.png")));
  theme->drawForTime(1.0f);
  EXPECT_TRUE(theme->backdrop().currentView()->image().isNull());
  EXPECT_EQ(theme->backdrop().currentName(), QString("missing.png"));
  const QImage frame = theme->frameForTime(1.5f, Size{});
  EXPECT_EQ(frame.size(), QSize(768, 432));
}

TEST(SnowNoEngine, ShowsColoursAndTextsButNoSnow) {
  qtest::TempHome home;
  auto theme = ThemeBase::create<SnowTheme>(nullptr, Rect(0, 0, 400, 225), nullptr);
  theme->drawForTime(1.0f);
  EXPECT_TRUE(shownPicture(*theme, 3).isNull());
  for (const auto &p : theme->particles()) EXPECT_FLOAT_EQ(p->life, 0);
  EXPECT_NEAR(theme->subviews()[2]->alpha(), 0.3, 1e-6);  // the veil
}
