#pragma once
// The one decoder of songs, for the analysis (the whole song into memory) and
// for the movie's audio track (a piece at a time, alongside the video).
//
// Reads any audio FFmpeg reads (its best audio track) and delivers 44100 Hz
// interleaved signed 16-bit stereo: mono is duplicated into both channels,
// more channels are mixed down. When the track's format changes midway
// (channel count, layout, sample rate or sample format, as in two MP3 files
// joined end to end) the resampler is drained and rebuilt for the new format,
// so the song goes on without a gap.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class SongDecoder {
 public:
  static constexpr int kSampleRate = 44100;

  SongDecoder();
  ~SongDecoder();
  SongDecoder(const SongDecoder &) = delete;
  SongDecoder &operator=(const SongDecoder &) = delete;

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

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
