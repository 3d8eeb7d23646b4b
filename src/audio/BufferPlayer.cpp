/*
 * Loads a whole song into one interleaved stereo buffer through SongDecoder, then plays it from
 * the output's thread: render mixes the samples at the playhead into the output and advances an
 * atomic frame counter. The control side sets position, playing, volume and mute through atomics
 * that render reads on every call. When render reaches the last frame, it clears playing and calls
 * the end handler.
 */
#include "audio/BufferPlayer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "audio/AudioOutput.h"
#include "audio/SongDecoder.h"

// Keeps every decoded piece; the container's length lets the buffer be
// reserved once.
std::shared_ptr<BufferPlayer> BufferPlayer::load(const SongDecoder::Source &source, double maxSeconds,
                                                 const std::atomic<bool> &cancel, QString *error) {
  std::vector<int16_t> samples;
  auto keep = [&samples](const int16_t *piece, int64_t frames) {
    samples.insert(samples.end(), piece, piece + frames * kChannels);
    return true;
  };
  // Hooked in as the decoder's progress callback, of which only the expected frame count is used,
  // and only while nothing has been kept yet; the 8192 extra frames leave room for an estimate
  // that falls slightly short.
  auto reserve = [&samples](int64_t, int64_t expected) {
    if (expected > 0 && samples.empty()) samples.reserve(size_t(expected + 8192) * kChannels);
  };
  const SongDecoder::Outcome outcome = SongDecoder::decode(source, maxSeconds, cancel, keep, reserve);
  if (!outcome.ok()) {
    if (error) *error = outcome.error;
    return nullptr;
  }
  samples.shrink_to_fit();
  return std::make_shared<BufferPlayer>(std::move(samples));
}

BufferPlayer::BufferPlayer(std::vector<int16_t> samples) : samples_(std::move(samples)) {
  // The frame count is capped at the largest int32 so that frames() and the playhead comparisons
  // stay in range.
  frames_ =
      int32_t(std::min<size_t>(samples_.size() / kChannels, size_t(std::numeric_limits<int32_t>::max())));
}

BufferPlayer::~BufferPlayer() = default;

double BufferPlayer::currentTime() const {
  return double(position_.load()) / kSampleRate;
}

void BufferPlayer::setCurrentTime(double seconds) {
  // A time becomes a whole frame: 2.5 s gives 110250. A negative or NaN time becomes 0, and a time
  // past the end becomes frames_, where render plays nothing and ends playback.
  double frame = std::floor(seconds * kSampleRate);
  if (!(frame > 0.0)) frame = 0.0;  // also NaN
  position_.store(int64_t(std::min(frame, double(frames_))));
}

void BufferPlayer::setPlaying(bool playing) {
  if (playing) AudioOutput::instance().ensureOpen();
  playing_.store(playing);
}

void BufferPlayer::setEndHandler(std::function<void()> handler) {
  endHandler_ = std::move(handler);
}

void BufferPlayer::render(int32_t *mix, int frames) {
  if (!playing_.load() || frames <= 0) return;
  int64_t position = position_.load();
  // Only the frames left are played: with frames_ 1000, position 990 and 512 requested, count is
  // 10.
  const int64_t count = std::clamp<int64_t>(int64_t(frames_) - position, 0, frames);
  if (mix && count > 0 && !muted_.load()) {
    const float gain = volume_.load();
    const int16_t *from = samples_.data() + position * kChannels;
    // Each sample is scaled and rounded, then added into the 32-bit mix so several sources can sum
    // before any clipping.
    for (int64_t i = 0; i < count * kChannels; ++i) mix[i] += int32_t(std::lround(from[i] * gain));
  }
  // A jump made meanwhile by setCurrentTime wins over this advance.
  if (!position_.compare_exchange_strong(position, position + count)) return;
  if (position + count >= frames_) {
    // exchange returns the previous state, so the handler runs only when this call is the one that
    // stops a playing buffer.
    if (playing_.exchange(false) && endHandler_) endHandler_();
  }
}
