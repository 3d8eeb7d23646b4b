#pragma once
// Writes one movie: H.264 video (libx264) and the song's audio, with the
// file's index at its front, in one of two forms (MovieFormat):
// - QuickTime: the audio as 16-bit little-endian stereo PCM at 44100 Hz;
// - MP4: H.264 High profile and the audio as AAC-LC stereo at 44100 Hz,
//   256 kbit/s (FFmpeg's own AAC encoder).
// Both tag the video BT.709, limited range.
//
// Video frames arrive one at a time, in order; the song's audio is decoded by
// the SongDecoder the analysis uses (the same track, the same conversion) and
// encoded on a thread of the writer's own, at most two seconds ahead of the
// video, and muxed alongside it, so the two stay interleaved in the file and
// memory does not grow with the song's length.
//
// The movie is written through output::PendingFile: to a temporary file beside
// its path (".NAME.part-XXXXXX"), renamed to the path only by a successful
// finish(), so the path holds the previous movie (or nothing) until then; a
// writer destroyed before that removes its temporary file. A path that is not
// a plain file, or a protected one, is refused.
//
// Not thread-safe: one thread drives a writer from open() to finish().
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "export/ExportTarget.h"
#include "export/FrameConverter.h"
#include "scene/OutputFile.h"

namespace movie {

// The frame rate unless a movie asks for another (30 or 60).
constexpr int kFramesPerSecond = 30;
constexpr int kTimeScale = 600;  // movie time units per second (whole frames at 30 and 60)
// One frame at the default rate, in movie time units (joined segments).
constexpr int kFrameDuration = kTimeScale / kFramesPerSecond;
constexpr int kAudioSampleRate = 44100;
constexpr int kAudioChannels = 2;
constexpr int64_t kAacBitrate = 256000;

// What libx264 is told for an effort.
struct EncoderSettings {
  QString preset;
  QString x264Options;
};
// Standard: "superfast" as it is. Fast: "ultrafast" with the tools that
// cost little at high resolution turned back on (CABAC, deblocking, the 8x8
// transform and intra partitions, adaptive quantisation). For the busiest
// 4K pictures at 48 Mbit/s that encodes in about half of superfast's
// processor time at an SSIM of 0.989 against superfast's 0.993 (plain
// ultrafast: 0.977); calm pictures stay above 0.999 either way.
EncoderSettings encoderSettings(EncoderEffort effort);

struct MovieSettings {
  QString path;
  // The size the pictures are drawn at; the encoded frame is its even
  // enlargement (see FrameConverter).
  int width = 0;
  int height = 0;
  int64_t bitrate = 6000000;
  int framesPerSecond = kFramesPerSecond;
  MovieFormat format = MovieFormat::QuickTime;
  // The song; empty for a movie without sound.
  QString audioPath;
  // libx264's speed/quality preset, and options on top of it in x264's own
  // "key=value:key=value" form (none when empty).
  QString preset = "superfast";
  QString x264Options;
  // libx264's worker threads; 0 lets it choose (1.5 per core).
  int encoderThreads = 0;
  // Files and folders the movie may not replace (the song always counts).
  output::Protection protection;
  // Tags (key, value) kept in the file's metadata.
  std::vector<std::pair<QByteArray, QByteArray>> tags;
  // When set, the video is not encoded: already encoded packets of these
  // parameters are copied in with writeVideoPacket (joining parts).
  const AVCodecParameters *copiedVideo = nullptr;
};

class MovieWriter {
 public:
  MovieWriter();
  ~MovieWriter();
  Q_DISABLE_COPY(MovieWriter)

  // Opens the song, the encoders and the file. False with error() set when
  // the song has no audio track, the encoder is missing, the file cannot be
  // created or the path is the song itself.
  bool open(const MovieSettings &settings);
  // Appends frame `index` (a frame from a FrameConverter of the settings'
  // size), presented at index / framesPerSecond s. False with error() on a
  // write failure.
  bool writeVideoFrame(FramePtr frame, int64_t index);
  // Copies in one encoded video packet (copiedVideo), its times in
  // `timeBase`, and writes the audio up to its time.
  bool writeVideoPacket(AVPacket *packet, AVRational timeBase);
  // Writes the rest of the audio, drains the encoder, completes the file and
  // puts it at the movie's path.
  bool finish();
  // Why the last call failed.
  QString error() const { return error_; }

 private:
  // The H.264 encoder and its stream.
  bool openVideoEncoder(const MovieSettings &settings);

  struct Impl;
  std::unique_ptr<Impl> d;
  QString error_;
  QString finalPath_;
};

}  // namespace movie
