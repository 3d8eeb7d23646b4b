/*
 * Helpers for export tests that build inputs and inspect the movies that come out. writeWav and
 * framePicture make a sine-tone WAV file and frames whose stripes encode the frame number in
 * binary. FakeProvider serves those frames and can block at a chosen frame until released, so a
 * test can stall an export part-way. readMovie opens a written movie with FFmpeg, lists its
 * top-level boxes, decodes each video and audio packet, and gathers codec, colour, timing, peak
 * and first and last frame facts. LogCapture diverts Qt log messages into a shared list.
 */
#include "MovieFixtures.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace exporttest {

// Writes 16-bit PCM: a RIFF header, a 16-byte fmt chunk and a data chunk holding a 440 Hz sine,
// with the same sample written to every channel. Returns false if the file can't be opened or the
// stream reports an error.
bool writeWav(const QString &path, double seconds, int sampleRate, int channels, double amplitude) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // The frame count is rounded: 1.5 s at 44100 Hz gives 66150 frames, which at 2 channels × 2
  // bytes makes 264,600 data bytes.
  const uint32_t frames = uint32_t(std::llround(seconds * sampleRate));
  const uint32_t dataBytes = frames * uint32_t(channels) * 2;
  QDataStream out(&file);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  // The RIFF size counts everything after this field: 36 bytes for "WAVE", the fmt chunk and the
  // data header, plus the samples.
  out << uint32_t(36 + dataBytes);
  out.writeRawData("WAVEfmt ", 8);
  // The fmt fields in order: chunk size 16, format 1 (PCM), channels, sample rate, bytes per
  // second, block align and bits per sample.
  out << uint32_t(16) << uint16_t(1) << uint16_t(channels) << uint32_t(sampleRate)
      << uint32_t(sampleRate * channels * 2) << uint16_t(channels * 2) << uint16_t(16);
  out.writeRawData("data", 4);
  out << dataBytes;
  for (uint32_t i = 0; i < frames; ++i) {
    const double s = amplitude * std::sin(2 * M_PI * 440.0 * i / sampleRate);
    // Amplitude is a fraction of full scale, so 0.5 gives peaks of about 16384.
    for (int c = 0; c < channels; ++c) out << int16_t(std::lround(s * 32767));
  }
  return out.status() == QDataStream::Ok;
}

// Draws a gradient background with ten stripes across the middle half of the image. Stripe b is
// bright when bit b of k is set, so frame 5 lights stripes 0 and 2. A decoded frame therefore
// shows which k it was, for k below 1024.
QImage framePicture(int k, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(40 + 150 * x / width, 30, 40 + 150 * y / height));
  QPainter p(&image);
  const int stripes = 10;
  // Integer division: a width that is not a multiple of ten leaves a strip of background at the
  // right.
  const int stripeWidth = width / stripes;
  for (int bit = 0; bit < stripes; ++bit) {
    const QColor colour = (k >> bit) & 1 ? QColor(250, 250, 90) : QColor(10, 60, 20);
    p.fillRect(bit * stripeWidth, height / 4, stripeWidth, height / 2, colour);
  }
  return image;
}

// Returns the mean absolute difference per colour channel, from 0 to 255, over the first rows
// rows, or over all shared rows when rows is negative. Different widths or an impossible row count
// give 255, the worst score.
double meanAbsError(const QImage &a, const QImage &b, int rows) {
  if (a.width() != b.width()) return 255;
  const int h = rows < 0 ? std::min(a.height(), b.height()) : rows;
  if (h > a.height() || h > b.height() || h <= 0) return 255;
  double sum = 0;
  for (int y = 0; y < h; ++y) {
    const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
    const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
             std::abs(qBlue(pa[x]) - qBlue(pb[x]));
  }
  return sum / (3.0 * h * a.width());
}

QImage FakeProvider::frameForTime(float t, Size) {
  // Frames are asked for in order: the k-th call draws frame k, at any rate.
  std::unique_lock lock(mutex_);
  // k comes from the number of earlier calls, not from t, so the frame rate has no effect on which
  // picture is drawn.
  const int k = int(times_.size());
  times_.push_back(t);
  // While holding, it marks held_, wakes waitUntilHeld on the same condition variable, and waits
  // with the mutex released until release clears holdAt_.
  if (holdAt_ >= 0 && k >= holdAt_) {
    held_ = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return holdAt_ < 0; });
  }
  // From nullFrom_ onwards every call returns a null image, which ends the video.
  if (nullFrom_ >= 0 && k >= nullFrom_) return QImage();
  // Drawing runs unlocked so that holdAt, release and times are not blocked by it.
  lock.unlock();
  return framePicture(k, width_, height_);
}

void FakeProvider::holdAt(int frame) {
  std::lock_guard lock(mutex_);
  holdAt_ = frame;
  // Clearing held_ makes a later waitUntilHeld wait for this new hold, not an earlier one.
  held_ = false;
}

void FakeProvider::waitUntilHeld() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return held_; });
}

void FakeProvider::release() {
  std::lock_guard lock(mutex_);
  holdAt_ = -1;
  cv_.notify_all();
}

// Returns a copy taken under the lock, because the export thread may still be appending.
std::vector<float> FakeProvider::times() {
  std::lock_guard lock(mutex_);
  return times_;
}

// Runs the Qt event loop every 2 ms, for up to 120 s, until the delegate reports an outcome. It
// then runs 20 more rounds (about 40 ms) so that signals queued after the outcome also arrive.
bool waitForOutcome(const RecordingDelegate &delegate) {
  QDeadlineTimer deadline(120000);
  while (delegate.outcomes() == 0 && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return delegate.outcomes() > 0;
}

// Walks the top-level chain of ISO media boxes, each starting with a 32-bit big-endian length and
// a 4-character type. A length of 1 means a 64-bit length follows. A length of 0 means the box
// runs to the end of the file, so the walk stops. Lengths under 8 also stop the walk, and at most
// 64 boxes are listed.
static QStringList topLevelBoxes(const QString &path) {
  QStringList boxes;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return boxes;
  qint64 pos = 0;
  const qint64 size = file.size();
  while (pos + 8 <= size && boxes.size() < 64) {
    file.seek(pos);
    const QByteArray header = file.read(16);
    if (header.size() < 8) break;
    quint64 length =
        (quint8(header[0]) << 24) | (quint8(header[1]) << 16) | (quint8(header[2]) << 8) | quint8(header[3]);
    boxes << QString::fromLatin1(header.mid(4, 4));
    if (length == 1 && header.size() == 16) {
      length = 0;
      for (int i = 8; i < 16; ++i) length = (length << 8) | quint8(header[i]);
    } else if (length == 0) {
      break;
    }
    if (length < 8) break;
    pos += qint64(length);
  }
  return boxes;
}

// Converts a decoded frame to RGB32 with BT.709 coefficients, reading the source as limited range
// and writing full range.
static QImage toRgb(const AVFrame *frame) {
  QImage image(frame->width, frame->height, QImage::Format_RGB32);
  SwsContext *sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                   frame->height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
  const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(sws, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
  uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
  const int stride[4] = {int(image.bytesPerLine()), 0, 0, 0};
  sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
  sws_freeContext(sws);
  return image;
}

// If the file can't be opened or probed, only topLevelBoxes is filled and opened stays false. Only
// the first video stream and the first audio stream are read.
MovieInfo readMovie(const QString &path) {
  MovieInfo info;
  info.topLevelBoxes = topLevelBoxes(path);
  AVFormatContext *fc = nullptr;
  const QByteArray file = path.toUtf8();
  if (avformat_open_input(&fc, file.constData(), nullptr, nullptr) < 0) return info;
  if (avformat_find_stream_info(fc, nullptr) < 0) {
    avformat_close_input(&fc);
    return info;
  }
  info.opened = true;
  info.formatName = fc->iformat->name;
  int videoIndex = -1;
  int audioIndex = -1;
  AVCodecContext *decoder = nullptr;
  AVCodecContext *audioDecoder = nullptr;
  auto name = [](const char *text) { return QString::fromUtf8(text ? text : ""); };
  auto seconds = [](const AVStream *st) {
    return st->duration > 0 ? double(st->duration) * av_q2d(st->time_base) : 0.0;
  };
  for (unsigned i = 0; i < fc->nb_streams; ++i) {
    const AVStream *st = fc->streams[i];
    const AVCodecParameters *par = st->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && videoIndex < 0) {
      videoIndex = int(i);
      info.videoCodec = avcodec_get_name(par->codec_id);
      info.width = par->width;
      info.height = par->height;
      info.avgFrameRate = av_q2d(st->avg_frame_rate);
      info.realFrameRate = av_q2d(st->r_frame_rate);
      info.videoProfile = name(avcodec_profile_name(par->codec_id, par->profile));
      info.pixelFormat = name(av_get_pix_fmt_name(AVPixelFormat(par->format)));
      info.colourPrimaries = name(av_color_primaries_name(par->color_primaries));
      info.colourTransfer = name(av_color_transfer_name(par->color_trc));
      info.colourSpace = name(av_color_space_name(par->color_space));
      info.colourRange = name(av_color_range_name(par->color_range));
      info.videoDuration = seconds(st);
      const AVCodec *codec = avcodec_find_decoder(par->codec_id);
      decoder = avcodec_alloc_context3(codec);
      avcodec_parameters_to_context(decoder, par);
      avcodec_open2(decoder, codec, nullptr);
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && audioIndex < 0) {
      audioIndex = int(i);
      info.audioCodec = avcodec_get_name(par->codec_id);
      info.sampleRate = par->sample_rate;
      info.channels = par->ch_layout.nb_channels;
      info.audioProfile = name(avcodec_profile_name(par->codec_id, par->profile));
      info.audioBitrate = par->bit_rate;
      info.audioDuration = seconds(st);
      // 16-bit little-endian PCM gets no decoder; the packet loop below reads its samples
      // directly.
      if (par->codec_id != AV_CODEC_ID_PCM_S16LE) {
        const AVCodec *codec = avcodec_find_decoder(par->codec_id);
        audioDecoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(audioDecoder, par);
        avcodec_open2(audioDecoder, codec, nullptr);
      }
    }
  }
  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  bool haveFirst = false;
  // Drains each frame the decoder has ready. The first frame's RGB image and its luma rows are
  // kept, with width bytes per row so line padding is dropped. lastFrame is replaced each time.
  auto receive = [&] {
    while (avcodec_receive_frame(decoder, frame) == 0) {
      if (!haveFirst) {
        haveFirst = true;
        info.firstFrame = toRgb(frame);
        for (int y = 0; y < frame->height; ++y)
          info.firstFrameLuma.insert(info.firstFrameLuma.end(), frame->data[0] + y * frame->linesize[0],
                                     frame->data[0] + y * frame->linesize[0] + frame->width);
      }
      info.lastFrame = toRgb(frame);
      ++info.decodedFrames;
      av_frame_unref(frame);
    }
  };
  // Compressed audio is decoded to planar floats, read as 16-bit levels.
  auto receiveAudio = [&] {
    while (avcodec_receive_frame(audioDecoder, frame) == 0) {
      if (frame->format == AV_SAMPLE_FMT_FLTP && frame->ch_layout.nb_channels == 2) {
        const float *l = reinterpret_cast<const float *>(frame->data[0]);
        const float *r = reinterpret_cast<const float *>(frame->data[1]);
        for (int i = 0; i < frame->nb_samples; ++i) {
          const int li = int(std::lround(std::clamp(l[i], -1.0f, 1.0f) * 32767));
          const int ri = int(std::lround(std::clamp(r[i], -1.0f, 1.0f) * 32767));
          info.peakLeft = std::max(info.peakLeft, std::abs(li));
          info.peakRight = std::max(info.peakRight, std::abs(ri));
          if (li != ri) ++info.leftRightDifferences;
        }
      }
      info.audioSamples += frame->nb_samples;
      av_frame_unref(frame);
    }
  };
  // For each video packet, its presentation time in seconds is recorded before decoding. Audio
  // goes to its decoder or, for stereo PCM, is read as interleaved left/right pairs. Failed sends
  // are counted in decodeErrors.
  while (av_read_frame(fc, packet) >= 0) {
    if (packet->stream_index == videoIndex) {
      info.framePresentationTimes.push_back(packet->pts * av_q2d(fc->streams[videoIndex]->time_base));
      if (avcodec_send_packet(decoder, packet) >= 0)
        receive();
      else
        ++info.decodeErrors;
    } else if (packet->stream_index == audioIndex && audioDecoder) {
      if (avcodec_send_packet(audioDecoder, packet) >= 0)
        receiveAudio();
      else
        ++info.decodeErrors;
    } else if (packet->stream_index == audioIndex && info.channels == 2) {
      const int16_t *s = reinterpret_cast<const int16_t *>(packet->data);
      // Each stereo 16-bit pair is 4 bytes, so a 4096-byte packet holds 1024 pairs.
      const int n = packet->size / 4;
      for (int i = 0; i < n; ++i) {
        info.peakLeft = std::max(info.peakLeft, std::abs(int(s[2 * i])));
        info.peakRight = std::max(info.peakRight, std::abs(int(s[2 * i + 1])));
        if (s[2 * i] != s[2 * i + 1]) ++info.leftRightDifferences;
      }
      info.audioSamples += n;
    }
    av_packet_unref(packet);
  }
  // Sending a null packet flushes the decoder, so frames it held back for reordering are delivered
  // too.
  if (decoder) {
    avcodec_send_packet(decoder, nullptr);
    receive();
  }
  if (audioDecoder) {
    avcodec_send_packet(audioDecoder, nullptr);
    receiveAudio();
  }
  // Packets arrive in decode order; sorting puts the times in presentation order.
  std::sort(info.framePresentationTimes.begin(), info.framePresentationTimes.end());
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avcodec_free_context(&audioDecoder);
  avformat_close_input(&fc);
  return info;
}

namespace {
// State shared by every LogCapture; messages may be logged from any thread, so the list is guarded
// by the mutex.
std::mutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

// Records each message, then passes it to the handler that was installed before, so normal output
// continues.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  {
    std::lock_guard lock(logMutex);
    logLines << message;
  }
  if (previousHandler) previousHandler(type, context, message);
}
}  // namespace

// Clears the lines from earlier captures and installs collect, keeping the previous handler for
// chaining and for the destructor to restore.
LogCapture::LogCapture() {
  std::lock_guard lock(logMutex);
  logLines.clear();
  previousHandler = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture() {
  qInstallMessageHandler(previousHandler);
}

QStringList LogCapture::messages() const {
  std::lock_guard lock(logMutex);
  return logLines;
}

// True if any captured line starts with prefix.
bool LogCapture::contains(const QString &prefix) const {
  for (const QString &line : messages())
    if (line.startsWith(prefix)) return true;
  return false;
}

}  // namespace exporttest
