/*
 * Tests RealtimePlayer against a settable FakeClock, a DrawLog theme that records each time it is
 * asked to draw, and an EndListener that counts end-of-song notices. The fixture's clock source
 * hands the player the shared FakeClock only while haveEngine is true, so a test can model a theme
 * with no engine by flipping that flag. Each test calls setTheme first. It then drives play,
 * pause, stop and setPosition, and calls update() by hand as one display tick. It checks what the
 * theme drew and what the clock was told.
 */
#include <gtest/gtest.h>

#include "audio/RealtimePlayer.h"
#include "support/TempDir.h"

namespace {

// The song's clock as the test sets it.
struct FakeClock : PlaybackClock {
  float position = 0;
  float total = 120;
  bool playing = false;
  int plays = 0;
  int stops = 0;
  AudioEngineTransportDelegate *delegate = nullptr;
  float getPosition() const override { return position; }
  void setPosition(float s) override { position = s; }
  float getTotalTime() const override { return total; }
  // Half the factor, so the fixture's peak for 0.5 reads 0.25.
  float getPeakForFactor(float f) const override { return f * 0.5f; }
  void play() override {
    playing = true;
    ++plays;
  }
  void stop() override {
    playing = false;
    ++stops;
  }
  void setTransportDelegate(AudioEngineTransportDelegate *d) override { delegate = d; }
};

// A theme that only records the times it was asked to draw.
struct DrawLog : FrameTarget {
  std::vector<float> drawn;
  void drawFrame(float t) override { drawn.push_back(t); }
  std::shared_ptr<AudioEngine> engine() const override { return nullptr; }
};

struct EndListener : RealtimePlayerDelegate {
  int ends = 0;
  void playerReachedEnd() override { ++ends; }
};

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    theme = std::make_shared<DrawLog>();
    clock = std::make_shared<FakeClock>();
    // Consulted by the player to find the theme's clock; returning null models a theme whose song
    // is being replaced.
    player.setClockSource([this](FrameTarget &) -> std::shared_ptr<PlaybackClock> {
      if (haveEngine) return clock;
      return nullptr;
    });
    player.setDelegate(&ends);
  }

  // Declared before the player, so it is built before it and destroyed after it.
  qtest::TempHome home;
  std::shared_ptr<DrawLog> theme;
  std::shared_ptr<FakeClock> clock;
  bool haveEngine = true;
  EndListener ends;
  RealtimePlayer player;
};

}  // namespace

TEST_F(Player, SettingTheThemeTakesOverTheTransportAndDraws) {
  clock->position = 3;
  player.setTheme(theme);
  EXPECT_EQ(player.getTheme(), theme);
  // setTheme registers the player as the clock's transport delegate and draws once at the clock's
  // current position.
  EXPECT_EQ(clock->delegate, &player);
  EXPECT_EQ(theme->drawn, std::vector<float>{3.0f});
}

TEST_F(Player, ClockStepsOneFramePerTickAndSnapsToTheEngineWhenFarOff) {
  player.setTheme(theme);
  player.setPosition(10.0f);
  theme->drawn.clear();
  player.play();
  EXPECT_TRUE(player.isPlaying());
  EXPECT_TRUE(player.isTicking());
  EXPECT_TRUE(clock->playing);

  // The engine keeps pace: three ticks draw 10, 10 + 1/30, 10 + 2/30.
  for (int k = 0; k < 3; ++k) {
    clock->position = 10.0f + k * 0.03f;
    // Each engine position lies within two frames of the player's own clock (10.03 against
    // 10.0333), so the player keeps stepping by kFrameStep instead of following it.
    player.update();
  }
  ASSERT_EQ(theme->drawn.size(), 3u);
  EXPECT_EQ(theme->drawn[0], 10.0f);
  EXPECT_EQ(theme->drawn[1], 10.0f + RealtimePlayer::kFrameStep);
  EXPECT_EQ(theme->drawn[2], 10.0f + RealtimePlayer::kFrameStep + RealtimePlayer::kFrameStep);
  EXPECT_NEAR(theme->drawn[1], 10.0333f, 1e-4);
  EXPECT_NEAR(theme->drawn[2], 10.0667f, 1e-4);

  // After a stall the audio is 0.1 s ahead: the next tick catches up to it.
  const float clockNow = player.getPosition();
  // 0.1 s is three frames at 1/30 s, more than two, so the next tick snaps to the engine before
  // drawing.
  clock->position = clockNow + 0.1f;
  player.update();
  EXPECT_EQ(theme->drawn.back(), clockNow + 0.1f);
  // Within two frames the clock keeps its own even pace.
  clock->position = player.getPosition() - 0.05f;
  const float before = player.getPosition();
  player.update();
  // The engine lags by 0.05 s (1.5 frames), so this tick draws the position the player held before
  // it and ignores the engine.
  EXPECT_EQ(theme->drawn.back(), before);
}

TEST_F(Player, PlayTwiceChangesNothingAndPauseKeepsTicking) {
  player.setTheme(theme);
  player.play();
  player.play();
  // The second play finds the player already playing and does not restart the clock.
  EXPECT_EQ(clock->plays, 1);

  player.setPosition(5);
  player.pause();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FALSE(clock->playing);
  EXPECT_TRUE(player.isTicking());
  // Paused: every tick redraws the unchanged position, even if the engine drifts.
  clock->position = 9;
  player.update();
  player.update();
  // Both paused ticks drew 5 although the engine reads 9, so a paused player never reads the
  // engine position.
  EXPECT_EQ(theme->drawn.back(), 5.0f);
  EXPECT_EQ(theme->drawn[theme->drawn.size() - 2], 5.0f);
  EXPECT_EQ(player.getPosition(), 5.0f);

  // stop acts only while playing.
  player.stop();
  // stop while paused does nothing, so ticking goes on.
  EXPECT_TRUE(player.isTicking());
  player.play();
  EXPECT_EQ(clock->plays, 2);
  player.stop();
  EXPECT_FALSE(player.isTicking());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FALSE(clock->playing);
}

TEST_F(Player, SetPositionDrawsAtOnceOnlyWithoutATick) {
  player.setTheme(theme);
  theme->drawn.clear();
  player.setPosition(42);
  EXPECT_EQ(theme->drawn, std::vector<float>{42.0f});
  EXPECT_EQ(clock->position, 42.0f);
  EXPECT_EQ(player.getPosition(), 42.0f);

  player.play();
  theme->drawn.clear();
  player.setPosition(7);
  // While ticking, setPosition only moves the clock; the next update does the drawing.
  EXPECT_TRUE(theme->drawn.empty());
  EXPECT_EQ(clock->position, 7.0f);
  player.update();
  EXPECT_EQ(theme->drawn, std::vector<float>{7.0f});
}

TEST_F(Player, EndOfSongRewindsStopsAndTellsTheDelegateOnce) {
  player.setTheme(theme);
  player.setPosition(100);
  player.play();
  player.update();
  // Simulates the engine's end notice; a null engine is enough because the player acts on the
  // notice alone.
  player.audioEngineReachedEnd(nullptr);
  EXPECT_EQ(clock->position, 0.0f);
  EXPECT_EQ(player.getPosition(), 0.0f);
  EXPECT_FALSE(player.isTicking());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FALSE(clock->playing);
  EXPECT_EQ(ends.ends, 1);
}

TEST_F(Player, WithoutEngineOrTheme) {
  // No theme: nothing plays, peaks read 0.
  EXPECT_EQ(player.getPeakForFactor(0.5f), 0.0f);
  player.play();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FALSE(player.isTicking());
  // update with no theme is called only to show that it returns.
  player.update();

  // A theme whose song is being replaced.
  haveEngine = false;
  player.setTheme(theme);
  // With no engine the player reports 0.01 s total time and zero position and peak.
  EXPECT_EQ(player.getTotalTime(), 0.01f);
  EXPECT_EQ(player.getPosition(), 0.0f);
  EXPECT_EQ(player.getPeakForFactor(0.5f), 0.0f);
  theme->drawn.clear();
  player.play();
  player.update();  // nothing to follow: no draw
  EXPECT_TRUE(theme->drawn.empty());
  player.stop();

  haveEngine = true;
  // The clock source is asked again without another setTheme, so the fake's 120 s and 0.25 peak
  // show up once the engine returns.
  EXPECT_EQ(player.getTotalTime(), 120.0f);
  EXPECT_EQ(player.getPeakForFactor(0.5f), 0.25f);
}

TEST(PlayerEngineClock, FollowsTheThemesEngine) {
  qtest::TempHome home;
  EXPECT_EQ(engineClock(nullptr), nullptr);
  auto theme = std::make_shared<DrawLog>();
  RealtimePlayer player;
  player.setTheme(theme);
  // No clock source is set here and DrawLog::engine returns null, so the player falls back to 0.01
  // s and draws once at 0.
  EXPECT_EQ(player.getTotalTime(), 0.01f);
  EXPECT_EQ(theme->drawn, std::vector<float>{0.0f});
}
