// A movie rendered in parts: a theme that starts drawing part-way through the
// song, after its warm-up, draws the same frames as one that drew every frame
// from the start.
#include <gtest/gtest.h>

#include <cmath>

#include "support/TempDir.h"
#include "themes/PreparedTheme.h"
#include "themes/SongFixtures.h"
#include "themes/framework/ThemeManager.h"

namespace {

using themetest::preparedTheme;

constexpr int kFps = 30;

// Mean absolute difference per channel, in 1/255 steps.
double meanDifference(const QImage &a, const QImage &b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
    const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col)
      sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
             std::abs(qBlue(p[col]) - qBlue(q[col]));
  }
  return sum / (3.0 * x.width() * x.height());
}

}  // namespace

// Every theme, on a song with loud bursts and quiet stretches (particles and
// smoothing memories get a history), started at frame 150 after its warm-up.
TEST(WarmUp, EveryThemeDrawsTheSameFramesWhenStartedPartWay) {
  qtest::TempHome home;
  auto engine = themetest::makeSong(home.file("song.wav"), 6.0, [](double t, int c) {
    const double level = std::fmod(t, 1.3) < 0.4 ? 0.9 : (t > 2.5 && t < 3.5 ? 0.0 : 0.15);
    return level * std::sin(2 * M_PI * (c ? 330 : 220) * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t));
  });
  ASSERT_TRUE(engine);
  const Rect frame(0, 0, 320, 180);
  const int first = 150, end = 156;
  for (int id = 0; id < ThemeManager::getNumThemes(); ++id) {
    SCOPED_TRACE(ThemeManager::getNameForTheme(id).value_or("?").toStdString());
    ThemePtr whole = preparedTheme(id, engine, frame);
    ASSERT_TRUE(whole);
    std::vector<QImage> expected;
    for (int k = 0; k < end; ++k) {
      QImage image = whole->frameForTime(float(k) / kFps, frame.size());
      if (k >= first) expected.push_back(image);
    }
    whole.reset();
    ThemePtr part = preparedTheme(id, engine, frame);
    ASSERT_TRUE(part);
    part->warmUpBefore(first, kFps);
    for (int k = first; k < end; ++k) {
      const double d =
          meanDifference(part->frameForTime(float(k) / kFps, frame.size()), expected[size_t(k - first)]);
      EXPECT_LT(d, 0.5) << "frame " << k;
    }
  }
}
