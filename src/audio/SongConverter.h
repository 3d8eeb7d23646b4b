#pragma once
// Imports a song: decodes any file FFmpeg reads and writes it as a WAVE file
// of 16-bit stereo PCM at 44 100 Hz (the form of the imported "audio.wav").
//
// The new file is written under a temporary name in the destination's folder
// and renamed over the destination only once it is complete, so a song that
// is refused, fails part-way or is cancelled leaves the previous file exactly
// as it was.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "audio/SongDecoder.h"

class SongConverter {
 public:
  struct Outcome {
    SongDecoder::Failure failure = SongDecoder::Failure::None;
    QString message;  // for the user: what happened and what to do
    QString error;    // for the log: the technical reason
    bool ok() const { return failure == SongDecoder::Failure::None; }
  };

  // Told with the part done, 0 ... 1, or -1 while the song's length is
  // unknown. Called on the converting thread.
  using Progress = std::function<void(double fraction)>;

  // Converts `source` to `destination`; may run on any thread. Songs longer
  // than maxSeconds are refused; `cancel` stops at the next piece.
  static Outcome convert(const QString &source, const QString &destination, double maxSeconds,
                         const std::atomic<bool> &cancel, const Progress &progress = nullptr);

  // The user's text for a failure of `source` (file name only).
  static QString messageFor(SongDecoder::Failure failure, const QString &source, double maxSeconds,
                            const QString &error);

  // File name patterns ("*.mp3", ...) of the audio formats the decoder reads.
  static QStringList songFilePatterns();
  // Whether a file name has one of those suffixes.
  static bool looksLikeSong(const QString &fileName);
};
