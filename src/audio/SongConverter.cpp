/*
 * Converts a song to a WAVE file by streaming SongDecoder's pieces into a QSaveFile behind a
 * placeholder header, then rewriting the header with the real data size and committing. Any
 * failure cancels the save file and returns an Outcome with the failure kind, the technical error
 * and the user message from messageFor. The same file builds the file dialog's suffix patterns
 * from a fixed table, filtered by which FFmpeg demuxers exist and computed once.
 */
#include "audio/SongConverter.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Failure = SongDecoder::Failure;

constexpr int kBytesPerFrame = SongDecoder::kChannels * 2;
constexpr int kHeaderBytes = 44;

// The canonical 44-byte header of a PCM WAVE file with `dataBytes` of samples.
QByteArray waveHeader(uint32_t dataBytes) {
  // Fields are little-endian as WAVE requires; for stereo 16-bit at 44100 Hz the byte rate is
  // 44100 × 4 = 176400 and a frame is 4 bytes.
  QByteArray h(kHeaderBytes, '\0');
  char *p = h.data();
  auto put32 = [](char *at, uint32_t v) { qToLittleEndian<quint32>(v, at); };
  auto put16 = [](char *at, uint16_t v) { qToLittleEndian<quint16>(v, at); };
  std::memcpy(p, "RIFF", 4);
  // The RIFF size counts everything after its first 8 bytes: the remaining 36 header bytes plus
  // the samples.
  put32(p + 4, 36 + dataBytes);
  std::memcpy(p + 8, "WAVEfmt ", 8);
  put32(p + 16, 16);
  put16(p + 20, 1);  // PCM
  put16(p + 22, SongDecoder::kChannels);
  put32(p + 24, SongDecoder::kSampleRate);
  put32(p + 28, SongDecoder::kSampleRate * kBytesPerFrame);
  put16(p + 32, kBytesPerFrame);
  put16(p + 34, 16);
  std::memcpy(p + 36, "data", 4);
  put32(p + 40, dataBytes);
  return h;
}

// 45.5 gives "45.5 seconds", 150 gives "2:30 minutes" and 120 gives "2 minutes".
QString minutesText(double seconds) {
  if (seconds < 60) return QString("%1 seconds").arg(seconds, 0, 'g', 3);
  const int minutes = int(std::floor(seconds / 60));
  const int rest = int(std::lround(seconds - minutes * 60.0));
  if (rest == 0) return minutes == 1 ? QString("1 minute") : QString("%1 minutes").arg(minutes);
  return QString("%1:%2 minutes").arg(minutes).arg(rest, 2, 10, QChar('0'));
}

// Song file suffixes offered in the file dialog, each with the FFmpeg reader
// that opens it (offered only when this FFmpeg has that reader). Video
// containers are left out on purpose.
struct SongFormat {
  const char *suffix;
  const char *demuxer;
};
const SongFormat kSongFormats[] = {
    {"aac", "aac"}, {"ac3", "ac3"},      {"aif", "aiff"}, {"aifc", "aiff"}, {"aiff", "aiff"}, {"amr", "amr"},
    {"ape", "ape"}, {"au", "au"},        {"caf", "caf"},  {"dts", "dts"},   {"flac", "flac"}, {"m4a", "mov"},
    {"m4b", "mov"}, {"mka", "matroska"}, {"mp2", "mp3"},  {"mp3", "mp3"},   {"mpc", "mpc"},   {"oga", "ogg"},
    {"ogg", "ogg"}, {"opus", "ogg"},     {"snd", "au"},   {"tta", "tta"},   {"voc", "voc"},   {"w64", "w64"},
    {"wav", "wav"}, {"wma", "asf"},      {"wv", "wv"},
};

}  // namespace

SongConverter::Outcome SongConverter::convert(const QString &source, const QString &destination,
                                              double maxSeconds, const std::atomic<bool> &cancel,
                                              const Progress &progress) {
  Outcome outcome;
  auto failed = [&](Failure failure, const QString &error) {
    outcome.failure = failure;
    outcome.error = error;
    outcome.message = messageFor(failure, source, maxSeconds, error);
    return outcome;
  };

  // A WAVE file counts its bytes in 32 bits.
  const double limit = std::min(maxSeconds, double(std::numeric_limits<uint32_t>::max() - kHeaderBytes) /
                                                kBytesPerFrame / SongDecoder::kSampleRate);
  QSaveFile out(destination);
  // A header with a zero size goes first, so the samples start at byte 44; the real size is
  // written over it at the end.
  if (!out.open(QIODevice::WriteOnly)) return failed(Failure::Refused, out.errorString());
  if (out.write(waveHeader(0)) != kHeaderBytes) return failed(Failure::Refused, out.errorString());

  // Returning false on a short write makes the decoder fail with Refused.
  auto write = [&out](const int16_t *samples, int64_t frames) {
    const qint64 bytes = frames * kBytesPerFrame;
    // The file holds little-endian samples, as this machine does.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "samples are written as they are in memory");
    return out.write(reinterpret_cast<const char *>(samples), bytes) == bytes;
  };
  auto report = [&progress](int64_t done, int64_t expected) {
    if (!progress) return;
    // Progress is done over expected, clamped to 0...1; with no length estimate it is -1.
    progress(expected > 0 ? std::clamp(double(done) / double(expected), 0.0, 1.0) : -1.0);
  };
  // The limit keeps 44 + frames × 4 within 32 bits: (4294967295 − 44) / 4 / 44100 is about 24347
  // s, roughly 6.8 hours, when maxSeconds asks for more.
  const SongDecoder::Outcome decoded = SongDecoder::decode(source, limit, cancel, write, report);
  if (!decoded.ok()) {
    out.cancelWriting();
    // A Refused failure started at the file, so the file's own error text is kept; other kinds
    // report the decoder's text.
    const QString error = decoded.failure == Failure::Refused ? out.errorString() : decoded.error;
    return failed(decoded.failure, error);
  }
  // frames × 4 fits in 32 bits because the limit above capped the frames.
  const uint32_t dataBytes = uint32_t(decoded.frames * kBytesPerFrame);
  if (!out.seek(0) || out.write(waveHeader(dataBytes)) != kHeaderBytes) {
    out.cancelWriting();
    return failed(Failure::Refused, out.errorString());
  }
  // commit renames the temporary file over the destination; if it fails, the destination keeps its
  // old content.
  if (!out.commit()) return failed(Failure::Refused, out.errorString());
  if (progress) progress(1.0);
  return outcome;
}

QString SongConverter::messageFor(Failure failure, const QString &source, double maxSeconds,
                                  const QString &error) {
  const QString name = QFileInfo(source).fileName();
  switch (failure) {
    case Failure::None:
      // No failure needs no message.
      return {};
    case Failure::Unreadable:
      return QString("\"%1\" cannot be read (%2).").arg(name, error);
    case Failure::NotAudio:
      return QString("\"%1\" is not a song Quorrel can play.").arg(name);
    case Failure::TooLong:
      return QString("\"%1\" is longer than %2. Try a shorter one.").arg(name, minutesText(maxSeconds));
    case Failure::Cancelled:
      return QString("The import of \"%1\" was cancelled.").arg(name);
    case Failure::Damaged:
      return QString("\"%1\" is damaged and could not be decoded (%2).").arg(name, error);
    case Failure::Refused:
      return QString("The song could not be written (%1).").arg(error);
  }
  return {};
}

QStringList SongConverter::songFilePatterns() {
  // The static is built on the first call, once per process, thread-safely under C++11 rules.
  static const QStringList patterns = [] {
    QStringList result;
    for (const SongFormat &format : kSongFormats)
      if (av_find_input_format(format.demuxer)) result << QString("*.") + format.suffix;
    return result;
  }();
  return patterns;
}

bool SongConverter::looksLikeSong(const QString &fileName) {
  // The suffix is lower-cased, so "Song.MP3" matches "*.mp3"; a name with no suffix gives "*.",
  // which matches no pattern.
  const QString suffix = "*." + QFileInfo(fileName).suffix().toLower();
  return songFilePatterns().contains(suffix);
}
