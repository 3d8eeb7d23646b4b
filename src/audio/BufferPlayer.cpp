#include "audio/BufferPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/AudioOutput.h"
#include "audio/SongDecoder.h"

std::shared_ptr<BufferPlayer> BufferPlayer::load(const QString &path, double maxSeconds,
                                                 const std::atomic<bool> &cancel, QString *error) {
  SongDecoder decoder;
  if (!decoder.open(path, error)) return nullptr;
  return decodeAll(decoder, maxSeconds, cancel, error);
}

std::shared_ptr<BufferPlayer> BufferPlayer::loadData(const QByteArray &data, double maxSeconds,
                                                     const std::atomic<bool> &cancel, QString *error) {
  SongDecoder decoder;
  if (!decoder.openData(data, error)) return nullptr;
  return decodeAll(decoder, maxSeconds, cancel, error);
}

std::shared_ptr<BufferPlayer> BufferPlayer::decodeAll(SongDecoder &decoder, double maxSeconds,
                                                      const std::atomic<bool> &cancel, QString *error) {
  const double limit = std::floor(std::max(0.0, maxSeconds) * kSampleRate);
  // Frame counts are 32-bit throughout the analysis.
  const int64_t maxFrames = int64_t(std::min(limit, double(std::numeric_limits<int32_t>::max() / 2)));
  auto tooLong = [&] {
    if (error) *error = QString("longer than %1 seconds").arg(double(maxFrames) / kSampleRate);
    return nullptr;
  };
  // Refuse songs that are clearly too long before decoding anything
  // (container durations are estimates; the decoded length decides).
  const double duration = decoder.estimatedSeconds();
  if (duration > double(maxFrames) / kSampleRate + 1.0) return tooLong();
  std::vector<int16_t> samples;
  if (duration > 0) samples.reserve(size_t(duration * kSampleRate + 8192) * kChannels);
  while (!decoder.atEnd()) {
    if (cancel.load()) {
      if (error) *error = "cancelled";
      return nullptr;
    }
    if (!decoder.decodeMore(samples, error)) return nullptr;
    if (decoder.framesDelivered() > maxFrames) return tooLong();
  }
  if (samples.empty()) {
    if (error) *error = "no audio decoded";
    return nullptr;
  }
  samples.shrink_to_fit();
  return std::make_shared<BufferPlayer>(std::move(samples));
}

BufferPlayer::BufferPlayer(std::vector<int16_t> samples) : samples_(std::move(samples)) {
  frames_ =
      int32_t(std::min<size_t>(samples_.size() / kChannels, size_t(std::numeric_limits<int32_t>::max())));
}

BufferPlayer::~BufferPlayer() = default;

double BufferPlayer::currentTime() const {
  return double(position_.load()) / kSampleRate;
}

void BufferPlayer::setCurrentTime(double seconds) {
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
  const int64_t count = std::clamp<int64_t>(int64_t(frames_) - position, 0, frames);
  if (mix && count > 0 && !muted_.load()) {
    const float gain = volume_.load();
    const int16_t *from = samples_.data() + position * kChannels;
    for (int64_t i = 0; i < count * kChannels; ++i) mix[i] += int32_t(std::lround(from[i] * gain));
  }
  // A jump made meanwhile by setCurrentTime wins over this advance.
  if (!position_.compare_exchange_strong(position, position + count)) return;
  if (position + count >= frames_) {
    if (playing_.exchange(false) && endHandler_) endHandler_();
  }
}
