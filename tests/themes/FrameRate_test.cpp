// Motion tuned at 30 frames per second keeps its speed at 60: every theme
// drawn at 60 fps shows, at the same song moment, nearly the picture it
// shows at 30 fps.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>

#include "SongFixtures.h"
#include "support/FixedThemeSettings.h"
#include "support/TempDir.h"
#include "themes/framework/ThemeManager.h"

namespace {

// Drum-like beats twice a second that ring out, in two voices, so every
// smoothed level rises and falls within the frames drawn.
double beats(double t, int channel) {
  const double sinceBeat = std::fmod(t, 0.5);
  const double envelope = 0.9 * std::exp(-sinceBeat * 9);
  return envelope * std::sin(2 * M_PI * (channel ? 165 : 110) * t + 3 * std::sin(2 * M_PI * 5 * t));
}

// Mean absolute difference per colour channel (0 ... 255) of the two
// pictures seen from afar: each reduced to 40 x 22 averaged blocks, so a
// thin line or a flake a pixel aside does not count, while a level, a size,
// a position or a turn that differs does.
double difference(const QImage &a, const QImage &b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  auto coarse = [](const QImage &i) {
    return i.convertToFormat(QImage::Format_RGB32)
        .scaled(40, 22, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  const QImage x = coarse(a), y = coarse(b);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
    const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
    for (int i = 0; i < x.width(); ++i)
      sum += std::abs(qRed(p[i]) - qRed(q[i])) + std::abs(qGreen(p[i]) - qGreen(q[i])) +
             std::abs(qBlue(p[i]) - qBlue(q[i]));
  }
  return sum / (3.0 * x.width() * x.height());
}

// The theme's picture at song time `at` as a movie at `fps` draws it: the
// first frame, a clean start, then every frame up to `at`. `steppedAs` is
// the rate the theme is told it runs at (the movie's own unless testing
// what happens without the adjustment).
QImage movieFrame(int themeIndex, const std::shared_ptr<AudioEngine> &engine, int fps, int steppedAs,
                  float at) {
  std::srand(7);  // the particles start from the same draws
  ThemePtr theme = ThemeManager::createThemeByIndex(themeIndex, engine, Rect(0, 0, 320, 180), nullptr);
  if (!theme) return {};
  theme->setFramesPerSecond(steppedAs);
  theme->drawFrame(0);
  theme->reset();
  for (int k = 0; float(k) / float(fps) < at; ++k) theme->drawFrame(float(k) / float(fps));
  return theme->frameForTime(at, Size{320, 180});
}

}  // namespace

// The bound: a 30 fps movie knows the song only every 1/30 s, so sampling
// alone may move its picture by up to one frame's motion. The 60 fps picture
// may differ from the 30 fps one by 1.2 times the change between the 30 fps
// picture and the one a frame before it, and by at least 1.5 of 255 (0.6 %)
// for themes that hardly move. Steps that ran twice as fast at 60 fps (the
// picture drawn at 60 without the adjustment, measured beside it) fall
// outside that wherever a theme smooths or turns over frames.
TEST(FrameRate, SixtyFramesASecondShowTheSamePictureAsThirty) {
  qtest::TempHome home;
  ThemeSettings settings;
  settings.writableFolder = home.path() + "/";
  qtest::FixedThemeSettings fixed(settings);
  auto engine = themetest::makeSong(home.file("beats.wav"), 3.0, beats);
  ASSERT_TRUE(engine);
  const float at = 2.1f;  // a tenth of a second after a beat: levels falling
  int unadjustedOutside = 0;
  for (int theme = 0; theme < ThemeManager::getNumThemes(); ++theme) {
    SCOPED_TRACE(ThemeManager::getNameForTheme(theme).value_or(QString()).toStdString());
    const QImage at30 = movieFrame(theme, engine, 30, 30, at);
    const QImage before = movieFrame(theme, engine, 30, 30, at - 1.0f / 30);
    const QImage at60 = movieFrame(theme, engine, 60, 60, at);
    const QImage unadjusted = movieFrame(theme, engine, 60, 30, at);
    ASSERT_FALSE(at30.isNull());
    const double bound = std::max(1.5, 1.2 * difference(at30, before));
    const double adjusted = difference(at30, at60), raw = difference(at30, unadjusted);
    EXPECT_LT(adjusted, bound) << "unadjusted: " << raw;
    if (raw > bound) ++unadjustedOutside;
  }
  // The check can fail: without the adjustment several themes move too fast.
  EXPECT_GE(unadjustedOutside, 3);
}
