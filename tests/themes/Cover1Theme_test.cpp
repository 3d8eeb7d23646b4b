#include "themes/Cover1Theme.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/ThemeFixture.h"

using namespace themetest;

using enum Cover1Theme::Param;
using enum CoverThemeBase::CoverParam;

namespace {

using Cover1ThemeTest = ThemeFixture<Cover1Theme>;

// Each band holds its level and falls by the decay per drawn frame (0.8, or
// 0.95 with smoothing); a frame change starts from silence.
TEST_F(Cover1ThemeTest, BandMemoryDecaysPerFrame) {
  make([](const QString &p) { return Songs::loudThenSilent(p, 4, 2); });
  for (auto [smoothing, decay] : {std::pair{false, 0.8f}, std::pair{true, 0.95f}}) {
    SCOPED_TRACE(smoothing);
    setSwitch(*theme, kWaveSmoothing, smoothing);
    theme->setFrame(Rect(0, 0, 768, 432));
    EXPECT_EQ(theme->heldLevels()[3], 0);
    theme->drawForTime(1);
    std::array<float, Cover1Theme::kBands> held;
    std::copy_n(theme->heldLevels().begin(), Cover1Theme::kBands, held.begin());
    ASSERT_GT(*std::max_element(held.begin(), held.end()), 0.5f);
    for (int frame = 1; frame <= 3; ++frame) {
      theme->drawForTime(2.5f + frame * 0.1f);
      for (int i = 0; i < Cover1Theme::kBands; ++i) {
        held[i] *= decay;
        EXPECT_NEAR(theme->heldLevels()[i], held[i], 1e-5) << i;
        EXPECT_NEAR(theme->barEnds()[i].x, held[i] * 90, 1e-3) << i;
      }
    }
  }
}

// Silence: no bar has length, but the round caps still put dots on both
// edges (half outside the frame in line mode) and nothing in between.
TEST_F(Cover1ThemeTest, SilenceLeavesDotsAtTheEdges) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  for (bool lines : {true, false}) {
    setSwitch(*theme, kLineMode, lines);
    theme->drawForTime(0.5f);
    const QImage &g = theme->graphicsBitmap();
    ASSERT_EQ(g.size(), QSize(768, 432));
    EXPECT_GT(qAlpha(g.pixel(0, 216)), 0) << lines;
    EXPECT_GT(qAlpha(g.pixel(767, 216)), 0) << lines;
    EXPECT_EQ(alphaSum(g, QRect(10, 0, 748, 432)), 0) << lines;
  }
  // Past the end of the song it is silence as well.
  theme->drawForTime(theme->getTotalTime() + 3);
  EXPECT_EQ(alphaSum(theme->graphicsBitmap(), QRect(10, 0, 748, 432)), 0);
}

TEST_F(Cover1ThemeTest, FrontSquareAndPictures) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  theme->drawForTime(0.5f);
  EXPECT_EQ(theme->squareView().frame(), Rect(384 - 160, 216 - 160, 320, 320));
  EXPECT_FALSE(theme->squareImage().isNull());
  setNumber(*theme, kFrontImageSize, 0);
  theme->drawForTime(0.5f);
  EXPECT_EQ(theme->squareView().frame().width, 0);

  // A picked picture without its square companion: the square stays empty,
  // the blurred background shows the picture. Blur 1 shows it sharp.
  QImage picked(160, 90, QImage::Format_RGB32);
  picked.fill(Qt::white);
  for (int x = 0; x < 80; ++x)
    for (int y = 0; y < 90; ++y) picked.setPixel(x, y, qRgb(0, 0, 0));
  ASSERT_TRUE(picked.save(home.file("image0.png")));
  theme->setParameterValue(Value::fromString("image0.png"), kAlbumImage);
  EXPECT_TRUE(theme->squareImage().isNull());
  ASSERT_FALSE(theme->blurredPicture().isNull());
  EXPECT_NE(theme->blurredPicture().pixel(79, 45), qRgb(0, 0, 0));  // blurred across the edge
  theme->setParameterValue(Value::fromFloat(1), kBackgroundBlur);
  EXPECT_EQ(theme->blurredPicture().convertToFormat(QImage::Format_RGB32), picked);
  EXPECT_EQ(theme->blurredView().image().cacheKey(), theme->blurredPicture().cacheKey());
}

// In square and upright frames the front square stays centred and sized by
// the shorter side (as large as in the wide frame of that height), and the
// blurred picture covers the frame cut at the sides, not squeezed: with red
// outer fifths and a green middle, the side edges show green.
TEST_F(Cover1ThemeTest, SquareAndUprightFramesCentreTheSquareAndCoverTheFrame) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  ASSERT_TRUE(outerStripesPicture(160, 90).save(home.file("image0.png")));
  theme->setParameterValue(Value::fromString("image0.png"), kAlbumImage);
  theme->setParameterValue(Value::fromFloat(1), kBackgroundBlur);
  setNumber(*theme, kBackgroundTransparency, 1);
  for (const Rect frame : {Rect(0, 0, 432, 432), Rect(0, 0, 432, 768), Rect(0, 0, 216, 270)}) {
    SCOPED_TRACE(frame.height);
    theme->setFrame(frame);
    theme->drawForTime(0.5f);
    const double side = 0.8 * 400 * frame.width / 432;
    EXPECT_EQ(theme->squareView().frame(),
              Rect(frame.width / 2 - side / 2, frame.height / 2 - side / 2, side, side));
    const QImage background = theme->blurredView().renderToImage();
    EXPECT_EQ(QColor(background.pixel(0, 5)).green(), 255);
    EXPECT_EQ(QColor(background.pixel(background.width() - 1, 5)).green(), 255);
  }
}

TEST(Cover1ThemeNoEngine, OnlyTheBackgroundFollowsTheParameters) {
  qtest::TempHome home;
  auto theme = ThemeBase::create<Cover1Theme>(nullptr, Rect(0, 0, 400, 225), nullptr);
  theme->getParameterWithIndex(kBackgroundTransparency)->valueNumber = Value::fromFloat(0.25f);
  theme->drawForTime(3);
  EXPECT_EQ(theme->blurredView().alpha(), 0.25);
  EXPECT_TRUE(theme->graphicsBitmap().isNull());
  EXPECT_EQ(theme->lastDrawnTime(), 0);
}

}  // namespace
