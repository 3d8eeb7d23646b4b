/*
 * Checks that prepareForExport sets the frame rectangle, then the frame rate, then draws the frame
 * at time 0 and resets the provider, returning the movie's frame count. It also checks that
 * movieFrameCount counts every frame that starts before the song ends. A recording provider logs
 * each call as text, so the order of calls can be compared as one list.
 */
#include "export/ExportPreparation.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <limits>

namespace {

// Records what is asked of it, in order.
class RecordingProvider : public VideoFrameProviderDelegate {
 public:
  explicit RecordingProvider(float total) : total_(total) {}
  float getTotalTime() override { return total_; }
  QImage frameForTime(float, Size) override { return {}; }
  QString pathForAudioFile() override { return {}; }
  void setFrame(const Rect &frame) override {
    calls << QString("frame %1 %2 %3 %4").arg(frame.x).arg(frame.y).arg(frame.width).arg(frame.height);
  }
  void setFramesPerSecond(int fps) override { calls << QString("fps %1").arg(fps); }
  void drawFrame(float t) override { calls << QString("draw %1").arg(t); }
  void reset() override { calls << "reset"; }

  QStringList calls;

 private:
  float total_;
};

TEST(ExportPreparation, FrameThenFirstFrameThenCleanStart) {
  RecordingProvider provider(10.0f);
  // With no rate given, 10 seconds at 30 fps gives 10 × 30 = 300 frames.
  EXPECT_EQ(prepareForExport(provider, Size{848, 477}), 300);
  EXPECT_EQ(provider.calls, (QStringList{"frame 0 0 848 477", "fps 30", "draw 0", "reset"}));
}

TEST(ExportPreparation, SixtyFramesPerSecondDrawsTwiceAsManyFrames) {
  RecordingProvider provider(10.0f);
  EXPECT_EQ(prepareForExport(provider, Size{1920, 1080}, 60), 600);
  EXPECT_EQ(provider.calls, (QStringList{"frame 0 0 1920 1080", "fps 60", "draw 0", "reset"}));
}

TEST(ExportPreparation, FrameCountCoversTheSong) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each case pairs a length with its frame count. 10.01 s needs 301 frames because frame 300
  // starts at exactly 10 s, which is still before the end. Zero, negative, NaN and infinite
  // lengths give no frames.
  struct Case {
    float seconds;
    int frames;
  };
  // Every frame k with k / 30 < seconds.
  for (const Case &k : {Case{10.0f, 300}, Case{10.01f, 301}, Case{1.0f / 30, 1}, Case{0.0001f, 1}, Case{0, 0},
                        Case{-2, 0}, Case{nan, 0}, Case{inf, 0}})
    EXPECT_EQ(movieFrameCount(k.seconds), k.frames) << k.seconds;
}

}  // namespace
