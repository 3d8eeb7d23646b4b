#include <gtest/gtest.h>

#include <QColor>
#include <QFileInfo>
#include <cmath>

#include "persistence/SettingsStore.h"
#include "persistence/WritableFolder.h"
#include "scene/Resources.h"
#include "support/TempDir.h"
#include "themes/HorizonTheme.h"
#include "themes/PictureProbes.h"
#include "themes/ThemeFixture.h"

using enum HorizonTheme::Param;
using enum BackdropTheme::BackdropParam;

namespace {

// 1 s of a loud square tone (|sample| = 0.5 on both channels throughout)
// followed by 1 s of silence.
constexpr double kAmplitude = 0.5;
double loudThenSilent(double t, int) {
  if (t >= 1.0) return 0.0;
  return std::fmod(t * 441.0, 1.0) < 0.5 ? kAmplitude : -kAmplitude;
}
// The level of one loud column: the mono value (left + right) x 0.707, to the power 1.7.
const float kLoudLevel = std::pow(static_cast<float>(2 * kAmplitude * 0.707), 1.7f);

class Horizon : public themetest::ThemeFixture<HorizonTheme> {
 protected:
  void SetUp() override { makeFromSignal(2.0, loudThenSilent); }

  // The veil over the pictures (third from the bottom of the view tree).
  const scene::View &veil() const { return *theme->subviews()[2]; }

  // An opaque white veil over the picture, an opaque black wave and no texts,
  // so the wave is the only dark thing in the frame.
  void plainBackdrop() {
    theme->parameters[kImageTransparency]->valueNumber = Value::fromFloat(0);
    theme->parameters[kWaveAlpha]->valueNumber = Value::fromFloat(1);
    for (int i = 0; i < HorizonTheme::kLines; ++i)
      theme->parameters[lineText(kTexts, i)]->valueString = QString();
  }

  // Rows of the frame that hold a dark pixel, and the count of dark pixels in
  // one row.
  static std::vector<int> darkRows(const QImage &image) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 200) {
          rows.push_back(y);
          break;
        }
    return rows;
  }
  static int darkInRow(const QImage &image, int y) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 200;
    return n;
  }
};

}  // namespace

TEST_F(Horizon, Scene) {
  // Bottom to top: pictures, veil, wave, four texts, the fade overlay.
  const auto &children = theme->subviews();
  ASSERT_EQ(children.size(), 9u);
  EXPECT_EQ(children[0], theme->backdrop().lastView());
  EXPECT_EQ(children[1], theme->backdrop().currentView());
  EXPECT_FALSE(std::dynamic_pointer_cast<scene::ImageView>(children[2]));
  EXPECT_TRUE(std::dynamic_pointer_cast<scene::ImageView>(children[3]));
  for (size_t i = 4; i < 8; ++i) EXPECT_TRUE(std::dynamic_pointer_cast<CrossFadeLabel>(children[i])) << i;
  EXPECT_EQ(children[8], theme->fadeView);

  // The blurred copy of the default picture was written (blur 1: the picture itself).
  const QString copy = WritableFolder::getPathToFileInWritablePath("blr_Horizon.png");
  ASSERT_TRUE(QFileInfo(copy).isFile());
  EXPECT_EQ(QImage(copy).size(), QSize(1920, 1080));
}

TEST_F(Horizon, SilenceIsATwoPointBandAtTheCentreInBothModes) {
  plainBackdrop();
  for (bool fill : {true, false}) {
    theme->parameters[kWaveFill]->valueNumber = Value::fromBool(fill);
    theme->reset();
    const QImage frame = theme->frameForTime(1.5f, {});
    EXPECT_EQ(darkRows(frame), (std::vector<int>{215, 216})) << "fill " << fill;
    if (fill) {
      // The filled outline covers the whole width (up to the last column, 511/512 of it).
      EXPECT_GE(darkInRow(frame, 215), 765);
    } else {
      // 128 thin strokes, one every 6 points.
      EXPECT_GE(darkInRow(frame, 215), 128);
      EXPECT_LE(darkInRow(frame, 215), 2 * 128);
    }
  }
}

TEST_F(Horizon, ALoudFrameRaisesATallBand) {
  plainBackdrop();
  theme->parameters[kWaveFill]->valueNumber = Value::fromBool(true);
  const QImage frame = theme->frameForTime(0.5f, {});
  // a = m * s * level * 70, about 78 points either side of the centre line.
  const float a = 2.0f * kLoudLevel * 70;
  const std::vector<int> rows = darkRows(frame);
  ASSERT_FALSE(rows.empty());
  EXPECT_NEAR(rows.front(), 216 - a, 1.5);
  EXPECT_NEAR(rows.back() + 1, 216 + a, 1.5);
  EXPECT_EQ(static_cast<int>(rows.size()), rows.back() - rows.front() + 1);  // one solid band
  for (int i = 0; i < HorizonTheme::kColumns; ++i) {
    ASSERT_NEAR(theme->upperOutline()[i].y, 216 - a, 0.05) << i;
    ASSERT_NEAR(theme->lowerOutline()[i].y, 216 + a, 0.05) << i;
    ASSERT_DOUBLE_EQ(theme->upperOutline()[i].x, i / 512.0 * 768);
  }
}

TEST_F(Horizon, ColumnsDecayPerDrawnFrame) {
  for (bool smoothing : {true, false}) {
    theme->parameters[kWaveSmoothing]->valueNumber = Value::fromBool(smoothing);
    theme->reset();
    theme->drawForTime(0.5f);
    const float level = theme->heldLevels()[100];
    ASSERT_NEAR(level, kLoudLevel, 1e-3);
    const float d = smoothing ? 0.9f : 0.7f;
    float expected = level;
    for (int n = 1; n <= 10; ++n) {
      theme->drawForTime(1.5f);  // silence
      expected *= d;
      ASSERT_NEAR(theme->heldLevels()[100], expected, expected * 1e-5) << "frame " << n;
    }
    EXPECT_NEAR(theme->heldLevels()[100], level * std::pow(d, 10.0f), level * 1e-4);
  }
  // A new frame size starts from silence again.
  theme->setFrame(Rect(0, 0, 768, 432));
  EXPECT_EQ(theme->heldLevels()[100], 0.0f);
}

TEST_F(Horizon, ZoomScalesThePicturesAboutTheCentreOnlyWhenOn) {
  theme->drawForTime(0);
  // sin(0) = 0: the pictures are 1.2 times the frame, centred on it.
  EXPECT_NEAR(theme->backdrop().currentView()->bounds().width, 1.2 * 768, 1e-3);
  EXPECT_NEAR(theme->backdrop().lastView()->bounds().height, 1.2 * 432, 1e-3);
  EXPECT_EQ(theme->backdrop().currentView()->center(), (Point{384, 216}));

  SettingsStore::setDefaultZoomFlag(false);
  theme->drawForTime(0.7f);
  EXPECT_EQ(theme->backdrop().currentView()->bounds(), Rect(0, 0, 768, 432));
  EXPECT_EQ(theme->backdrop().currentView()->frame(), Rect(0, 0, 768, 432));
  EXPECT_EQ(theme->backdrop().lastView()->frame(), Rect(0, 0, 768, 432));
}

TEST_F(Horizon, VeilAndTextsFollowTheirParameters) {
  theme->setParameterValue(Value::fromColour({0.2f, 0.4f, 0.6f, 1}), kBackgroundColours);
  theme->parameters[kImageTransparency]->valueNumber = Value::fromFloat(0.25f);
  theme->drawForTime(0.3f);
  EXPECT_EQ(veil().backgroundColor(), (Colour{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_NEAR(veil().alpha(), 0.75, 1e-6);
  EXPECT_EQ(themetest::textLayer(*theme, 4).text1(), QString("Horizon"));
  EXPECT_EQ(themetest::textLayer(*theme, 7).text1(), QString("Brannholt"));
  EXPECT_EQ(theme->backdrop().currentName(), QString("Horizon.png"));
  EXPECT_FALSE(theme->backdrop().currentImage().isNull());

  // Text layout: sizes 40, 24, 16, 16 at m = 1; text 1 sits 50 above the
  // band with the gap and text 2 between; text 3 starts 50 below the centre.
  EXPECT_NEAR(themetest::textLayer(*theme, 4).frame().y, 216 - (3 + 24 + 40) - 50, 1e-3);
  EXPECT_NEAR(themetest::textLayer(*theme, 4).frame().height, 56, 1e-3);
  EXPECT_NEAR(themetest::textLayer(*theme, 5).frame().y, 216 - (3 + 24 + 40) - 50 + 40 + 3, 1e-3);
  EXPECT_NEAR(themetest::textLayer(*theme, 6).frame().y, 266, 1e-3);
  EXPECT_NEAR(themetest::textLayer(*theme, 7).frame().y, 266 + 16 + 3, 1e-3);
  EXPECT_DOUBLE_EQ(themetest::textLayer(*theme, 6).frame().width, 768);

  // A text size of 0: a zero-height layer.
  theme->setParameterValue(Value::fromFloat(0), lineSize(kTexts, 0));
  EXPECT_EQ(themetest::textLayer(*theme, 4).frame().height, 0);

  // No engine: only the veil and the text colour change, no wave, no fade.
  theme->audioEngine.reset();
  theme->fadeView->setAlpha(0.42);
  theme->parameters[kImageTransparency]->valueNumber = Value::fromFloat(0.5f);
  theme->drawForTime(1.0f);
  EXPECT_NEAR(veil().alpha(), 0.5, 1e-6);
  EXPECT_EQ(theme->fadeView->alpha(), 0.42);
}

TEST_F(Horizon, ABlurChangeRewritesTheCopy) {
  theme->drawForTime(0.2f);
  theme->setParameterValue(Value::fromFloat(8), kImageBlur);
  const QImage copy(WritableFolder::getPathToFileInWritablePath("blr_Horizon.png"));
  const QImage source(scene::resourcePath("Horizon.png"));
  ASSERT_EQ(copy.size(), source.size());
  EXPECT_NE(copy.convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(theme->backdrop().currentImage().size(), source.size());
}

TEST_F(Horizon, APickedPictureIsBlurredAndShown) {
  theme->drawForTime(0.2f);
  QImage picked(320, 180, QImage::Format_RGB32);
  picked.fill(QColor(0, 200, 0));
  ASSERT_TRUE(picked.save(WritableFolder::getPathToFileInWritablePath("image0.png")));
  theme->setParameterValue(Value::fromString("image0.png"), kImages);
  theme->drawForTime(0.2f);  // the edit's redraw
  ASSERT_TRUE(QFileInfo(WritableFolder::getPathToFileInWritablePath("blr_image0.png")).isFile());
  EXPECT_EQ(theme->backdrop().currentName(), QString("image0.png"));
  ASSERT_EQ(theme->backdrop().currentImage().size(), QSize(320, 180));
  EXPECT_EQ(QColor(theme->backdrop().currentImage().pixel(160, 90)).green(), 200);
}
