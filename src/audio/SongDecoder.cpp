#include "audio/SongDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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
  Loader(double maxSeconds, const std::atomic<bool> &cancel, const SongDecoder::Sink &sink,
         const SongDecoder::Progress &progress)
      : cancel_(cancel), sink_(sink), progress_(progress) {
    const double frames = std::floor(std::max(0.0, maxSeconds) * SongDecoder::kSampleRate);
    // Frame counts are 32-bit throughout the analysis.
    maxFrames_ = int64_t(std::min(frames, double(std::numeric_limits<int32_t>::max() / 2)));
  }

  SongDecoder::Outcome run(const QString &path) {
    run_(path);
    outcome_.frames = total_;
    return outcome_;
  }

 private:
  bool run_(const QString &path) {
    // Whether the file can be read at all is told apart from what it holds.
    {
      QFile probe(path);
      if (QFileInfo(path).isDir()) return fail(Failure::Unreadable, "is a folder");
      if (!probe.open(QIODevice::ReadOnly))
        return fail(Failure::Unreadable, "cannot read: " + probe.errorString());
    }
    const QByteArray file = QFile::encodeName(path);
    int rc = avformat_open_input(&d_.format, file.constData(), nullptr, nullptr);
    if (rc < 0) return fail(Failure::NotAudio, "cannot open: " + avError(rc));
    rc = avformat_find_stream_info(d_.format, nullptr);
    if (rc < 0) return fail(Failure::NotAudio, "cannot read stream info: " + avError(rc));
    const AVCodec *codec = nullptr;
    d_.stream = av_find_best_stream(d_.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (d_.stream < 0 || !codec) return fail(Failure::NotAudio, "no audio stream");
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
    if (duration > double(maxFrames_) / SongDecoder::kSampleRate + 1.0) return tooLong();
    if (duration > 0) expected_ = int64_t(duration * SongDecoder::kSampleRate);

    d_.codec = avcodec_alloc_context3(codec);
    if (!d_.codec) return fail(Failure::Damaged, "out of memory");
    rc = avcodec_parameters_to_context(d_.codec, stream->codecpar);
    if (rc < 0) return fail(Failure::NotAudio, "bad codec parameters: " + avError(rc));
    d_.codec->pkt_timebase = stream->time_base;
    rc = avcodec_open2(d_.codec, codec, nullptr);
    if (rc < 0) return fail(Failure::NotAudio, "cannot open decoder: " + avError(rc));

    d_.packet = av_packet_alloc();
    d_.frame = av_frame_alloc();
    if (!d_.packet || !d_.frame) return fail(Failure::Damaged, "out of memory");
    if (progress_) progress_(0, expected_);

    while (true) {
      if (cancel_.load()) return fail(Failure::Cancelled, "cancelled");
      rc = av_read_frame(d_.format, d_.packet);
      if (rc == AVERROR_EOF) break;
      if (rc < 0) {
        // A damaged tail: keep what was decoded so far.
        if (total_ > 0) break;
        return fail(Failure::Damaged, "read error: " + avError(rc));
      }
      if (d_.packet->stream_index == d_.stream) {
        rc = avcodec_send_packet(d_.codec, d_.packet);
        // A damaged packet is skipped, as players do.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
          av_packet_unref(d_.packet);
          return fail(Failure::Damaged, "decode error: " + avError(rc));
        }
      }
      av_packet_unref(d_.packet);
      if (!receiveFrames() || !handOn()) return false;
    }
    avcodec_send_packet(d_.codec, nullptr);
    if (!receiveFrames()) return false;
    if (!flushResampler()) return false;
    if (!handOn()) return false;
    if (total_ == 0) return fail(Failure::NotAudio, "no audio decoded");
    return true;
  }

  using Failure = SongDecoder::Failure;

  bool fail(Failure failure, const QString &message) {
    outcome_.failure = failure;
    outcome_.error = message;
    return false;
  }
  bool tooLong() {
    return fail(Failure::TooLong,
                QString("longer than %1 seconds").arg(double(maxFrames_) / SongDecoder::kSampleRate));
  }

  // Gives the samples decoded since the last call to the sink.
  bool handOn() {
    if (pending_.empty()) return true;
    const int64_t frames = int64_t(pending_.size() / 2);
    if (!sink_(pending_.data(), frames)) return fail(Failure::Refused, "the decoded samples were not taken");
    pending_.clear();
    if (progress_) progress_(total_, expected_);
    return true;
  }

  bool receiveFrames() {
    while (true) {
      const int rc = avcodec_receive_frame(d_.codec, d_.frame);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc == AVERROR_INVALIDDATA) continue;
      if (rc < 0) return fail(Failure::Damaged, "decode error: " + avError(rc));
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
      return fail(Failure::NotAudio, "bad channel layout");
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
        swr_alloc_set_opts2(&d_.swr, &outLayout, AV_SAMPLE_FMT_S16, SongDecoder::kSampleRate, &d_.inLayout,
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || !d_.swr) return fail(Failure::NotAudio, "cannot create resampler: " + avError(rc));
    const int init = swr_init(d_.swr);
    if (init < 0) return fail(Failure::NotAudio, "cannot start resampler: " + avError(init));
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
      if (made < 0) return fail(Failure::Damaged, "resampling failed: " + avError(made));
      appendStereo(pending_, d_.scratch.data(), made, d_.outChannels);
      total_ += made;
      if (total_ > maxFrames_) return tooLong();
      // Input is consumed in one call; draining repeats until nothing is left.
      if (in != nullptr || made == 0) return true;
    }
  }

  const std::atomic<bool> &cancel_;
  const SongDecoder::Sink &sink_;
  const SongDecoder::Progress &progress_;
  int64_t maxFrames_ = 0;
  int64_t expected_ = 0;
  int64_t total_ = 0;
  Decoder d_;
  std::vector<int16_t> pending_;
  SongDecoder::Outcome outcome_;
};

}  // namespace

SongDecoder::Outcome SongDecoder::decode(const QString &path, double maxSeconds,
                                         const std::atomic<bool> &cancel, const Sink &sink,
                                         const Progress &progress) {
  static const bool quietFFmpeg = [] {
    av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)quietFFmpeg;
  Loader loader(maxSeconds, cancel, sink, progress);
  return loader.run(path);
}
