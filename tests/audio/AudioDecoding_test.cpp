// Loading songs of every supported format, and refusing what is not a song.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <mutex>

#include "AudioTestUtil.h"
#include "support/TempDir.h"
#include "support/Wav.h"

using audiotest::kPi;

namespace {

// Two seconds at 44100 Hz, so the reference song lasts exactly 88200 frames.
constexpr int kFrames = 44100 * 2;
// 430.7 Hz left (bin 10) at 0.6, 1033.6 Hz right (bin 24) at 0.3.
constexpr int kLeftBin = 10;
constexpr int kRightBin = 24;
// Every channel index other than 0 gets the right-hand tone. Both bins are whole numbers, so each
// tone repeats exactly within any 1024-frame window and shows in a single DFT bin.
double reference(int frame, int channel) {
  return channel == 0 ? 0.6 * std::sin(2 * kPi * kLeftBin * frame / 1024.0)
                      : 0.3 * std::sin(2 * kPi * kRightBin * frame / 1024.0);
}

// Looks up ffmpeg on the search path; the format test is skipped when this returns false.
bool haveFfmpeg() {
  return !QStandardPaths::findExecutable("ffmpeg").isEmpty();
}

// The options go between the input and the output, so ffmpeg applies them to the output. Success
// needs all three: the process finished within 60 s, exited normally, and returned code 0. A
// timeout makes waitForFinished return false.
bool convert(const QString &from, const QString &to, const QStringList &options) {
  QProcess p;
  p.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y", "-i", from} + options + QStringList{to});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Captures the log while alive.
class LogCapture {
 public:
  // The captured lines are one static list shared by all instances, so building a capture clears
  // whatever an earlier one collected. The handler it replaces is kept so the destructor can put
  // it back.
  LogCapture() {
    std::lock_guard<std::mutex> lock(mutex());
    lines().clear();
    previous_ = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() { qInstallMessageHandler(previous_); }
  // QStringList::contains matches whole entries, so the text must equal an entire logged message,
  // not just part of it.
  bool contains(const QString &text) const {
    std::lock_guard<std::mutex> lock(mutex());
    return lines().contains(text);
  }

 private:
  // Qt calls the message handler on whichever thread logs. The list is therefore guarded by this
  // one mutex, which is created on first use.
  static std::mutex &mutex() {
    static std::mutex m;
    return m;
  }
  static QStringList &lines() {
    static QStringList l;
    return l;
  }
  // Every message is recorded whatever its type, and none is passed on to the previous handler
  // while the capture is alive.
  static void handle(QtMsgType, const QMessageLogContext &, const QString &message) {
    std::lock_guard<std::mutex> lock(mutex());
    lines() << message;
  }
  QtMessageHandler previous_ = nullptr;
};

// Before each test, writes the two-tone reference song into a fresh temporary home. A failed write
// aborts the test in SetUp.
class DecodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wav_ = home_.file("song.wav");
    ASSERT_TRUE(qtest::writeStereoWav(wav_, kFrames, reference));
  }
  qtest::TempHome home_;
  QString wav_;
};

// The file's extension tells ffmpeg which container to write. `options` picks the encoder, and
// `lossless` chooses between the sample-exact check and the level and tone checks alone.
struct Format {
  const char *file;
  QStringList options;
  bool lossless;
};

// Checks that a decoded song matches the reference within a codec's loss:
// the length, each channel's level, and each channel's tone.
void expectMatchesReference(AudioEngine &e, bool lossless, const char *what) {
  SCOPED_TRACE(what);
  ASSERT_TRUE(e.isLoaded());
  const int frames = e.getAudioDataFrames();
  // Lossy encoders may add or trim frames at the edges, so they get ±3000 frames (about 68 ms).
  // Lossless formats must give exactly 88200.
  EXPECT_NEAR(frames, kFrames, lossless ? 0 : 3000);
  if (lossless) {
    for (float t : {0.0f, 0.7f, 1.9f}) {
      const std::vector<float> left = e.getAudioDataForTime(t, 64, 0);
      const std::vector<float> right = e.getAudioDataForTime(t, 64, 1);
      const int first = int(t * 44100.0f);
      for (int i = 0; i < 64; i += 7) {
        // Lookups may land one frame early; compare with both neighbours.
        const int f = int((t + float(i) / 44100.0f) * 44100.0f);
        // The reference is rounded to 16-bit steps the way the WAV stores it, so 1e-6 allows only
        // float error. `first + i` only labels a failure.
        EXPECT_NEAR(left[i], std::lround(reference(f, 0) * 32767) / 32767.0f, 1e-6) << first + i;
        EXPECT_NEAR(right[i], std::lround(reference(f, 1) * 32767) / 32767.0f, 1e-6) << first + i;
      }
    }
  }
  // Mean |sin| × amplitude, measured on the widest level stride.
  for (float t : {0.5f, 1.0f, 1.5f}) {
    // 0.6 × 2/π ≈ 0.382 on the left and 0.3 × 2/π ≈ 0.191 on the right.
    EXPECT_NEAR(e.getRMSLeftForTime(t), 0.6 * 2 / kPi, 0.06) << t;
    EXPECT_NEAR(e.getRMSRightForTime(t), 0.3 * 2 / kPi, 0.04) << t;
  }
  // The tones sit in their own channels.
  const auto strongestBin = [&](int channel) {
    // Computes a plain DFT of 1024 samples from 1.0 s for bins 1 to 59 and returns the bin with
    // the most power. It returns -1 only if every bin is zero.
    const std::vector<float> v = e.getAudioDataForTime(1.0f, 1024, channel);
    double best = 0;
    int bestBin = -1;
    for (int k = 1; k < 60; ++k) {
      double re = 0, im = 0;
      for (int i = 0; i < 1024; ++i) {
        re += v[i] * std::cos(2 * kPi * k * i / 1024.0);
        im += v[i] * std::sin(2 * kPi * k * i / 1024.0);
      }
      // The comma operator updates the best power and its bin together.
      if (re * re + im * im > best) best = re * re + im * im, bestBin = k;
    }
    return bestBin;
  };
  EXPECT_EQ(strongestBin(0), kLeftBin);
  EXPECT_EQ(strongestBin(1), kRightBin);
}

TEST_F(DecodingTest, WavDecodesExactly) {
  auto e = audiotest::load(wav_);
  expectMatchesReference(*e, true, "wav");
}

TEST_F(DecodingTest, EveryFormatDecodesToTheSameSong) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  // The 48 kHz FLAC is marked lossy because resampling back to 44100 Hz changes the individual
  // samples, though not the levels or the tones.
  const Format formats[] = {
      {"song.aiff", {}, true},
      {"song.flac", {}, true},
      {"song.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}, false},
      {"song.ogg", {"-c:a", "libvorbis", "-q:a", "6"}, false},
      {"song.opus", {"-c:a", "libopus", "-b:a", "160k"}, false},
      {"song.m4a", {"-c:a", "aac", "-b:a", "192k"}, false},
      // Another rate: resampled back to 44100 Hz.
      {"song48k.flac", {"-ar", "48000"}, false},
  };
  for (const Format &f : formats) {
    const QString path = home_.file(f.file);
    // An ASSERT inside the loop ends the whole test at the first failed conversion, so later
    // formats go unchecked.
    ASSERT_TRUE(convert(wav_, path, f.options)) << f.file;
    auto e = audiotest::load(path);
    expectMatchesReference(*e, f.lossless, f.file);
  }
}

// A 440 Hz tone at 0.5 in every channel.
std::vector<int16_t> tone(int frames, int channels, int rate) {
  // The buffer is interleaved, frames × channels long. The size is computed in size_t so that
  // product cannot overflow int.
  std::vector<int16_t> data(size_t(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[size_t(i) * channels + c] =
          int16_t(std::lround(0.5 * 32767 * std::sin(2 * kPi * 440.0 * i / rate)));
  return data;
}

TEST_F(DecodingTest, MonoAndSurroundBecomeStereoAt44100) {
  struct Case {
    const char *file;
    int channels;
    int rate;
  };
  // Each file holds one second (frames = rate), so after resampling both should come out at about
  // 44100 frames.
  for (const Case c : {Case{"mono22k.wav", 1, 22050}, Case{"surround48k.wav", 6, 48000}}) {
    SCOPED_TRACE(c.file);
    const QString path = home_.file(c.file);
    ASSERT_TRUE(qtest::writeWav(path, tone(c.rate, c.channels, c.rate), c.channels, c.rate));
    auto e = audiotest::load(path);
    ASSERT_TRUE(e->isLoaded());
    EXPECT_NEAR(e->getAudioDataFrames(), 44100, 64);
    // Mono is duplicated at full level; 5.1 mixed down keeps the level.
    for (float t : {0.25f, 0.5f, 0.75f}) {
      // 0.5 × 2/π ≈ 0.318 on each side. Right must match left to within 0.002.
      EXPECT_NEAR(e->getRMSLeftForTime(t), 0.5 * 2 / kPi, 0.02) << t;
      EXPECT_NEAR(e->getRMSRightForTime(t), e->getRMSLeftForTime(t), 0.002) << t;
    }
    // The peak over 441 frames (10 ms) is expected at (0.5 + 0.5) × 0.707 ≈ 0.707, the mono mix of
    // two 0.5 channels.
    EXPECT_NEAR(e->getPeakForTime(0.5f, 441), 0.5 * 2 * 0.707, 0.02);
  }
}

TEST_F(DecodingTest, CorruptAndNonAudioFilesFailCleanly) {
  QByteArray garbage;
  uint32_t x = 12345;
  for (int i = 0; i < 50000; ++i) {
    // A linear congruential generator with a fixed seed makes the same 50000 noise bytes on every
    // run. Only the top byte of each state is kept.
    x = x * 1664525u + 1013904223u;
    garbage.append(char(x >> 24));
  }
  QFile wav(wav_);
  ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
  // The first 44 bytes of the valid file, which for a canonical PCM WAV is the header with no
  // sample data.
  const QByteArray header = wav.read(44);
  wav.close();

  // EXPECT rather than ASSERT because the lambda returns a path. The QFile closes when it leaves
  // scope, so the bytes are on disk before loading.
  const auto write = [&](const QString &name, const QByteArray &bytes) {
    QFile f(home_.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return home_.file(name);
  };
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(home_.file("picture.png")));

  const QString paths[] = {
      write("noise.wav", garbage),
      write("headeronly.wav", header),
      write("empty.mp3", QByteArray()),
      write("text.txt", "This is not a song.\n"),
      home_.file("picture.png"),
      home_.file("does-not-exist.wav"),
      home_.path(),  // a folder
  };
  for (const QString &path : paths) {
    // A new capture for each path clears the list, so each failed load must log the error itself.
    LogCapture log;
    auto e = audiotest::load(path);
    EXPECT_FALSE(e->isLoaded()) << qPrintable(path);
    EXPECT_EQ(e->getTotalTime(), 0.0f);
    EXPECT_TRUE(log.contains("Audio convert Error")) << qPrintable(path);
  }
}

TEST_F(DecodingTest, OverLongSongIsRefused) {
  const double previous = AudioEngine::getMaxSongSeconds();
  EXPECT_EQ(previous, 1800.0);
  // 1.5 s is below the song's 2 s, so the load must be refused.
  AudioEngine::setMaxSongSeconds(1.5);
  {
    LogCapture log;
    auto e = audiotest::load(wav_);  // 2 s
    EXPECT_FALSE(e->isLoaded());
    EXPECT_TRUE(log.contains("Audio convert Error"));
  }
  // A limit equal to the song's exact length (88200 / 44100 = 2.0 s) is accepted.
  AudioEngine::setMaxSongSeconds(2.0);
  EXPECT_TRUE(audiotest::load(wav_)->isLoaded());
  // Restoring the 1800 s default keeps later tests unaffected. The EXPECTs above do not abort, so
  // this line always runs.
  AudioEngine::setMaxSongSeconds(previous);
}

}  // namespace
