#pragma once
// The one decoder of songs: for the analysis (the whole song into memory),
// for the song import (written out as "audio.wav") and for the movie's audio
// track (a piece at a time, alongside the video).
//
// Reads any audio FFmpeg reads (its best audio track) and delivers 44100 Hz
// interleaved signed 16-bit stereo: mono is duplicated into both channels,
// more channels are mixed down. When the track's format changes midway
// (channel count, layout, sample rate or sample format, as in two MP3 files
// joined end to end) the resampler is drained and rebuilt for the new format,
// so the song goes on without a gap.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class SongDecoder {
 public:
  static constexpr int kSampleRate = 44100;
  // Songs above these are refused as not audio Quorrel can use.
  static constexpr int kMaxSampleRate = 768000;
  static constexpr int kMaxChannels = 256;
  static constexpr int kChannels = 2;

  enum class Failure {
    None,
    Unreadable,  // missing, a folder, not a regular file, or not readable
    NotAudio,    // not a format FFmpeg knows, or no audio in it
    TooLong,     // longer than the limit
    Cancelled,
    Damaged,  // decoding failed part-way
    Refused,  // the sink stopped the decode (for example a full disk)
  };

  SongDecoder();
  ~SongDecoder();
  Q_DISABLE_COPY(SongDecoder)

  // Opens a song file. Only a regular file can be one: a folder, a FIFO (which
  // would block) or a device is refused. False with *error when it can't be
  // opened or holds no decodable audio.
  bool open(const QString &path, QString *error);
  // Opens a song held in memory (the bytes of a file).
  bool openData(const QByteArray &data, QString *error);

  // The container's length estimate in seconds; negative when it has none.
  double estimatedSeconds() const;

  // Appends the next decoded piece of the song to `out` (interleaved stereo).
  // At the end of the track it appends what the resampler still holds and
  // atEnd() becomes true. A damaged packet is skipped; a read error after
  // some audio ends the song there. False with *error on a failure.
  bool decodeMore(std::vector<int16_t> &out, QString *error);
  bool atEnd() const;
  // Stereo frames delivered so far.
  int64_t framesDelivered() const;
  // What kind of failure the last false from open or decodeMore was.
  Failure failure() const;

  // Whole-song decoding that hands the samples on in pieces.
  //
  // Receives each decoded piece: `frames` stereo frames, interleaved. Returns
  // false to stop decoding.
  using Sink = std::function<bool(const int16_t *samples, int64_t frames)>;
  // Told after each piece: frames decoded so far and the song's expected
  // length in frames from its container (0 when unknown; an estimate).
  using Progress = std::function<void(int64_t decodedFrames, int64_t expectedFrames)>;

  struct Outcome {
    Failure failure = Failure::None;
    QString error;  // what went wrong, for the log
    int64_t frames = 0;
    bool ok() const { return failure == Failure::None; }
  };

  // Where a whole song is read from: a file's path or the bytes of a song
  // file held in memory.
  using Source = std::variant<QString, QByteArray>;

  // Decodes the whole song. Songs longer than maxSeconds are refused before
  // or while decoding; `cancel` stops early. A damaged tail after decoded
  // audio is dropped, as players do.
  static Outcome decode(const Source &source, double maxSeconds, const std::atomic<bool> &cancel,
                        const Sink &sink, const Progress &progress = nullptr);

 private:
  Outcome drain(double maxSeconds, const std::atomic<bool> &cancel, const Sink &sink,
                const Progress &progress);

  struct Impl;
  std::unique_ptr<Impl> d;
};
