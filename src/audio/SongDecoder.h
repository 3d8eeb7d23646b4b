#pragma once
// Decodes any song FFmpeg reads into 44100 Hz interleaved signed 16-bit
// stereo (mono duplicated into both channels, more channels mixed down),
// handing the samples on in pieces as they are decoded. The audio engine
// keeps them in memory; the song import writes them to "audio.wav".
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

class SongDecoder {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  enum class Failure {
    None,
    Unreadable,  // the file is missing, a folder, or cannot be opened for reading
    NotAudio,    // not a format FFmpeg knows, or no audio in it
    TooLong,     // longer than the limit
    Cancelled,
    Damaged,  // decoding failed part-way
    Refused,  // the sink stopped the decode (for example a full disk)
  };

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

  // Decodes the whole file. Songs longer than maxSeconds are refused before
  // or while decoding; `cancel` stops early. A damaged tail after decoded
  // audio is dropped, as players do.
  static Outcome decode(const QString &path, double maxSeconds, const std::atomic<bool> &cancel,
                        const Sink &sink, const Progress &progress = nullptr);
};
