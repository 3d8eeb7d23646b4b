/*
 * Tests SongConverter by writing a one-second tone WAV, making MP3 and FLAC copies with the ffmpeg
 * command-line tool, converting each into audio.wav and parsing its fixed 44-byte header. The
 * header must say 16-bit stereo PCM at 44100 Hz. A second test runs failing conversions over an
 * existing audio.wav and requires it to stay byte-identical with no stray files left. The last
 * tests cover the minutes wording of the length message and the song file patterns.
 */
#include "audio/SongConverter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <cmath>
#include <vector>

#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

bool ffmpeg(const QStringList &args) {
  QProcess p;
  p.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + args);
  // Succeeds only if ffmpeg exits normally with code 0 within 60 s; -y lets it overwrite and
  // -nostdin keeps it from waiting on input.
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  // An unreadable file yields an empty array, so byte comparisons fail instead of stopping the
  // test.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fields of a canonical PCM WAVE header.
struct Wave {
  QByteArray riff, wave, fmt, data;
  int format = 0, channels = 0, rate = 0, bits = 0;
  uint32_t dataBytes = 0, riffBytes = 0;
};
// Reads the fixed offsets of a header whose fmt chunk is 16 bytes and whose data chunk follows it
// directly; input under 44 bytes returns all fields zero or empty, which fails every check.
Wave parseWave(const QByteArray &bytes) {
  Wave w;
  if (bytes.size() < 44) return w;
  const char *p = bytes.constData();
  w.riff = bytes.mid(0, 4);
  w.riffBytes = qFromLittleEndian<quint32>(p + 4);
  w.wave = bytes.mid(8, 4);
  w.fmt = bytes.mid(12, 4);
  w.format = qFromLittleEndian<quint16>(p + 20);
  w.channels = qFromLittleEndian<quint16>(p + 22);
  w.rate = int(qFromLittleEndian<quint32>(p + 24));
  w.bits = qFromLittleEndian<quint16>(p + 34);
  w.data = bytes.mid(36, 4);
  w.dataBytes = qFromLittleEndian<quint32>(p + 40);
  return w;
}

// A one-second 440 Hz tone, mono at 22 050 Hz (so conversion must resample
// and duplicate the channel).
bool writeTone(const QString &wav) {
  std::vector<int16_t> samples(22050);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = int16_t(std::lround(16000 * std::sin(2 * M_PI * 440 * double(i) / 22050)));
  return qtest::writeWav(wav, samples, 1, 22050);
}

TEST(SongConverter, WavMp3AndFlacBecomeSixteenBitStereoAt44100) {
  qtest::TempHome home;
  ASSERT_TRUE(writeTone(home.file("tone.wav")));
  ASSERT_TRUE(ffmpeg({"-i", home.file("tone.wav"), home.file("tone.mp3")}));
  // The FLAC copy is already stereo at 48000 Hz, so this source needs only downsampling.
  ASSERT_TRUE(ffmpeg({"-i", home.file("tone.wav"), "-ar", "48000", "-ac", "2", home.file("tone.flac")}));
  for (const QString &source : {QString("tone.wav"), QString("tone.mp3"), QString("tone.flac")}) {
    SCOPED_TRACE(source.toStdString());
    std::atomic<bool> cancel{false};
    std::vector<double> reported;
    // 1800 is the longest song in seconds; the callback collects each progress fraction reported.
    const auto outcome = SongConverter::convert(home.file(source), home.file("audio.wav"), 1800, cancel,
                                                [&](double f) { reported.push_back(f); });
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    const QByteArray bytes = readFile(home.file("audio.wav"));
    const Wave w = parseWave(bytes);
    EXPECT_EQ(w.riff, "RIFF");
    EXPECT_EQ(w.wave, "WAVE");
    EXPECT_EQ(w.fmt, "fmt ");
    EXPECT_EQ(w.data, "data");
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(qsizetype(w.dataBytes), bytes.size() - 44);
    // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for fmt and the
    // 8-byte data chunk header, which makes 36, plus the samples.
    EXPECT_EQ(w.riffBytes, w.dataBytes + 36);
    // About one second (mp3 adds encoder padding).
    const double seconds = w.dataBytes / 4.0 / 44100;
    EXPECT_NEAR(seconds, 1.0, 0.06);
    // The mono tone lands in both channels alike.
    const int16_t *s = reinterpret_cast<const int16_t *>(bytes.constData() + 44);
    const size_t middle = size_t(w.dataBytes / 4 / 2);
    // Samples interleave left and right, so frame m sits at 2m and 2m+1.
    EXPECT_EQ(s[2 * middle], s[2 * middle + 1]);
    int peak = 0;
    for (size_t i = 0; i < w.dataBytes / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
    // Scans every sample of both channels; the source peaked at 16000, so above 10000 means the
    // level survived conversion.
    EXPECT_GT(peak, 10000);
    // Progress climbs to the end.
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), 1.0);
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"audio.wav", "tone.flac", "tone.mp3", "tone.wav"}));
  }
}

TEST(SongConverter, FailedConversionKeepsThePreviousSongByteForByte) {
  qtest::TempHome home;
  ASSERT_TRUE(writeTone(home.file("tone.wav")));
  ASSERT_TRUE(QFile::copy(home.file("tone.wav"), home.file("audio.wav")));
  const QByteArray previous = readFile(home.file("audio.wav"));
  {
    QFile text(home.file("notes.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are words, not a song\n");
  }
  // A directory named like a WAV, which must count as unreadable.
  ASSERT_TRUE(QDir().mkdir(home.file("folder.wav")));

  struct Case {
    const char *source;
    double maxSeconds;
    bool cancelled;
    SongDecoder::Failure failure;
    const char *says;
  };
  const Case cases[] = {
      {"notes.mp3", 1800, false, SongDecoder::Failure::NotAudio, "is not a song"},
      {"missing.mp3", 1800, false, SongDecoder::Failure::Unreadable, "cannot be read"},
      {"folder.wav", 1800, false, SongDecoder::Failure::Unreadable, "cannot be read"},
      {"tone.wav", 0.5, false, SongDecoder::Failure::TooLong,
       "is longer than 0.5 seconds. Try a shorter one."},
      {"tone.wav", 1800, true, SongDecoder::Failure::Cancelled, "was cancelled"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    // A cancel flag already set before the call must give Cancelled.
    std::atomic<bool> cancel{c.cancelled};
    const auto outcome =
        SongConverter::convert(home.file(c.source), home.file("audio.wav"), c.maxSeconds, cancel);
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_TRUE(outcome.message.contains(c.says)) << outcome.message.toStdString();
    // Every message must name the source file.
    EXPECT_TRUE(outcome.message.contains(c.source)) << outcome.message.toStdString();
    EXPECT_EQ(readFile(home.file("audio.wav")), previous);
    // QDir::Files leaves out the folder.wav directory, so only real files are compared.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"audio.wav", "notes.mp3", "tone.wav"}));
  }
}

TEST(SongConverter, LengthLimitIsToldInMinutes) {
  EXPECT_TRUE(SongConverter::messageFor(SongDecoder::Failure::TooLong, "/x/a.mp3", 1800, {})
                  .contains("longer than 30 minutes"));
  // 90 seconds is shown as 1:30, while 1800 comes out as a whole 30.
  EXPECT_TRUE(SongConverter::messageFor(SongDecoder::Failure::TooLong, "/x/a.mp3", 90, {})
                  .contains("longer than 1:30 minutes"));
}

TEST(SongConverter, FileDialogOffersTheCommonSongFormats) {
  const QStringList patterns = SongConverter::songFilePatterns();
  for (const char *p : {"*.wav", "*.mp3", "*.flac", "*.ogg", "*.aif", "*.aiff", "*.m4a", "*.opus"})
    EXPECT_TRUE(patterns.contains(p)) << p;
  // Video containers such as mp4 are not offered.
  EXPECT_FALSE(patterns.contains("*.mp4"));
  // The extension check ignores case, so .MP3 counts.
  EXPECT_TRUE(SongConverter::looksLikeSong("/music/Song.MP3"));
  EXPECT_FALSE(SongConverter::looksLikeSong("/music/cover.png"));
}

}  // namespace
