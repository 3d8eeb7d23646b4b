#include "audio/BufferPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/AudioOutput.h"

namespace {

// Owns the FFmpeg objects of one decode.
struct Decoder {
  AVFormatContext *format = nullptr;
  AVCodecContext *codec = nullptr;
  SwrContext *swr = nullptr;
  AVPacket *packet = nullptr;
  AVFrame *frame = nullptr;
  int stream = -1;

  // Resampler input of the current swr.
  AVChannelLayout inLayout{};
  int inFormat = -1;
  int inRate = 0;
  int outChannels = 2;

  std::vector<int16_t> scratch;

  ~Decoder() {
    av_channel_layout_uninit(&inLayout);
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

QString avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

// Appends `count` frames of `channels`-channel samples as stereo (mono is
// duplicated into both channels).
void appendStereo(std::vector<int16_t> &out, const int16_t *in, int count, int channels) {
  if (channels == 2) {
    out.insert(out.end(), in, in + size_t(count) * 2);
  } else {
    for (int i = 0; i < count; ++i) {
      out.push_back(in[i]);
      out.push_back(in[i]);
    }
  }
}

class Loader {
 public:
  Loader(double maxSeconds, const std::atomic<bool> &cancel) : cancel_(cancel) {
    const double frames = std::floor(std::max(0.0, maxSeconds) * BufferPlayer::kSampleRate);
    // Frame counts are 32-bit throughout the analysis.
    maxFrames_ = int64_t(std::min(frames, double(std::numeric_limits<int32_t>::max() / 2)));
  }

  bool run(const QString &path, std::vector<int16_t> &out, QString *error) {
    error_ = error;
    const QByteArray file = QFile::encodeName(path);
    int rc = avformat_open_input(&d_.format, file.constData(), nullptr, nullptr);
    if (rc < 0) return fail("cannot open: " + avError(rc));
    rc = avformat_find_stream_info(d_.format, nullptr);
    if (rc < 0) return fail("cannot read stream info: " + avError(rc));
    const AVCodec *codec = nullptr;
    d_.stream = av_find_best_stream(d_.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (d_.stream < 0 || !codec) return fail("no audio stream");
    AVStream *stream = d_.format->streams[d_.stream];
    for (unsigned i = 0; i < d_.format->nb_streams; ++i)
      if (int(i) != d_.stream) d_.format->streams[i]->discard = AVDISCARD_ALL;

    // Refuse songs that are clearly too long before decoding anything
    // (container durations are estimates; the decoded length decides).
    double duration = -1.0;
    if (stream->duration != AV_NOPTS_VALUE)
      duration = double(stream->duration) * av_q2d(stream->time_base);
    else if (d_.format->duration != AV_NOPTS_VALUE)
      duration = double(d_.format->duration) / AV_TIME_BASE;
    if (duration > double(maxFrames_) / BufferPlayer::kSampleRate + 1.0) return tooLong();

    d_.codec = avcodec_alloc_context3(codec);
    if (!d_.codec) return fail("out of memory");
    rc = avcodec_parameters_to_context(d_.codec, stream->codecpar);
    if (rc < 0) return fail("bad codec parameters: " + avError(rc));
    d_.codec->pkt_timebase = stream->time_base;
    rc = avcodec_open2(d_.codec, codec, nullptr);
    if (rc < 0) return fail("cannot open decoder: " + avError(rc));

    d_.packet = av_packet_alloc();
    d_.frame = av_frame_alloc();
    if (!d_.packet || !d_.frame) return fail("out of memory");
    if (duration > 0) out.reserve(size_t(duration * BufferPlayer::kSampleRate + 8192) * 2);

    out_ = &out;
    while (true) {
      if (cancel_.load()) return fail("cancelled");
      rc = av_read_frame(d_.format, d_.packet);
      if (rc == AVERROR_EOF) break;
      if (rc < 0) {
        // A damaged tail: keep what was decoded so far.
        if (totalFrames() > 0) break;
        return fail("read error: " + avError(rc));
      }
      if (d_.packet->stream_index == d_.stream) {
        rc = avcodec_send_packet(d_.codec, d_.packet);
        // A damaged packet is skipped, as players do.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
          av_packet_unref(d_.packet);
          return fail("decode error: " + avError(rc));
        }
      }
      av_packet_unref(d_.packet);
      if (!receiveFrames()) return false;
    }
    avcodec_send_packet(d_.codec, nullptr);
    if (!receiveFrames()) return false;
    if (!flushResampler()) return false;
    if (totalFrames() == 0) return fail("no audio decoded");
    return true;
  }

 private:
  int64_t totalFrames() const { return out_ ? int64_t(out_->size() / 2) : 0; }

  bool fail(const QString &message) {
    if (error_) *error_ = message;
    return false;
  }
  bool tooLong() {
    return fail(QString("longer than %1 seconds").arg(double(maxFrames_) / BufferPlayer::kSampleRate));
  }

  bool receiveFrames() {
    while (true) {
      const int rc = avcodec_receive_frame(d_.codec, d_.frame);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc == AVERROR_INVALIDDATA) continue;
      if (rc < 0) return fail("decode error: " + avError(rc));
      const bool ok = convert(d_.frame);
      av_frame_unref(d_.frame);
      if (!ok) return false;
    }
  }

  bool setUpResampler(const AVFrame *frame) {
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0) {
      const int channels = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : 1;
      av_channel_layout_default(&layout, channels);
    } else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0) {
      return fail("bad channel layout");
    }
    const bool same = d_.swr && d_.inFormat == frame->format && d_.inRate == frame->sample_rate &&
                      av_channel_layout_compare(&d_.inLayout, &layout) == 0;
    if (same) {
      av_channel_layout_uninit(&layout);
      return true;
    }
    // The format changed mid-stream: drain the old resampler first.
    if (d_.swr && !flushResampler()) {
      av_channel_layout_uninit(&layout);
      return false;
    }
    swr_free(&d_.swr);
    av_channel_layout_uninit(&d_.inLayout);
    d_.inLayout = layout;
    d_.inFormat = frame->format;
    d_.inRate = frame->sample_rate;
    // Mono is resampled as mono and duplicated (FFmpeg's own upmix would lower
    // it by 3 dB); everything else is mixed to stereo by FFmpeg.
    d_.outChannels = layout.nb_channels == 1 ? 1 : 2;
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, d_.outChannels);
    const int rc =
        swr_alloc_set_opts2(&d_.swr, &outLayout, AV_SAMPLE_FMT_S16, BufferPlayer::kSampleRate, &d_.inLayout,
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || !d_.swr) return fail("cannot create resampler: " + avError(rc));
    const int init = swr_init(d_.swr);
    if (init < 0) return fail("cannot start resampler: " + avError(init));
    return true;
  }

  bool convert(const AVFrame *frame) {
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0) return true;
    if (!setUpResampler(frame)) return false;
    return pushThrough(const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
  }

  bool flushResampler() {
    if (!d_.swr) return true;
    return pushThrough(nullptr, 0);
  }

  // Feeds `count` input samples (null: drain) and appends the output.
  bool pushThrough(const uint8_t **in, int count) {
    while (true) {
      const int capacity = swr_get_out_samples(d_.swr, count) + 64;
      if (capacity <= 0) return true;
      d_.scratch.resize(size_t(capacity) * size_t(d_.outChannels));
      uint8_t *outPlane = reinterpret_cast<uint8_t *>(d_.scratch.data());
      const int made = swr_convert(d_.swr, &outPlane, capacity, in, count);
      if (made < 0) return fail("resampling failed: " + avError(made));
      appendStereo(*out_, d_.scratch.data(), made, d_.outChannels);
      if (totalFrames() > maxFrames_) return tooLong();
      // Input is consumed in one call; draining repeats until nothing is left.
      if (in != nullptr || made == 0) return true;
    }
  }

  const std::atomic<bool> &cancel_;
  int64_t maxFrames_ = 0;
  Decoder d_;
  std::vector<int16_t> *out_ = nullptr;
  QString *error_ = nullptr;
};

}  // namespace

std::shared_ptr<BufferPlayer> BufferPlayer::load(const QString &path, double maxSeconds,
                                                 const std::atomic<bool> &cancel, QString *error) {
  static const bool quietFFmpeg = [] {
    av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)quietFFmpeg;
  std::vector<int16_t> samples;
  Loader loader(maxSeconds, cancel);
  if (!loader.run(path, samples, error)) return nullptr;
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
