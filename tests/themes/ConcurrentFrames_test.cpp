// Frames captured in order and painted later, several at once and out of
// order (as an export paints them), are the frames drawn one at a time.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "themes/PictureProbes.h"
#include "themes/PreparedTheme.h"
#include "themes/SongFixtures.h"
#include "themes/framework/ThemeManager.h"

namespace {

constexpr int kFps = 30;

using themetest::maxChannelDifference;
using themetest::preparedTheme;

}  // namespace

// Every theme, on a song with loud bursts (smoothing memories, particles and
// the afterglow get a history), at a small size: frames painted on threads of
// their own, the last captured started first, match the frames drawn in turn.
TEST(ConcurrentFrames, EveryThemePaintsCapturedFramesAsItDrawsThemInTurn) {
  qtest::TempHome home;
  auto engine = themetest::makeSong(home.file("song.wav"), 2.0, [](double t, int c) {
    const double level = std::fmod(t, 0.5) < 0.2 ? 0.9 : 0.1;
    return level * std::sin(2 * M_PI * (c ? 330 : 220) * t);
  });
  ASSERT_TRUE(engine);
  const Rect frame(0, 0, 96, 54);
  // The frames: the start, then a stretch into the second burst.
  std::vector<int> frames{0, 1, 2, 3};
  for (int k = 14; k < 22; ++k) frames.push_back(k);
  for (int id = 0; id < ThemeManager::getNumThemes(); ++id) {
    SCOPED_TRACE(ThemeManager::getNameForTheme(id).value_or("?").toStdString());
    ThemePtr inTurn = preparedTheme(id, engine, frame);
    ThemePtr captured = preparedTheme(id, engine, frame);
    ASSERT_TRUE(inTurn && captured);
    std::vector<QImage> expected;
    std::vector<VideoFrameProviderDelegate::FrameRaster> rasters;
    for (int k = 0; k <= frames.back(); ++k) {
      const float t = float(k) / kFps;
      QImage image = inTurn->frameForTime(t, frame.size());
      auto raster = captured->captureFrame(t, frame.size());
      if (std::find(frames.begin(), frames.end(), k) == frames.end()) continue;
      expected.push_back(image);
      rasters.push_back(std::move(raster));
    }
    // The theme goes on drawing while the captured frames are painted.
    captured->drawFrame(1.0f);

    std::vector<QImage> painted(rasters.size());
    std::vector<std::thread> threads;
    for (size_t i = rasters.size(); i-- > 0;)
      threads.emplace_back([&, i] { painted[i] = rasters[i] ? rasters[i](QImage()) : QImage(); });
    for (auto &thread : threads) thread.join();
    for (size_t i = 0; i < painted.size(); ++i)
      EXPECT_LE(maxChannelDifference(painted[i], expected[i]), 1) << "frame " << frames[i];
  }
}
