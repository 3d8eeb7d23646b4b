#include "export/MovieWriter.h"

#include "audio/SongDecoder.h"
#include "scene/Files.h"
#include "scene/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace movie {

namespace {

QString avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

// Audio is written this far (in samples) ahead of the video, in packets of
// this size: a tenth of a second keeps the file's chunks small and the
// muxer's interleaving queue short.
constexpr int kAudioPacketSamples = kAudioSampleRate / 10;
// How far the audio thread may encode ahead of the video, in samples.
constexpr int64_t kAudioAheadSamples = kAudioSampleRate * 2;

}  // namespace

struct MovieWriter::Impl {
  // Output.
  AVFormatContext *out = nullptr;
  AVCodecContext *videoEncoder = nullptr;
  AVCodecContext *audioEncoder = nullptr;
  AVStream *videoStream = nullptr;
  AVStream *audioStream = nullptr;
  bool headerWritten = false;
  bool finished = false;
  // The file being written; it takes the movie's name only when complete.
  output::PendingFile part;
  QString partPath;

  // Song: decoded a piece at a time into the FIFO. After open() only the
  // audio thread touches these and the audio encoder.
  std::unique_ptr<SongDecoder> song;
  AVAudioFifo *fifo = nullptr;
  std::vector<int16_t> decodedPiece;
  int64_t audioPts = 0;

  // The audio is encoded on a thread of its own, at most kAudioAheadSamples
  // ahead of what the video asked for: AAC takes about 2 ms of a core per
  // video frame, time the thread feeding libx264 would otherwise not feed it.
  // Its packets wait here in order; the writing thread muxes them.
  std::thread audioThread;
  std::mutex audioMutex;
  std::condition_variable audioChanged;
  std::deque<AVPacket *> audioPackets;  // in the audio encoder's time base
  int64_t audioWanted = 0;              // samples the video has reached
  bool audioDone = false;               // every packet is queued, or audioError
  bool audioStop = false;               // the writer is going away
  QString audioError;

  // Samples per audio packet: a tenth of a second of PCM, or the AAC
  // encoder's frame size (every AAC frame but the last must be full).
  int audioPacketSamples = kAudioPacketSamples;
  int framesPerSecond = kFramesPerSecond;

  AVPacket *packet = nullptr;

  ~Impl() {
    stopAudio();
    if (out) {
      if (out->pb) avio_closep(&out->pb);
      avformat_free_context(out);
    }
    // A movie that was not completed leaves nothing behind (the part file
    // removes itself).
    avcodec_free_context(&videoEncoder);
    avcodec_free_context(&audioEncoder);
    if (fifo) av_audio_fifo_free(fifo);
    av_packet_free(&packet);
  }

  // --- song ---------------------------------------------------------------

  bool openSong(const QString &path, QString &error) {
    song = std::make_unique<SongDecoder>();
    QString why;
    if (!song->open(path, &why)) {
      error = QString("cannot open the song %1: %2").arg(path, why);
      return false;
    }
    fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, kAudioChannels, kAudioPacketSamples * 2);
    if (!fifo) {
      error = "out of memory";
      return false;
    }
    return true;
  }

  // Decodes the next piece of the song into the FIFO.
  bool decodeMore(QString &error) {
    decodedPiece.clear();
    QString why;
    if (!song->decodeMore(decodedPiece, &why)) {
      error = QString("cannot decode the song: %1").arg(why);
      return false;
    }
    const int n = int(decodedPiece.size() / kAudioChannels);
    void *planes[1] = {decodedPiece.data()};
    if (n > 0 && av_audio_fifo_write(fifo, planes, n) < n) {
      error = "out of memory";
      return false;
    }
    return true;
  }

  // --- output -------------------------------------------------------------

  bool writePacket(AVCodecContext *encoder, AVStream *stream, QString &error) {
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    const int rc = av_interleaved_write_frame(out, packet);
    if (rc < 0) {
      error = avError(rc);
      return false;
    }
    return true;
  }

  // Sends a frame (null: end of stream) and writes every packet that comes out.
  bool encode(AVCodecContext *encoder, AVStream *stream, const AVFrame *frame, QString &error) {
    int rc = avcodec_send_frame(encoder, frame);
    if (rc < 0) {
      error = QString("encoding failed: %1").arg(avError(rc));
      return false;
    }
    for (;;) {
      rc = avcodec_receive_packet(encoder, packet);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) {
        error = QString("encoding failed: %1").arg(avError(rc));
        return false;
      }
      if (!writePacket(encoder, stream, error)) return false;
    }
  }

  // Moves n samples from the FIFO into the frame, as 16-bit interleaved
  // samples for PCM or as planar floats for AAC.
  bool readAudio(AVFrame *frame, int n) {
    if (frame->format == AV_SAMPLE_FMT_S16)
      return av_audio_fifo_read(fifo, reinterpret_cast<void **>(frame->data), n) == n;
    decodedPiece.resize(size_t(n) * kAudioChannels);
    void *planes[1] = {decodedPiece.data()};
    if (av_audio_fifo_read(fifo, planes, n) != n) return false;
    for (int c = 0; c < kAudioChannels; ++c) {
      auto *out = reinterpret_cast<float *>(frame->data[c]);
      for (int i = 0; i < n; ++i)
        out[i] = float(decodedPiece[size_t(i) * kAudioChannels + c]) * (1.0f / 32768.0f);
    }
    return true;
  }

  // --- audio thread -------------------------------------------------------

  void startAudio() {
    if (!audioStream) return;
    audioThread = std::thread([this] { encodeAudio(); });
  }

  void stopAudio() {
    if (!audioThread.joinable()) return;
    {
      std::lock_guard lock(audioMutex);
      audioStop = true;
    }
    audioChanged.notify_all();
    audioThread.join();
    for (AVPacket *p : audioPackets) av_packet_free(&p);
    audioPackets.clear();
  }

  // The audio thread: the whole song through the encoder, then its flush.
  void encodeAudio() {
    AVPacket *out = av_packet_alloc();
    QString error;
    bool ok = out != nullptr;
    if (!ok) error = "out of memory";
    auto queue = [&](AVPacket *p) {
      std::lock_guard lock(audioMutex);
      audioPackets.push_back(p);
      audioChanged.notify_all();
    };
    bool stopped = false;
    while (ok) {
      {
        std::unique_lock lock(audioMutex);
        audioChanged.wait(lock, [&] { return audioStop || audioPts - kAudioAheadSamples < audioWanted; });
        stopped = audioStop;
        if (stopped) break;
      }
      bool ended = false;
      ok = encodeNextAudio(out, queue, &ended, error);
      if (ended) break;
    }
    if (ok && !stopped) ok = sendAudio(nullptr, out, queue, error);
    av_packet_free(&out);
    std::lock_guard lock(audioMutex);
    if (!ok) audioError = error;
    audioDone = true;
    audioChanged.notify_all();
  }

  // Sends a frame (null: end of stream) to the audio encoder and queues every
  // packet that comes out.
  template <typename Queue>
  bool sendAudio(const AVFrame *frame, AVPacket *out, Queue &queue, QString &error) {
    int rc = avcodec_send_frame(audioEncoder, frame);
    while (rc >= 0) {
      rc = avcodec_receive_packet(audioEncoder, out);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc >= 0) {
        AVPacket *kept = av_packet_clone(out);
        av_packet_unref(out);
        if (!kept) {
          error = "out of memory";
          return false;
        }
        queue(kept);
      }
    }
    error = QString("encoding failed: %1").arg(avError(rc));
    return false;
  }

  // Encodes the song's next packet of samples; `ended` once the song has none.
  template <typename Queue>
  bool encodeNextAudio(AVPacket *out, Queue &queue, bool *ended, QString &error) {
    while (!song->atEnd() && av_audio_fifo_size(fifo) < audioPacketSamples)
      if (!decodeMore(error)) return false;
    const int available = av_audio_fifo_size(fifo);
    if (available == 0) {
      *ended = true;  // the song has ended
      return true;
    }
    const int n = std::min(available, audioPacketSamples);
    AVFrame *frame = av_frame_alloc();
    if (!frame) {
      error = "out of memory";
      return false;
    }
    frame->format = audioEncoder->sample_fmt;
    frame->nb_samples = n;
    frame->sample_rate = kAudioSampleRate;
    av_channel_layout_copy(&frame->ch_layout, &audioEncoder->ch_layout);
    bool ok = av_frame_get_buffer(frame, 0) >= 0 && readAudio(frame, n);
    if (!ok) error = "out of memory";
    frame->pts = audioPts;
    audioPts += n;
    ok = ok && sendAudio(frame, out, queue, error);
    av_frame_free(&frame);
    return ok;
  }

  // Muxes the audio up to `samples` of the song (or all of it), waiting for
  // the audio thread where it has not got there yet.
  bool writeAudioUntil(int64_t samples, QString &error) {
    if (!audioStream) return true;
    std::unique_lock lock(audioMutex);
    audioWanted = std::max(audioWanted, samples);
    audioChanged.notify_all();
    for (;;) {
      audioChanged.wait(lock, [&] { return !audioPackets.empty() || audioDone; });
      if (audioPackets.empty()) {
        if (!audioError.isEmpty()) error = audioError;
        return audioError.isEmpty();
      }
      AVPacket *p = audioPackets.front();
      // A packet starts at or before the samples its frame started at (the
      // encoder's priming); the video wants what starts before `samples`.
      if (p->pts >= samples) return true;
      audioPackets.pop_front();
      lock.unlock();
      av_packet_rescale_ts(p, audioEncoder->time_base, audioStream->time_base);
      p->stream_index = audioStream->index;
      const int rc = av_interleaved_write_frame(this->out, p);
      av_packet_free(&p);
      if (rc < 0) {
        error = avError(rc);
        return false;
      }
      lock.lock();
    }
  }
};

EncoderSettings encoderSettings(EncoderEffort effort) {
  switch (effort) {
    case EncoderEffort::Fast:
      return {"ultrafast", "cabac=1:deblock=0,0:8x8dct=1:partitions=i8x8,i4x4:aq-mode=1"};
    case EncoderEffort::Standard:
      break;
  }
  return {"superfast", {}};
}

MovieWriter::MovieWriter() : d(std::make_unique<Impl>()) {}
MovieWriter::~MovieWriter() = default;

bool MovieWriter::openVideoEncoder(const MovieSettings &s) {
  const AVCodec *h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) {
    error_ = "the H.264 encoder libx264 is not available";
    return false;
  }
  AVCodecContext *v = d->videoEncoder = avcodec_alloc_context3(h264);
  if (!v) {
    error_ = "out of memory";
    return false;
  }
  v->width = encodedSide(s.width);
  v->height = encodedSide(s.height);
  v->pix_fmt = AV_PIX_FMT_YUV420P;
  v->sample_aspect_ratio = AVRational{1, 1};
  v->time_base = AVRational{1, kTimeScale};
  v->framerate = AVRational{s.framesPerSecond, 1};
  v->bit_rate = s.bitrate;
  v->thread_count = std::max(0, s.encoderThreads);  // 0: libx264 picks its own
  v->color_range = AVCOL_RANGE_MPEG;
  v->colorspace = AVCOL_SPC_BT709;
  v->color_primaries = AVCOL_PRI_BT709;
  v->color_trc = AVCOL_TRC_BT709;
  if (d->out->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary *videoOptions = nullptr;
  av_dict_set(&videoOptions, "preset", s.preset.toUtf8().constData(), 0);
  if (!s.x264Options.isEmpty())
    av_dict_set(&videoOptions, "x264-params", s.x264Options.toUtf8().constData(), 0);
  // Upload sites expect High profile; the master keeps the encoder's choice.
  if (s.format == MovieFormat::Mp4) av_dict_set(&videoOptions, "profile", "high", 0);
  const int rc = avcodec_open2(v, h264, &videoOptions);
  av_dict_free(&videoOptions);
  if (rc < 0) {
    error_ = QString("cannot start the H.264 encoder: %1").arg(avError(rc));
    return false;
  }
  d->videoStream = avformat_new_stream(d->out, nullptr);
  if (!d->videoStream || avcodec_parameters_from_context(d->videoStream->codecpar, v) < 0) {
    error_ = "out of memory";
    return false;
  }
  d->videoStream->time_base = v->time_base;
  d->videoStream->avg_frame_rate = v->framerate;
  d->videoStream->r_frame_rate = v->framerate;
  return true;
}

bool MovieWriter::open(const MovieSettings &s) {
  if (s.width <= 0 || s.height <= 0) {
    error_ = QString("invalid video size %1 x %2").arg(s.width).arg(s.height);
    return false;
  }
  if (!isSupportedFrameRate(s.framesPerSecond)) {
    error_ = QString("unsupported frame rate %1 (30 or 60)").arg(s.framesPerSecond);
    return false;
  }
  const bool mp4 = s.format == MovieFormat::Mp4;
  d->framesPerSecond = s.framesPerSecond;
  d->packet = av_packet_alloc();
  if (!d->packet) {
    error_ = "out of memory";
    return false;
  }
  if (!s.audioPath.isEmpty() && sameFile(s.path, s.audioPath)) {
    error_ = QString("%1 is the song itself; the movie must go to another file").arg(s.path);
    return false;
  }
  if (const QString why = output::refusal(s.path, s.protection); !why.isEmpty()) {
    error_ = why;
    return false;
  }
  // The song first: a song without sound must not leave an empty movie file.
  if (!s.audioPath.isEmpty() && !d->openSong(s.audioPath, error_)) return false;

  // Everything is written to a file beside the movie's, which replaces the
  // movie's only once complete (finish): a cancel, a crash of the encoder or
  // a full disk leave the previous movie there, or nothing.
  output::Protection protection = s.protection;
  if (!s.audioPath.isEmpty()) protection.files << s.audioPath;
  if (!d->part.open(s.path, protection, &error_)) return false;
  d->partPath = d->part.temporaryPath();
  finalPath_ = s.path;
  const QByteArray file = QFile::encodeName(d->partPath);
  int rc = avformat_alloc_output_context2(&d->out, nullptr, mp4 ? "mp4" : "mov", file.constData());
  if (rc < 0 || !d->out) {
    error_ = QString("cannot create a %1 movie: %2").arg(mp4 ? "MP4" : "QuickTime", avError(rc));
    return false;
  }

  for (const auto &[key, value] : s.tags)
    av_dict_set(&d->out->metadata, key.constData(), value.constData(), 0);
  if (s.copiedVideo) {
    d->videoStream = avformat_new_stream(d->out, nullptr);
    if (!d->videoStream || avcodec_parameters_copy(d->videoStream->codecpar, s.copiedVideo) < 0) {
      error_ = "out of memory";
      return false;
    }
    d->videoStream->codecpar->codec_tag = 0;
    d->videoStream->time_base = AVRational{1, kTimeScale};
    d->videoStream->avg_frame_rate = d->videoStream->r_frame_rate = AVRational{s.framesPerSecond, 1};
  }
  if (!s.copiedVideo && !openVideoEncoder(s)) return false;

  if (d->song) {
    // FFmpeg's own AAC encoder ("aac"), never an external one.
    const AVCodec *codec =
        mp4 ? avcodec_find_encoder_by_name("aac") : avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    const char *codecName = mp4 ? "AAC" : "PCM";
    AVCodecContext *a = d->audioEncoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!a) {
      error_ = QString("the %1 audio encoder is not available").arg(codecName);
      return false;
    }
    a->sample_fmt = mp4 ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    a->sample_rate = kAudioSampleRate;
    a->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    a->time_base = AVRational{1, kAudioSampleRate};
    if (mp4) {
      a->bit_rate = kAacBitrate;
      a->profile = FF_PROFILE_AAC_LOW;
    }
    if (d->out->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(a, codec, nullptr);
    if (rc < 0) {
      error_ = QString("cannot start the %1 audio encoder: %2").arg(codecName, avError(rc));
      return false;
    }
    if (mp4 && a->frame_size > 0) d->audioPacketSamples = a->frame_size;
    d->audioStream = avformat_new_stream(d->out, nullptr);
    if (!d->audioStream || avcodec_parameters_from_context(d->audioStream->codecpar, a) < 0) {
      error_ = "out of memory";
      return false;
    }
    d->audioStream->time_base = a->time_base;
  }

  rc = avio_open(&d->out->pb, file.constData(), AVIO_FLAG_WRITE);
  if (rc < 0) {
    error_ = QString("cannot create %1: %2").arg(s.path, avError(rc));
    return false;
  }
  AVDictionary *muxOptions = nullptr;
  // The index goes to the front of the file so players can start at once.
  av_dict_set(&muxOptions, "movflags", s.tags.empty() ? "+faststart" : "+faststart+use_metadata_tags", 0);
  av_dict_set(&muxOptions, "video_track_timescale", QByteArray::number(kTimeScale).constData(), 0);
  rc = avformat_write_header(d->out, &muxOptions);
  av_dict_free(&muxOptions);
  if (rc < 0) {
    error_ = QString("cannot write %1: %2").arg(s.path, avError(rc));
    return false;
  }
  d->headerWritten = true;
  d->startAudio();
  return true;
}

bool MovieWriter::writeVideoFrame(FramePtr frame, int64_t index) {
  if (!d->headerWritten || d->finished) {
    error_ = "the movie is not open";
    return false;
  }
  frame->pts = index * (kTimeScale / d->framesPerSecond);
  if (!d->encode(d->videoEncoder, d->videoStream, frame.get(), error_)) return false;
  const int64_t samplesPerFrame = kAudioSampleRate / d->framesPerSecond;
  return d->writeAudioUntil((index + 1) * samplesPerFrame + kAudioPacketSamples, error_);
}

bool MovieWriter::writeVideoPacket(AVPacket *packet, AVRational timeBase) {
  if (!d->headerWritten || d->finished || d->videoEncoder) {
    error_ = "the movie is not open for copied video";
    return false;
  }
  av_packet_rescale_ts(packet, timeBase, d->videoStream->time_base);
  packet->stream_index = d->videoStream->index;
  packet->pos = -1;
  const int64_t index = packet->pts / (kTimeScale / d->framesPerSecond);
  const int rc = av_interleaved_write_frame(d->out, packet);
  if (rc < 0) {
    error_ = avError(rc);
    return false;
  }
  const int64_t samplesPerFrame = kAudioSampleRate / d->framesPerSecond;
  return d->writeAudioUntil((index + 1) * samplesPerFrame + kAudioPacketSamples, error_);
}

bool MovieWriter::finish() {
  if (!d->headerWritten || d->finished) {
    error_ = "the movie is not open";
    return false;
  }
  d->finished = true;
  if (d->videoEncoder && !d->encode(d->videoEncoder, d->videoStream, nullptr, error_)) return false;
  if (!d->writeAudioUntil(INT64_MAX, error_)) return false;
  int rc = av_write_trailer(d->out);
  if (rc >= 0 && d->out->pb->error < 0) rc = d->out->pb->error;
  const int closed = avio_closep(&d->out->pb);
  if (rc >= 0) rc = closed;
  if (rc < 0) {
    error_ = avError(rc);
    return false;
  }
  return d->part.commit(&error_);
}

}  // namespace movie
