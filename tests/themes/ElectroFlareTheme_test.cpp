#include "themes/ElectroFlareTheme.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <cstring>

#include "persistence/SettingsStore.h"
#include "scene/CoveringLayers.h"
#include "themes/ParameterTable.h"
#include "themes/PictureProbes.h"
#include "themes/ThemeFixture.h"

using namespace themetest;
using scene::composeCoveringLayers;
using scene::CoveringLayer;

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

// The trails are painted in strips, each reading only the strips of the
// frame before that it samples, on whichever thread needs them first: a
// frame painted right after it was drawn and one painted only at the end of
// a run (its strips painting the earlier frames' on demand, beside each
// other on the pool) are the same bitmap. The frame is large enough for
// several strips, the trace spread over most of it, and stretched (the zoom
// amounts) so that strips read rows of their neighbours.
TEST_F(ElectroFlareThemeTest, TrailsAreTheSameWhicheverOrderTheStripsArePainted) {
  const Rect frame(0, 0, 1280, 720);
  makeFromSignal(
      2,
      [](double t, int channel) {
        return 0.8 * std::sin(2 * M_PI * (channel ? 331 : 220) * t) * std::sin(7 * t);
      },
      frame);
  auto later = ThemeBase::create<ElectroFlareTheme>(engine, frame, nullptr);
  for (auto *t : {theme.get(), later.get()}) {
    setNumber(*t, kZoomAmountX, 17);
    setNumber(*t, kZoomAmountY, -23);
    setNumber(*t, kProbeScaleX, 3);  // a trace over most of the frame, across the strips
    setNumber(*t, kProbeScaleY, 3);
  }
  QImage last;
  for (int f = 0; f < 12; ++f) {
    const float at = 0.2f + f / 30.0f;
    theme->drawForTime(at);
    last = theme->graphicsBitmap();
    later->drawForTime(at);
  }
  const QImage painted = later->graphicsBitmap();
  ASSERT_FALSE(last.isNull());
  EXPECT_GT(alphaSum(last), 0);
  EXPECT_TRUE(painted == last);
}

// A strip of the afterglow reads only the rows of the frame before that
// rowsTheGlowReads names: drawn from a frame whose other rows are noise, the
// strip is the same, whether the painter draws all of it or the rows covered
// whole are composed in one pass.
TEST(ElectroFlareGlowRows, AStripReadsOnlyTheRowsNamed) {
  QRandomGenerator random(5);
  auto noise = [&](QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qPremultiply(random.generate()));
    return image;
  };
  struct Case {
    const char *what;
    QSize frame, previous;
    QRectF target;
  };
  const Case cases[] = {
      {"squeezed (the default zoom)", {192, 108}, {192, 108}, QRectF(-5, 4.62, 202, 98.76)},
      {"stretched", {192, 108}, {192, 108}, QRectF(-5, -3.37, 202, 114.74)},
      {"barely stretched", {192, 108}, {192, 108}, QRectF(-0.1, -0.05, 192.2, 108.1)},
      {"a taller frame before", {192, 108}, {192, 150}, QRectF(-3, 2.5, 198, 103)},
      {"a shorter frame before", {192, 108}, {192, 70}, QRectF(-3, -1.5, 198, 111)},
  };
  for (const Case &c : cases) {
    const QImage before = noise(c.previous);
    for (const auto &[y0, y1] :
         {std::pair{0, 27}, std::pair{27, 54}, std::pair{40, 77}, std::pair{81, 108}}) {
      const auto [from, to] = ElectroFlareTheme::rowsTheGlowReads(c.target, y0, y1, c.previous.height());
      QImage poisoned = noise(c.previous);
      for (int y = from; y < to; ++y)
        std::memcpy(poisoned.scanLine(y), before.constScanLine(y), size_t(before.bytesPerLine()));
      for (const bool compose : {false, true}) {
        auto draw = [&](const QImage &picture) {
          QImage canvas(c.frame, QImage::Format_ARGB32_Premultiplied);
          canvas.fill(Qt::transparent);
          QRect rest(0, y0, c.frame.width(), y1 - y0);
          if (compose) {
            CoveringLayer layer;
            layer.picture = picture;
            layer.target = c.target;
            layer.opacity = 0.9;
            const int top = std::max(y0, int(std::ceil(c.target.top()))),
                      bottom = std::min(y1, int(std::floor(c.target.bottom())));
            EXPECT_TRUE(top < bottom && composeCoveringLayers(canvas, {&layer, 1}, top, bottom)) << c.what;
          }
          QPainter p(&canvas);
          p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
          p.setOpacity(0.9);
          p.setClipRect(rest);
          if (!compose) p.drawImage(c.target, picture);
          p.end();
          return canvas.copy(rest);
        };
        EXPECT_TRUE(draw(poisoned) == draw(before))
            << c.what << ", rows " << y0 << " to " << y1 << (compose ? ", composed" : ", painted");
      }
    }
  }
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
