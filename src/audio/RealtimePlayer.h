#pragma once
// Runs the live preview. Every tick draws the theme once and moves our own
// clock on by a fixed 1/30 s instead of asking the audio where it is: audio
// positions arrive in uneven steps and would make the motion stutter. Only
// when our clock and the audio disagree by more than two frames (a stall, a
// seek) do we jump to the audio's position.
//
// Main thread only. The tick is a Qt precise timer that runs from play() to
// stop(); pausing keeps it running, so dragging the playhead still redraws.
#include <QTimer>
#include <functional>
#include <memory>

#include "audio/AudioEngine.h"
#include "audio/FrameTarget.h"

// What the player needs of the song being played: its transport and clock.
// AudioEngine is adapted to it (engineClock); tests drive the player with a
// clock of their own.
class PlaybackClock {
 public:
  virtual ~PlaybackClock() = default;
  virtual float getPosition() const = 0;
  virtual void setPosition(float seconds) = 0;
  virtual float getTotalTime() const = 0;
  virtual float getPeakForFactor(float factor) const = 0;
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual void setTransportDelegate(AudioEngineTransportDelegate *delegate) = 0;
};

// The clock of an engine (null for a null engine).
std::shared_ptr<PlaybackClock> engineClock(const std::shared_ptr<AudioEngine> &engine);

class RealtimePlayerDelegate {
 public:
  virtual ~RealtimePlayerDelegate() = default;
  // The song has played to its end; the player has stopped and rewound.
  virtual void playerReachedEnd() = 0;
};

class RealtimePlayer : public AudioEngineTransportDelegate {
 public:
  static constexpr float kFrameStep = 0.033333335f;       // 1/30 s
  static constexpr float kResyncThreshold = 0.06666667f;  // two frames

  // Where the player finds the clock of a theme: by default the theme's audio
  // engine (none while the theme has no engine).
  using ClockSource = std::function<std::shared_ptr<PlaybackClock>(FrameTarget &theme)>;

  RealtimePlayer();
  ~RealtimePlayer() override;
  Q_DISABLE_COPY(RealtimePlayer)

  void setClockSource(ClockSource source);
  // Called right after every drawing of the theme (a tick, a position change
  // while stopped, a new theme), so an owner can show the new frame.
  void setFrameDrawnCallback(std::function<void()> callback) { frameDrawn_ = std::move(callback); }

  // Not owned; may be null.
  void setDelegate(RealtimePlayerDelegate *delegate) { delegate_ = delegate; }
  // Switches to another theme: listens to its engine's transport and draws
  // it once at the current playback position.
  void setTheme(const std::shared_ptr<FrameTarget> &theme);
  std::shared_ptr<FrameTarget> getTheme() const { return theme_; }

  void play();
  // Stops the audio; the tick goes on redrawing the unchanged position.
  void pause();
  // Only while playing: ends the tick and the audio.
  void stop();
  bool isPlaying() const { return playing_; }
  // Whether the tick is running (between play and stop).
  bool isTicking() const { return displayLink_ != nullptr; }

  void setPosition(float seconds);
  float getPosition() const;
  float getTotalTime() const;
  float getPeakForFactor(float factor) const;

  // One tick: resynchronise with the engine when needed, draw the theme,
  // advance the clock.
  void update();

  void audioEngineReachedEnd(AudioEngine *engine) override;

 private:
  std::shared_ptr<PlaybackClock> clock() const;
  void startTicking();

  bool playing_ = false;
  float position_ = 0;
  std::shared_ptr<FrameTarget> theme_;
  RealtimePlayerDelegate *delegate_ = nullptr;
  std::unique_ptr<QTimer> displayLink_;
  int tickPhase_ = 0;
  ClockSource clockSource_;
  std::function<void()> frameDrawn_;
};
