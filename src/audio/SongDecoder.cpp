/*
 * Decodes one audio track with FFmpeg into 44100 Hz interleaved 16-bit stereo, from a file path or
 * from bytes in memory read through custom I/O callbacks. Impl owns all FFmpeg state: open or
 * openData opens the container and calls openTrack. Each decodeMore then reads packets until one
 * of the chosen stream reaches the decoder, receives the frames it yields and pushes them through
 * a resampler that is rebuilt when the frame format changes. drain repeats decodeMore under a
 * cancel flag and a length limit, handing pieces to a sink and reporting progress; decode is open
 * plus drain in one call.
 */
#include "audio/SongDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>

namespace {

QString avError(int code) {
  // The buffer starts zeroed, so the text is terminated even if av_strerror writes nothing.
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

// Appends `count` frames of `channels`-channel samples as stereo (mono is
// duplicated into both channels).
void appendStereo(std::vector<int16_t> &out, const int16_t *in, int count, int channels) {
  // channels is the resampler's output count, 1 or 2; each of `count` frames holds that many
  // samples.
  if (channels == 2) {
    out.insert(out.end(), in, in + size_t(count) * 2);
  } else {
    for (int i = 0; i < count; ++i) {
      out.push_back(in[i]);
      out.push_back(in[i]);
    }
  }
}

// A song in memory, read by FFmpeg through callbacks.
struct MemorySource {
  QByteArray data;
  int64_t position = 0;

  static int read(void *opaque, uint8_t *buffer, int size) {
    auto *s = static_cast<MemorySource *>(opaque);
    // left is at most the whole data, and at least 0 after a seek, because seek only accepts
    // positions from 0 to the size.
    const int64_t left = s->data.size() - s->position;
    if (left <= 0) return AVERROR_EOF;
    const int n = int(std::min<int64_t>(left, size));
    std::memcpy(buffer, s->data.constData() + s->position, size_t(n));
    s->position += n;
    return n;
  }

  static int64_t seek(void *opaque, int64_t offset, int whence) {
    auto *s = static_cast<MemorySource *>(opaque);
    const int64_t size = s->data.size();
    // AVSEEK_SIZE asks for the total size without moving the position; the AVSEEK_FORCE bit is
    // masked off before choosing the origin.
    if (whence & AVSEEK_SIZE) return size;
    int64_t target = -1;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        target = offset;
        break;
      case SEEK_CUR:
        target = s->position + offset;
        break;
      case SEEK_END:
        target = size + offset;
        break;
      default:
        return AVERROR(EINVAL);
    }
    // With size 1000 and position 400, a SEEK_CUR of −500 aims at −100 and is refused; seeking
    // exactly to the size is allowed and the next read returns EOF.
    if (target < 0 || target > size) return AVERROR(EINVAL);
    s->position = target;
    return target;
  }
};

}  // namespace

struct SongDecoder::Impl {
  using Failure = SongDecoder::Failure;

  AVFormatContext *format = nullptr;
  AVIOContext *io = nullptr;  // only for songs in memory
  std::unique_ptr<MemorySource> memory;
  AVCodecContext *codec = nullptr;
  SwrContext *swr = nullptr;
  AVPacket *packet = nullptr;
  AVFrame *frame = nullptr;
  int stream = -1;
  // Stays -1 when neither the stream nor the container gives a duration.
  double estimatedSeconds = -1.0;
  bool ended = false;
  // Output frames at 44100 Hz so far, across all calls; drain uses it for the length limit and
  // progress.
  int64_t delivered = 0;

  // Resampler input of the current swr.
  AVChannelLayout inLayout{};
  int inFormat = -1;
  int inRate = 0;
  int outChannels = 2;
  std::vector<int16_t> scratch;

  // Points at the caller's vector only for the duration of one SongDecoder::decodeMore call.
  std::vector<int16_t> *out = nullptr;
  QString *error = nullptr;
  SongDecoder::Failure failure = SongDecoder::Failure::None;

  ~Impl() {
    av_channel_layout_uninit(&inLayout);
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io) {
      // av_freep frees io->buffer instead of the buffer openData allocated, because FFmpeg may
      // replace the AVIOContext's buffer while reading.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  // Always returns false, so callers can write `return fail(...)` and the failure kind is kept for
  // failure().
  bool fail(SongDecoder::Failure kind, const QString &message) {
    failure = kind;
    if (error) *error = message;
    return false;
  }

  // Finds the audio track and opens its decoder; `format` is open.
  bool openTrack() {
    int rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) return fail(Failure::NotAudio, "cannot read stream info: " + avError(rc));
    const AVCodec *decoder = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return fail(Failure::NotAudio, "no audio stream");
    AVStream *track = format->streams[stream];
    // The header's rate and channel count are checked before any decoder or resampler is set up.
    if (!rateAndChannelsUsable(track->codecpar->sample_rate, track->codecpar->ch_layout.nb_channels))
      return false;
    for (unsigned i = 0; i < format->nb_streams; ++i)
      if (int(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
    if (track->duration != AV_NOPTS_VALUE && track->time_base.den > 0)
      estimatedSeconds = double(track->duration) * av_q2d(track->time_base);
    else if (format->duration != AV_NOPTS_VALUE)
      estimatedSeconds = double(format->duration) / AV_TIME_BASE;

    codec = avcodec_alloc_context3(decoder);
    if (!codec) return fail(Failure::Damaged, "out of memory");
    rc = avcodec_parameters_to_context(codec, track->codecpar);
    if (rc < 0) return fail(Failure::NotAudio, "bad codec parameters: " + avError(rc));
    codec->pkt_timebase = track->time_base;
    rc = avcodec_open2(codec, decoder, nullptr);
    if (rc < 0) return fail(Failure::NotAudio, "cannot open decoder: " + avError(rc));
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!packet || !frame) return fail(Failure::Damaged, "out of memory");
    return true;
  }

  bool receiveFrames() {
    while (true) {
      const int rc = avcodec_receive_frame(codec, frame);
      // EAGAIN means the decoder needs another packet and EOF means it is fully flushed; both end
      // this round without error.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      // A frame reported as invalid data is dropped and receiving continues.
      if (rc == AVERROR_INVALIDDATA) continue;
      if (rc < 0) return fail(Failure::Damaged, "decode error: " + avError(rc));
      const bool ok = convert(frame);
      av_frame_unref(frame);
      if (!ok) return false;
    }
  }

  // A resampler for the frame's format; the one in use when it fits.
  bool setUpResampler(const AVFrame *f) {
    AVChannelLayout layout{};
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0) {
      // An unspecified or empty layout becomes FFmpeg's default layout for its channel count, or
      // mono when the count is unknown.
      const int channels = f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 1;
      av_channel_layout_default(&layout, channels);
    } else if (av_channel_layout_copy(&layout, &f->ch_layout) < 0) {
      return fail(Failure::NotAudio, "bad channel layout");
    }
    const bool same = swr && inFormat == f->format && inRate == f->sample_rate &&
                      av_channel_layout_compare(&inLayout, &layout) == 0;
    // The resampler is kept as long as format, rate and layout all match the previous frame.
    if (same) {
      av_channel_layout_uninit(&layout);
      return true;
    }
    // The format changed midway: drain the old resampler first.
    if (swr && !flushResampler()) {
      av_channel_layout_uninit(&layout);
      return false;
    }
    swr_free(&swr);
    av_channel_layout_uninit(&inLayout);
    // The copied layout now belongs to inLayout and is released in the destructor or on the next
    // change.
    inLayout = layout;
    inFormat = f->format;
    inRate = f->sample_rate;
    // Mono is resampled as mono and duplicated (FFmpeg's own upmix would lower
    // it by 3 dB); everything else is mixed to stereo by FFmpeg.
    outChannels = layout.nb_channels == 1 ? 1 : 2;
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, outChannels);
    // Output is always 44100 Hz packed signed 16-bit, in one or two channels.
    const int rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, kSampleRate, &inLayout,
                                       AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || !swr) return fail(Failure::NotAudio, "cannot create resampler: " + avError(rc));
    const int init = swr_init(swr);
    if (init < 0) return fail(Failure::NotAudio, "cannot start resampler: " + avError(init));
    return true;
  }

  // A header may claim any rate or channel count; resampling from rates far
  // above any real recording would cost gigabytes for a few bytes of file.
  bool rateAndChannelsUsable(int rate, int channels) {
    // Example: a header claiming 10 MHz fails here as NotAudio, before anything is allocated for
    // it.
    if (rate > kMaxSampleRate)
      return fail(
          Failure::NotAudio,
          QString("a sample rate of %1 Hz is above the %2 Hz Quorrel reads").arg(rate).arg(kMaxSampleRate));
    if (channels > kMaxChannels)
      return fail(Failure::NotAudio,
                  QString("%1 channels are more than the %2 Quorrel reads").arg(channels).arg(kMaxChannels));
    return true;
  }

  bool convert(const AVFrame *f) {
    // Frames with no samples or no rate are skipped without error.
    if (f->nb_samples <= 0 || f->sample_rate <= 0) return true;
    if (!rateAndChannelsUsable(f->sample_rate, f->ch_layout.nb_channels)) return false;
    if (!setUpResampler(f)) return false;
    return pushThrough(const_cast<const uint8_t **>(f->extended_data), f->nb_samples);
  }

  bool flushResampler() {
    if (!swr) return true;
    return pushThrough(nullptr, 0);
  }

  // Feeds `count` input samples (null: drain) and appends the output.
  bool pushThrough(const uint8_t **in, int count) {
    while (true) {
      // swr_get_out_samples gives an upper bound for what `count` input samples plus the
      // resampler's buffered input can produce; 64 frames are added as margin.
      const int capacity = swr_get_out_samples(swr, count) + 64;
      if (capacity <= 0) return true;
      // Packed output means one interleaved plane of capacity × outChannels samples.
      scratch.resize(size_t(capacity) * size_t(outChannels));
      uint8_t *outPlane = reinterpret_cast<uint8_t *>(scratch.data());
      const int made = swr_convert(swr, &outPlane, capacity, in, count);
      if (made < 0) return fail(Failure::Damaged, "resampling failed: " + avError(made));
      appendStereo(*out, scratch.data(), made, outChannels);
      delivered += made;
      // Input is consumed in one call; draining repeats until nothing is left.
      if (in != nullptr || made == 0) return true;
    }
  }

  bool finishTrack() {
    // A null packet puts the decoder into draining; the remaining frames and the resampler's tail
    // follow. ended is set even on failure, so no later call reads further.
    avcodec_send_packet(codec, nullptr);
    const bool ok = receiveFrames() && flushResampler();
    ended = true;
    return ok;
  }

  bool decodeMore() {
    while (!ended) {
      const int rc = av_read_frame(format, packet);
      if (rc == AVERROR_EOF) return finishTrack();
      if (rc < 0) {
        // A damaged tail: the song ends with what was decoded so far.
        if (delivered > 0) return finishTrack();
        ended = true;
        return fail(Failure::Damaged, "read error: " + avError(rc));
      }
      if (packet->stream_index != stream) {
        av_packet_unref(packet);
        continue;
      }
      const int sent = avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
      // A damaged packet is skipped, as players do.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
        // Any other send error ends the track as damaged.
        ended = true;
        return fail(Failure::Damaged, "decode error: " + avError(sent));
      }
      // One packet per call, so a call may produce no frames; drain skips such empty pieces.
      return receiveFrames();
    }
    return true;
  }
};

SongDecoder::SongDecoder() : d(std::make_unique<Impl>()) {
  static const bool quietFFmpeg = [] {
    // The log level is set once per process, on the first decoder constructed, keeping FFmpeg from
    // printing warnings about damaged input.
    av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)quietFFmpeg;
}

SongDecoder::~SongDecoder() = default;

bool SongDecoder::open(const QString &path, QString *error) {
  d->error = error;
  const QByteArray file = QFile::encodeName(path);
  struct stat st {};
  // stat tells a missing path apart from a folder or other non-regular file before FFmpeg sees it.
  if (::stat(file.constData(), &st) != 0) return d->fail(Failure::Unreadable, "cannot open: no such file");
  if (!S_ISREG(st.st_mode))
    return d->fail(Failure::Unreadable,
                   S_ISDIR(st.st_mode) ? "cannot open: a folder" : "cannot open: not a regular file");
  // Whether the file can be read at all is told apart from what it holds.
  QFile probe(path);
  // An unreadable file becomes Unreadable here, while one that opens but is not understood becomes
  // NotAudio below.
  if (!probe.open(QIODevice::ReadOnly))
    return d->fail(Failure::Unreadable, "cannot open: " + probe.errorString());
  probe.close();
  const int rc = avformat_open_input(&d->format, file.constData(), nullptr, nullptr);
  if (rc < 0) return d->fail(Failure::NotAudio, "cannot open: " + avError(rc));
  return d->openTrack();
}

bool SongDecoder::openData(const QByteArray &data, QString *error) {
  d->error = error;
  // Empty data is refused before anything is allocated.
  if (data.isEmpty()) return d->fail(Failure::NotAudio, "cannot open: no data");
  d->memory = std::make_unique<MemorySource>();
  d->memory->data = data;
  constexpr int kBufferSize = 32768;
  auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferSize));
  if (!buffer) return d->fail(Failure::Damaged, "out of memory");
  // Read-only I/O: the write flag is 0 and there is no write callback; the seek callback lets
  // FFmpeg probe and jump within the bytes.
  d->io = avio_alloc_context(buffer, kBufferSize, 0, d->memory.get(), &MemorySource::read, nullptr,
                             &MemorySource::seek);
  if (!d->io) {
    av_free(buffer);
    return d->fail(Failure::Damaged, "out of memory");
  }
  d->format = avformat_alloc_context();
  if (!d->format) return d->fail(Failure::Damaged, "out of memory");
  d->format->pb = d->io;
  // With custom I/O, avformat_close_input leaves the AVIOContext alone; the Impl destructor frees
  // it and its buffer.
  d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  const int rc = avformat_open_input(&d->format, nullptr, nullptr, nullptr);
  if (rc < 0) return d->fail(Failure::NotAudio, "cannot open: " + avError(rc));  // the context was freed
  return d->openTrack();
}

double SongDecoder::estimatedSeconds() const {
  return d->estimatedSeconds;
}

bool SongDecoder::decodeMore(std::vector<int16_t> &out, QString *error) {
  // No codec context means no track was opened, so there is nothing to decode.
  if (!d->codec) {
    d->failure = Failure::NotAudio;
    if (error) *error = "no song is open";
    return false;
  }
  // The output vector is set for this call only and cleared after it, so Impl never keeps a
  // pointer to the caller's vector.
  d->out = &out;
  d->error = error;
  const bool ok = d->decodeMore();
  d->out = nullptr;
  return ok;
}

bool SongDecoder::atEnd() const {
  // A decoder that never opened counts as ended.
  return d->ended || !d->codec;
}

int64_t SongDecoder::framesDelivered() const {
  return d->delivered;
}

SongDecoder::Failure SongDecoder::failure() const {
  return d->failure;
}

SongDecoder::Outcome SongDecoder::drain(double maxSeconds, const std::atomic<bool> &cancel, const Sink &sink,
                                        const Progress &progress) {
  Outcome outcome;
  // 600 s gives 26460000 frames; the cap below, int32 max / 2 = 1073741823 frames, is about 24347
  // s.
  const double limit = std::floor(std::max(0.0, maxSeconds) * kSampleRate);
  // Frame counts are 32-bit throughout the analysis.
  const int64_t maxFrames = int64_t(std::min(limit, double(std::numeric_limits<int32_t>::max() / 2)));
  auto fail = [&](Failure failure, const QString &error) {
    outcome.failure = failure;
    outcome.error = error;
    outcome.frames = framesDelivered();
    return outcome;
  };
  auto tooLong = [&] {
    return fail(Failure::TooLong, QString("longer than %1 seconds").arg(double(maxFrames) / kSampleRate));
  };
  // Songs that are clearly too long are refused before decoding anything
  // (container durations are estimates; the decoded length decides).
  const double duration = estimatedSeconds();
  // One second of slack: with a 600 s limit an estimate of 600.8 s is decoded, while 601.5 s is
  // refused at once.
  if (duration > double(maxFrames) / kSampleRate + 1.0) return tooLong();
  // 0 when the length is unknown; SongConverter turns that into a fraction of -1.
  const int64_t expected = duration > 0 ? int64_t(duration * kSampleRate) : 0;
  if (progress) progress(0, expected);
  std::vector<int16_t> piece;
  while (!atEnd()) {
    // Cancel is checked before each piece, so it takes effect within one packet's worth of
    // decoding.
    if (cancel.load()) return fail(Failure::Cancelled, "cancelled");
    piece.clear();
    QString error;
    if (!decodeMore(piece, &error)) return fail(failure(), error);
    // The limit is checked before the sink gets the piece, so samples beyond it never reach the
    // sink.
    if (framesDelivered() > maxFrames) return tooLong();
    if (piece.empty()) continue;
    if (!sink(piece.data(), int64_t(piece.size() / kChannels)))
      return fail(Failure::Refused, "the decoded samples were not taken");
    if (progress) progress(framesDelivered(), expected);
  }
  // A track that opened yet yielded no frames counts as not audio.
  if (framesDelivered() == 0) return fail(Failure::NotAudio, "no audio decoded");
  outcome.frames = framesDelivered();
  return outcome;
}

SongDecoder::Outcome SongDecoder::decode(const Source &source, double maxSeconds,
                                         const std::atomic<bool> &cancel, const Sink &sink,
                                         const Progress &progress) {
  SongDecoder decoder;
  QString error;
  // The variant picks the source: a QString is a path, a QByteArray holds the file's bytes.
  const bool opened = std::holds_alternative<QString>(source)
                          ? decoder.open(std::get<QString>(source), &error)
                          : decoder.openData(std::get<QByteArray>(source), &error);
  // A failed open returns its kind and text with 0 frames; nothing reaches the sink or progress.
  if (!opened) return Outcome{decoder.failure(), error, 0};
  return decoder.drain(maxSeconds, cancel, sink, progress);
}
