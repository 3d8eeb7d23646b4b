#pragma once
// A song decoded completely into memory and played from there through the
// process-wide AudioOutput. Owns the decoded buffer.
//
// The playhead is a frame counter advanced by the output (the sound device's
// callback, or a clock when there is no device), so the current time is
// exactly frames played / 44100 and setting it moves the playhead.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/SongDecoder.h"

class BufferPlayer {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  // Decodes any audio file FFmpeg reads (from its path, or its bytes held in
  // memory) into 44100 Hz interleaved signed 16-bit stereo (SongDecoder).
  // Returns null and fills `error` when the file cannot be opened or decoded,
  // is not a regular file, holds no audio, is empty, or is longer than
  // maxSeconds. `cancel` stops early.
  static std::shared_ptr<BufferPlayer> load(const SongDecoder::Source &source, double maxSeconds,
                                            const std::atomic<bool> &cancel, QString *error);

  explicit BufferPlayer(std::vector<int16_t> samples);
  ~BufferPlayer();

  const int16_t *data() const { return samples_.data(); }
  int32_t frames() const { return frames_; }
  // Size of the buffer in bytes (frames × 4).
  int64_t byteSize() const { return int64_t(frames_) * kChannels * 2; }

  double currentTime() const;
  void setCurrentTime(double seconds);
  int64_t framePosition() const { return position_.load(); }

  bool isPlaying() const { return playing_.load(); }
  void setPlaying(bool playing);

  float volume() const { return volume_.load(); }
  void setVolume(float volume) { volume_.store(volume); }
  bool isMuted() const { return muted_.load(); }
  void setMuted(bool muted) { muted_.store(muted); }

  // Called from the output's thread, once each time playback reaches the end
  // of the buffer (the player has already stopped itself then).
  void setEndHandler(std::function<void()> handler);

  // Output side: advances the playhead by up to `frames` and, when `mix` is
  // given, adds the played samples (volume and mute applied) into it. Runs on
  // the output's thread.
  void render(int32_t *mix, int frames);

 private:
  std::vector<int16_t> samples_;
  int32_t frames_ = 0;
  std::atomic<int64_t> position_{0};
  std::atomic<bool> playing_{false};
  std::atomic<float> volume_{1.0f};
  std::atomic<bool> muted_{false};
  std::function<void()> endHandler_;
};
