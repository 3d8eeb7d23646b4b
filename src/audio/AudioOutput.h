#pragma once
// The process-wide sound output shared by all engines: 44100 Hz signed 16-bit
// stereo, a buffer of 256 frames (about 5.8 ms). Players added to it are
// mixed while they play.
//
// The sound device is opened only when a player first starts, so loading and
// analysing songs (command line, export) never touches the sound system.
// Where no real device is available (SDL's "dummy" driver, or SDL cannot open
// audio at all) a clock thread advances the playheads in real time instead,
// so the preview clock works everywhere.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BufferPlayer;

class AudioOutput {
 public:
  static AudioOutput &instance();

  // Reference counted: engines start it when created and stop it when
  // destroyed; it runs while at least one engine exists.
  void start();
  void stop();
  bool isRunning() const;

  void addPlayer(const std::shared_ptr<BufferPlayer> &player);
  void removePlayer(const BufferPlayer *player);

  // Called by a player that begins to play: opens the device on first use.
  void ensureOpen();

  // True when playheads follow a clock rather than a sound device.
  bool usesClock() const;

 private:
  AudioOutput() = default;
  ~AudioOutput();
  void openLocked();
  void applyRunStateLocked();
  void clockLoop();
  void renderAll(int32_t *mix, int frames);
  static void sdlCallback(void *self, unsigned char *stream, int len);

  mutable std::mutex mutex_;  // state below except players_
  std::mutex playersMutex_;   // players_, taken by the render thread
  std::vector<std::shared_ptr<BufferPlayer>> players_;
  std::vector<int32_t> mix_;
  int users_ = 0;
  bool opened_ = false;
  bool clock_ = false;
  unsigned device_ = 0;
  std::thread clockThread_;
  bool clockRun_ = false;
  bool quit_ = false;
  std::condition_variable_any clockWake_;
};
