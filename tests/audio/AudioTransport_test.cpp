// Loading notifications, playback and the end of the song.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "AudioTestUtil.h"
#include "audio/BufferPlayer.h"
#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

// Implements both delegate interfaces. It counts each callback, keeps the last engine and result,
// and notes whether loading was reported on the application's thread.
struct Recorder : AudioEngineDelegate, AudioEngineTransportDelegate {
  int loaded = 0;
  bool success = false;
  bool onMainThread = false;
  AudioEngine *engine = nullptr;
  int reachedEnd = 0;
  void audioEngineLoadingFinished(AudioEngine *e, bool ok) override {
    ++loaded;
    success = ok;
    engine = e;
    // Compares the calling thread with the QCoreApplication's own thread.
    onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  }
  void audioEngineReachedEnd(AudioEngine *e) override {
    ++reachedEnd;
    engine = e;
  }
};

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = home_.file("song.wav");
    ASSERT_TRUE(
        qtest::writeStereoWav(path_, 44100, [](int i, int c) { return c ? 0.1 : (i % 100) / 200.0; }));
  }
  qtest::TempHome home_;
  QString path_;
};

TEST_F(TransportTest, DelegateIsToldOnTheMainThread) {
  for (bool good : {true, false}) {
    Recorder r;
    // The callback arrives through the event loop, so pumpUntil must run events before anything is
    // checked. Exactly one call is expected for both the good and the missing file.
    auto e = std::make_shared<AudioEngine>(good ? path_ : home_.file("nothing.wav"), &r);
    EXPECT_EQ(e->getAudioPath(), good ? path_ : home_.file("nothing.wav"));
    audiotest::pumpUntil([&] { return r.loaded > 0; });
    EXPECT_EQ(r.loaded, 1);
    EXPECT_EQ(r.success, good);
    EXPECT_TRUE(r.onMainThread);
    EXPECT_EQ(r.engine, e.get());
    EXPECT_EQ(e->isLoaded(), good);
    // 44100 frames at 44100 Hz is exactly 1.0 s.
    EXPECT_EQ(e->getTotalTime(), good ? 1.0f : 0.0f);
  }
}

TEST_F(TransportTest, EngineDestroyedWhileLoadingNeverCallsBack) {
  Recorder r;
  { AudioEngine e(path_, &r); }
  audiotest::pumpFor(200);
  EXPECT_EQ(r.loaded, 0);
}

TEST_F(TransportTest, PositionWhileStopped) {
  auto e = audiotest::load(path_);
  EXPECT_FALSE(e->isPlaying());
  EXPECT_EQ(e->getPosition(), 0.0f);
  e->setPosition(0.25f);
  EXPECT_EQ(e->getPosition(), 0.25f);
  // stop() on an engine that is not playing leaves the position alone.
  e->stop();  // not playing: nothing changes
  EXPECT_EQ(e->getPosition(), 0.25f);
}

TEST_F(TransportTest, PlaybackAdvancesAndStopKeepsThePosition) {
  auto e = audiotest::load(path_);
  e->setPosition(0.1f);
  e->play();
  EXPECT_TRUE(e->isPlaying());
  audiotest::pumpUntil([&] { return e->getPosition() > 0.15f; });
  EXPECT_GT(e->getPosition(), 0.15f);
  e->stop();
  EXPECT_FALSE(e->isPlaying());
  const float stoppedAt = e->getPosition();
  EXPECT_GT(stoppedAt, 0.15f);
  // After stopping, 50 ms of events must not move the position at all.
  audiotest::pumpFor(50);
  EXPECT_EQ(e->getPosition(), stoppedAt);
  // Setting the position while playing jumps the playhead.
  e->play();
  e->setPosition(0.05f);
  EXPECT_LT(e->getPosition(), 0.15f);
  e->stop();
}

TEST_F(TransportTest, EndOfSongStopsRewindsAndTellsOnce) {
  Recorder r;
  auto e = audiotest::load(path_);
  e->setTransportDelegate(&r);
  // Starts 0.1 s before the end. Reaching the end must call the delegate exactly once, stop
  // playback and rewind to 0.
  e->setPosition(e->getTotalTime() - 0.1f);
  e->play();
  audiotest::pumpUntil([&] { return r.reachedEnd > 0; });
  EXPECT_EQ(r.reachedEnd, 1);
  EXPECT_EQ(r.engine, e.get());
  EXPECT_FALSE(e->isPlaying());
  EXPECT_EQ(e->getPosition(), 0.0f);
  // Another 100 ms of events must bring no second end call.
  audiotest::pumpFor(100);
  EXPECT_EQ(r.reachedEnd, 1);
  EXPECT_EQ(e->getPosition(), 0.0f);

  // Played again from the start it runs to the end once more.
  e->setPosition(e->getTotalTime() - 0.05f);
  e->play();
  audiotest::pumpUntil([&] { return r.reachedEnd > 1; });
  EXPECT_EQ(r.reachedEnd, 2);
}

TEST(BufferPlayer, PlayheadVolumeAndMute) {
  // 200 samples = 100 stereo frames = 400 bytes.
  std::vector<int16_t> samples(200, 1000);  // 100 frames
  BufferPlayer p(samples);
  EXPECT_EQ(p.frames(), 100);
  EXPECT_EQ(p.byteSize(), 400);
  int ended = 0;
  p.setEndHandler([&] { ++ended; });
  // Negative times clamp to frame 0; 50/44100 s gives frame 50.
  p.setCurrentTime(-1.0);
  EXPECT_EQ(p.framePosition(), 0);
  p.setCurrentTime(50.0 / 44100.0);
  EXPECT_EQ(p.framePosition(), 50);
  // The mix buffer holds 20 stereo frames as 40 int32 values.
  std::vector<int32_t> mix(40, 0);
  p.render(mix.data(), 20);  // not playing: nothing moves
  EXPECT_EQ(p.framePosition(), 50);
  EXPECT_EQ(mix[0], 0);

  p.setPlaying(true);
  p.setVolume(0.5f);
  p.render(mix.data(), 20);
  EXPECT_EQ(p.framePosition(), 70);
  // 1000 × 0.5 = 500 is added into both channels of the zeroed mix.
  EXPECT_EQ(mix[0], 500);
  EXPECT_EQ(mix[39], 500);
  p.setMuted(true);
  p.render(mix.data(), 20);
  EXPECT_EQ(p.framePosition(), 90);
  // Muted rendering still advances 20 frames but adds nothing, so the mix keeps 500.
  EXPECT_EQ(mix[0], 500);  // muted: advances silently
  EXPECT_DOUBLE_EQ(p.currentTime(), 90.0 / 44100.0);
  // Only 10 frames remain. The playhead stops at 100, playback ends and the handler runs once; a
  // further render does not run it again.
  p.render(mix.data(), 20);  // reaches the end
  EXPECT_EQ(p.framePosition(), 100);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(ended, 1);
  p.render(mix.data(), 20);
  EXPECT_EQ(ended, 1);
  p.setCurrentTime(10.0);  // past the end: clamped
  EXPECT_EQ(p.framePosition(), 100);
}

}  // namespace
