#include "themes/BreakingNewsTheme.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QPainter>
#include <cmath>

#include "app/ThemeSettingsSnapshot.h"
#include "scene/ImageUtils.h"
#include "scene/Resources.h"
#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/ThemeFixture.h"
#include "themes/framework/ThemeManager.h"

using namespace themetest;

using enum BreakingNewsTheme::Param;

namespace {

// A list parameter with its values at the given markers.
void setList(ThemeBase &theme, int index, const std::vector<Value> &values,
             const std::vector<double> &markers) {
  ThemeParameterPtr p = theme.getParameterWithIndex(index);
  p->valueList = values;
  for (size_t i = 0; i < markers.size(); ++i) (*p->timeline)[i] = markers[i];
}

// The layers of a theme's view tree, bottom to top: two backdrop pictures,
// the veil, the waveform, the foreground, text 1, text 2 and the caption strip.
const scene::View &veil(const BreakingNewsTheme &theme) {
  return *theme.subviews().at(2);
}
const QImage &waveform(const BreakingNewsTheme &theme) {
  return shownPicture(theme, 3);
}
const BreakingNewsTheme::ForegroundView &foreground(const BreakingNewsTheme &theme) {
  return dynamic_cast<const BreakingNewsTheme::ForegroundView &>(*theme.subviews().at(4));
}
const SubtitlePlate &caption(const BreakingNewsTheme &theme) {
  return dynamic_cast<const SubtitlePlate &>(*theme.subviews().at(7));
}

class BreakingNewsThemeTest : public ThemeFixture<BreakingNewsTheme> {
 protected:
};

// The caption switches at each marker without a blend: until a marker it
// shows the value being left (also inside the transition window), from the
// marker on the value reached there. The empty text hides the plate.
TEST_F(BreakingNewsThemeTest, SubtitleSwitchesAtMarkers) {
  make([](const QString &p) { return Songs::silence(p, 4); });
  theme->getParameterWithIndex(kSubtitles)->valueString = QString("Intro");
  setList(*theme, kSubtitles,
          {Value::fromString("First"), Value::fromString("Second"), Value::fromString("")},
          {0.5, 0.25, 0.75});
  struct Case {
    double p;
    const char *shown;
  };
  for (const Case c : {Case{0.0, "Intro"}, Case{0.24, "Intro"}, Case{0.26, "Second"}, Case{0.49, "Second"},
                       Case{0.51, "First"}, Case{0.74, "First"}, Case{0.76, ""}, Case{0.1, "Intro"}}) {
    SCOPED_TRACE(c.p);
    theme->drawForTime(at(c.p));
    EXPECT_EQ(caption(*theme).text(), QString(c.shown));
    EXPECT_EQ(caption(*theme).background->isHidden(), QString(c.shown).isEmpty());
    // The block's bottom edge sits at the anchor: centre + "Subtitles Y".
    EXPECT_NEAR(caption(*theme).label->frame().maxY(), 216 + 200, 1e-3);
  }
}

// The strip's layout follows its plain parameters: a larger font or a new
// anchor re-measures the same text; the transparency value is the plate's
// alpha (1 = opaque); without autoresize the plate spans the layout width.
TEST_F(BreakingNewsThemeTest, SubtitleLayoutFollowsItsParameters) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  theme->getParameterWithIndex(kSubtitles)->valueString = QString("Markets close higher");
  theme->drawForTime(0.5f);
  const double small = caption(*theme).label->frame().height;
  const double plateSmall = caption(*theme).background->frame().width;
  EXPECT_GT(small, 5);
  EXPECT_LT(plateSmall, 382.934);
  EXPECT_FLOAT_EQ(caption(*theme).background->backgroundColor()->a, 0.4f);

  setNumber(*theme, kSubtitlesFontSize, 48);
  setNumber(*theme, kSubtitlesBkgTransparency, 1);
  setNumber(*theme, kSubtitlesY, 0);
  theme->drawForTime(0.5f);
  EXPECT_GT(caption(*theme).label->frame().height, 1.5 * small);
  EXPECT_NEAR(caption(*theme).label->frame().maxY(), 216, 1e-3);
  EXPECT_FLOAT_EQ(caption(*theme).background->backgroundColor()->a, 1);

  setSwitch(*theme, kSubtitlesBkgAutoresize, false);
  theme->drawForTime(0.5f);
  EXPECT_NEAR(caption(*theme).background->frame().width, 382.934, 1e-3);

  // A larger frame scales the strip (and lays it out again).
  theme->setFrame(Rect(0, 0, 1536, 864));
  theme->drawForTime(0.5f);
  EXPECT_NEAR(caption(*theme).background->frame().width, 2 * 382.934, 1e-2);
  EXPECT_NEAR(caption(*theme).label->frame().maxY(), 432, 1e-3);

  // An upright frame keeps the strip near the bottom: the anchor's offset
  // below the centre follows the height, the width follows the width.
  setNumber(*theme, kSubtitlesY, 200);
  theme->setFrame(Rect(0, 0, 432, 768));
  theme->drawForTime(0.5f);
  EXPECT_NEAR(caption(*theme).label->frame().maxY(), 384 + 200 * 768 / 432.0, 1e-3);
  EXPECT_NEAR(caption(*theme).background->frame().width, 382.934 * 432 / 768, 1e-2);
  EXPECT_LE(caption(*theme).label->frame().maxY(), 768);
}

// The bars' peaks: a loud frame sets |sample|^1.7, silent frames let them
// fall back by 0.7 per frame (0.9 with smoothing), seeks keep them, reset
// clears them and silence then gives the minimum half-height of 1.
TEST_F(BreakingNewsThemeTest, PeakMemoryDecayAndReset) {
  make([](const QString &p) { return Songs::loudThenSilent(p, 3, 1); });
  setNumber(*theme, kWaveY, 0);
  const std::vector<float> loud = engine->getAudioDataForTime(0.5f, BreakingNewsTheme::kSamples);
  ASSERT_EQ(loud.size(), size_t(BreakingNewsTheme::kSamples));
  std::vector<float> level(BreakingNewsTheme::kBars);
  for (int i = 0; i < BreakingNewsTheme::kBars; ++i) level[i] = std::pow(std::fabs(loud[3 * i]), 1.7f);

  for (const bool smoothing : {false, true}) {
    SCOPED_TRACE(smoothing);
    const float d = smoothing ? 0.9f : 0.7f;
    setSwitch(*theme, kWaveSmoothing, smoothing);
    theme->reset();
    theme->drawForTime(0.5f);
    for (int i : {0, 7, 100, 511}) EXPECT_FLOAT_EQ(theme->heldLevels()[i], level[i]) << i;
    theme->drawForTime(2.0f);  // a jump into the silence
    theme->drawForTime(2.1f);
    for (int i : {0, 7, 100, 511}) EXPECT_FLOAT_EQ(theme->heldLevels()[i], level[i] * d * d) << i;
    // Bar height a = 70 * m * sens * peak around the centre line.
    const int i = 100;
    const float a = std::max(70 * 1.0f * 1.292079f * theme->heldLevels()[i], 1.0f);
    EXPECT_NEAR(theme->upperOutline()[i].y, 216 - a, 1e-3);
    EXPECT_NEAR(theme->lowerOutline()[i].y, 216 + a, 1e-3);
  }

  theme->reset();
  for (int i = 0; i < BreakingNewsTheme::kBars; ++i) ASSERT_EQ(theme->heldLevels()[i], 0) << i;
  theme->drawForTime(2.5f);
  for (int i = 0; i < BreakingNewsTheme::kBars; ++i) {
    ASSERT_DOUBLE_EQ(theme->upperOutline()[i].y, 215) << i;
    ASSERT_DOUBLE_EQ(theme->lowerOutline()[i].y, 217) << i;
  }
}

// Near the end of the song the window runs past the end and reads as
// silence: the bars on the right fall back, those on the left stay loud.
TEST_F(BreakingNewsThemeTest, WindowPastTheEndFallsBackOnTheRight) {
  make([](const QString &p) { return Songs::loudThenSilent(p, 2, 2); });
  const float T = theme->getTotalTime();
  const float t1 = T - 0.1f, t2 = T - 600 / 44100.0f;
  theme->drawForTime(t1);
  const float right = theme->heldLevels()[400], left = theme->heldLevels()[50];
  ASSERT_GT(right, 0.01f);
  theme->drawForTime(t2);
  const std::vector<float> window = engine->getAudioDataForTime(t2, BreakingNewsTheme::kSamples);
  ASSERT_EQ(window[3 * 400], 0);
  EXPECT_FLOAT_EQ(theme->heldLevels()[400], right * 0.7f);
  EXPECT_FLOAT_EQ(theme->heldLevels()[50], std::max(std::pow(std::fabs(window[3 * 50]), 1.7f), left * 0.7f));
}

// Which bars the row strokes: every fourth one up to the first at or past
// "Wave Width" x 512; ups and downs choose the halves; with both off nothing
// is drawn but the peaks still move.
TEST_F(BreakingNewsThemeTest, WaveRowWidthAndHalves) {
  make([](const QString &p) { return Songs::loudThenSilent(p, 2, 1); });
  SettingsStore::setDefaultZoomFlag(false);
  setNumber(*theme, kWaveX, 0);
  setNumber(*theme, kWaveY, 0);

  struct Case {
    float width;
    int bars;
  };
  for (const Case c : {Case{0, 1}, Case{1, 128}, Case{10.0f / 512, 4}, Case{0.5f, 65}, Case{0.334983f, 44}}) {
    SCOPED_TRACE(c.width);
    setNumber(*theme, kWaveWidth, c.width);
    theme->drawForTime(1.5f);
    EXPECT_EQ(theme->drawnBars(), c.bars);
  }
  // Width 0 in silence: one 2-point stroke at the frame's centre.
  setNumber(*theme, kWaveWidth, 0);
  theme->reset();
  theme->drawForTime(1.5f);
  const QImage &g = waveform(*theme);
  ASSERT_EQ(g.size(), QSize(768, 432));
  const double all = alphaSum(g);
  EXPECT_GT(all, 0);
  EXPECT_DOUBLE_EQ(alphaSum(g, QRect(380, 212, 9, 9)), all);

  // Loud frame, full row: ups only draw above the centre line, downs only below.
  setNumber(*theme, kWaveWidth, 1);
  auto halves = [&](bool ups, bool downs) {
    setSwitch(*theme, kWaveDrawUps, ups);
    setSwitch(*theme, kWaveDrawDowns, downs);
    theme->reset();
    theme->drawForTime(0.5f);
    return std::make_pair(alphaSum(waveform(*theme), QRect(0, 0, 768, 215)),
                          alphaSum(waveform(*theme), QRect(0, 218, 768, 214)));
  };
  const auto both = halves(true, true);
  EXPECT_GT(both.first, 1000);
  EXPECT_GT(both.second, 1000);
  const auto up = halves(true, false);
  EXPECT_NEAR(up.first, both.first, 0.01 * both.first);
  EXPECT_EQ(up.second, 0);
  const auto down = halves(false, true);
  EXPECT_EQ(down.first, 0);
  EXPECT_NEAR(down.second, both.second, 0.01 * both.second);
  const auto none = halves(false, false);
  EXPECT_EQ(none.first + none.second, 0);
  EXPECT_EQ(theme->drawnBars(), 0);
  EXPECT_GT(theme->heldLevels()[10], 0.01f);
}

// The foreground picture keeps its proportions, is scaled by its size
// relative to its own pixels and centred at its offset; size 0 gives a
// zero-size picture; the switch hides it.
TEST_F(BreakingNewsThemeTest, ForegroundPlacement) {
  make([](const QString &p) { return Songs::silence(p, 2); }, Rect(0, 0, 1536, 864));
  theme->drawForTime(0.5f);
  const QImage fg = theme->foregroundImage();
  ASSERT_FALSE(fg.isNull());
  const double m = 2, S = 0.255776f;
  const double w = S * fg.width() * m, h = S * fg.height() * m;
  const Rect f = foreground(*theme).frame();
  EXPECT_NEAR(f.width, w, 1e-3);
  EXPECT_NEAR(f.height, h, 1e-3);
  EXPECT_NEAR(f.midX(), 768 + 168.55446f * m, 1e-3);
  EXPECT_NEAR(f.midY(), 432 - 32.950497f * m, 1e-3);
  EXPECT_FALSE(foreground(*theme).isHidden());

  setNumber(*theme, kFgSize, 0);
  setNumber(*theme, kFgX, -100);
  setNumber(*theme, kFgY, 50);
  theme->drawForTime(0.6f);
  EXPECT_EQ(foreground(*theme).frame().width, 0);
  EXPECT_EQ(foreground(*theme).frame().height, 0);
  EXPECT_NEAR(foreground(*theme).frame().x, 768 - 200, 1e-3);
  EXPECT_NEAR(foreground(*theme).frame().y, 432 + 100, 1e-3);
  EXPECT_EQ(theme->getUIImage().size(), QSize(1536, 864));

  // Edits show on the frame drawn after them.
  theme->setParameterValue(Value::fromBool(false), kFgVisible);
  theme->drawForTime(0.6f);
  EXPECT_TRUE(foreground(*theme).isHidden());
  theme->setParameterValue(Value::fromBool(true), kFgVisible);
  theme->drawForTime(0.6f);
  EXPECT_FALSE(foreground(*theme).isHidden());
}

// A list of foreground pictures switches at its marker without a blend; a
// picture picked under the same file name is shown after the image change;
// a picture that cannot be loaded leaves the view empty and unplaced.
TEST_F(BreakingNewsThemeTest, ForegroundListPickedAndMissingPictures) {
  make([](const QString &p) { return Songs::silence(p, 4); });
  auto writePicture = [&](const QString &name, QSize size, QColor colour) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    ASSERT_TRUE(scene::writePngAtomically(img, home.file(name)));
  };
  writePicture("image5_0.png", QSize(100, 50), Qt::red);
  setList(*theme, kFgImage, {Value::fromString("image5_0.png")}, {0.5});
  theme->drawForTime(at(0.45));  // inside the transition window
  EXPECT_EQ(theme->foregroundImage().width(), 1200);
  theme->drawForTime(at(0.55));
  EXPECT_EQ(theme->foregroundImage().size(), QSize(100, 50));

  // The editor stores a new pick under the same name and reports it.
  writePicture("image5_0.png", QSize(80, 80), Qt::blue);
  theme->drawForTime(at(0.56));
  EXPECT_EQ(theme->foregroundImage().size(), QSize(100, 50));  // decoded once, not per frame
  theme->imageChangedAtParamIndex(kFgImage);
  theme->drawForTime(at(0.57));
  EXPECT_EQ(theme->foregroundImage().size(), QSize(80, 80));
  EXPECT_EQ(foreground(*theme).image().pixel(0, 0), QColor(Qt::blue).rgb());

  const Rect placed = foreground(*theme).frame();
  theme->getParameterWithIndex(kFgImage)->valueList->clear();
  theme->setParameterValue(Value::fromString("missing.png"), kFgImage);
  theme->drawForTime(at(0.6));
  EXPECT_TRUE(theme->foregroundImage().isNull());
  EXPECT_TRUE(foreground(*theme).image().isNull());
  EXPECT_EQ(foreground(*theme).frame(), placed);
  EXPECT_EQ(theme->getUIImage().size(), QSize(768, 432));
}

// Shadow: radius s x m when the picture is taken, then s itself each frame;
// a shadow of 0 sets radius 0 and keeps opacity and offset of the last
// positive setting, and a new view with 0 has no shadow at all.
TEST_F(BreakingNewsThemeTest, ShadowSettingsAndZeroShadow) {
  make([](const QString &p) { return Songs::silence(p, 2); }, Rect(0, 0, 1536, 864));
  const float s = 15.907591f;
  // Taking a picture sets the radius s x m; a missing picture is not placed,
  // so that value stays ...
  {
    auto bare = ThemeBase::create<BreakingNewsTheme>(nullptr, Rect(0, 0, 1536, 864), nullptr);
    bare->getParameterWithIndex(kFgImage)->valueString = QString("missing.png");
    bare->syncFGImage();
    EXPECT_FLOAT_EQ(foreground(*bare).dropShadow().radius, s * 2);
    EXPECT_FLOAT_EQ(foreground(*bare).dropShadow().opacity, 0.7f);
  }
  // ... and each frame with a picture sets s itself.
  theme->drawForTime(0.5f);
  scene::Shadow sh = foreground(*theme).dropShadow();
  EXPECT_FLOAT_EQ(sh.radius, s);
  EXPECT_FLOAT_EQ(sh.opacity, 0.7f);
  EXPECT_EQ(sh.offset, (Size{0, 1}));
  EXPECT_EQ(sh.colour, (Colour{0, 0, 0, 1}));

  theme->setParameterValue(Value::fromFloat(0), kFgShadow);
  theme->drawForTime(0.5f);
  sh = foreground(*theme).dropShadow();
  EXPECT_EQ(sh.radius, 0);
  EXPECT_FLOAT_EQ(sh.opacity, 0.7f);
  EXPECT_EQ(sh.offset, (Size{0, 1}));

  // A theme restored with shadow 0: never above 0, so no shadow.
  const QByteArray state = theme->serialize();
  auto restored = ThemeBase::create<BreakingNewsTheme>(engine, Rect(0, 0, 768, 432), &state);
  restored->drawForTime(0.5f);
  EXPECT_EQ(foreground(*restored).dropShadow().radius, 0);
  EXPECT_EQ(foreground(*restored).dropShadow().opacity, 0);
}

// The shadow darkens the frame around the picture, as far as its blur
// reaches; at radius 0 it is a hard copy one point below the picture.
TEST_F(BreakingNewsThemeTest, ShadowIsDrawnAroundThePicture) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  QImage square(100, 100, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::white);
  ASSERT_TRUE(scene::writePngAtomically(square, home.file("square.png")));
  theme->getParameterWithIndex(kFgImage)->valueString = QString("square.png");
  theme->imageChangedAtParamIndex(kFgImage);
  setNumber(*theme, kFgSize, 1);
  setNumber(*theme, kFgX, 0);
  setNumber(*theme, kFgY, 0);
  auto luminance = [](const QImage &img, const QRect &r) {
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) sum += qGray(img.pixel(x, y));
    return sum;
  };
  // The square covers (334, 166) ... (433, 265).
  const QRect leftBand(314, 180, 16, 70), below(340, 266, 80, 1), far(20, 20, 60, 60);
  theme->drawForTime(0.5f);
  const QImage soft = theme->getUIImage();
  setNumber(*theme, kFgShadow, 0);
  theme->drawForTime(0.5f);
  const QImage hard = theme->getUIImage();
  EXPECT_LT(luminance(soft, leftBand), 0.9 * luminance(hard, leftBand));
  EXPECT_EQ(luminance(soft, far), luminance(hard, far));
  // The hard shadow: the row just below the square is darkened by it.
  setNumber(*theme, kFgVisible, 0);
  theme->drawForTime(0.5f);
  const QImage none = theme->getUIImage();
  EXPECT_LT(luminance(hard, below), luminance(none, below));
}

// Texts: full-width boxes moved by their offsets from the centre, sizes
// scaled by m; the veil's alpha is taken at the previous frame's time.
TEST_F(BreakingNewsThemeTest, TextBoxesAndVeil) {
  make([](const QString &p) { return Songs::silence(p, 4); }, Rect(0, 0, 1536, 864));
  setNumber(*theme, kText1Opacity, 0.5f);
  theme->drawForTime(at(0.1));
  const Rect f = textLayer(*theme, 5).frame();
  EXPECT_NEAR(f.x, -204.0396f * 2, 1e-3);
  EXPECT_NEAR(f.y, 432 - 170.37624f * 2, 1e-3);
  EXPECT_NEAR(f.width, 1536, 1e-9);
  EXPECT_NEAR(f.height, 37.623764f * 2 * 1.6, 1e-3);
  EXPECT_DOUBLE_EQ(textLayer(*theme, 5).alpha(), 0.5);
  EXPECT_EQ(textLayer(*theme, 5).text1(), QString("Breaking News!"));
  EXPECT_EQ(textLayer(*theme, 6).text1(), QString("Photo: Tamsin Orrow"));

  setList(*theme, BreakingNewsTheme::kImageTransparency, {Value::fromFloat(0)}, {0.5});
  theme->drawForTime(at(0.1));
  theme->drawForTime(at(0.9));
  EXPECT_NEAR(veil(*theme).alpha(), 1 - 0.74, 1e-6);  // from the frame before
  theme->drawForTime(at(0.9));
  EXPECT_NEAR(veil(*theme).alpha(), 1, 1e-6);
}

// The background picture is shown from its copy in the writable folder; at a
// blur of 1 the copy is the picture itself, a larger blur rewrites it.
TEST_F(BreakingNewsThemeTest, BlurredBackgroundCopies) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  const QString copy = home.file("blr_BreakingNews.png");
  ASSERT_TRUE(QFile::exists(copy));
  const QImage source = scene::loadImage(scene::resourcePath("BreakingNews.png"))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage sharp = scene::loadImage(copy).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(sharp, source);
  theme->drawForTime(0.2f);
  EXPECT_EQ(theme->backdrop().currentName(), QString("BreakingNews.png"));
  EXPECT_EQ(theme->backdrop().currentImage().size(), QSize(1920, 1080));

  theme->setParameterValue(Value::fromFloat(8), BreakingNewsTheme::kImageBlur);
  const QImage blurred = scene::loadImage(copy).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(blurred.size(), source.size());
  EXPECT_NE(blurred, source);
  // The view shows the new copy straight away.
  EXPECT_EQ(theme->backdrop().currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), blurred);
  // Edges fade towards transparency.
  EXPECT_LT(qAlpha(blurred.pixel(0, 0)), 255);
}

// In the background the preview pauses, but a movie frame is always drawn;
// without an engine only the veil changes.
TEST_F(BreakingNewsThemeTest, ForegroundFlagAndNoEngine) {
  make([](const QString &p) { return Songs::silence(p, 2); });
  theme->drawForTime(0.3f);
  struct Background {
    Background() { setAppInForeground(false); }
    ~Background() { setAppInForeground(true); }
  };
  QImage frame;
  {
    Background away;
    theme->drawForTime(1.0f);
    EXPECT_FLOAT_EQ(theme->lastDrawnTime(), 0.3f);
    frame = theme->frameForTime(1.2f, Size{10, 10});
  }
  EXPECT_FLOAT_EQ(theme->lastDrawnTime(), 1.2f);
  EXPECT_EQ(frame.size(), QSize(768, 432));

  auto bare = ThemeBase::create<BreakingNewsTheme>(nullptr, Rect(0, 0, 400, 225), nullptr);
  bare->drawForTime(1);
  EXPECT_FLOAT_EQ(bare->lastDrawnTime(), 0);
  EXPECT_TRUE(waveform(*bare).isNull());
  EXPECT_NEAR(veil(*bare).alpha(), 1 - 0.74, 1e-6);
}

}  // namespace
