#include "audio/SongDecoder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cmath>

#include <sys/stat.h>

#include "audio/BufferPlayer.h"
#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

// Root mean square of one channel over frames [from, to).
double rms(const BufferPlayer &song, int channel, int from, int to) {
  double sum = 0;
  for (int i = from; i < to; ++i) {
    const double v = song.data()[2 * i + channel] / 32767.0;
    sum += v * v;
  }
  return std::sqrt(sum / std::max(1, to - from));
}

// Two MP3 files joined with `cat`: stereo at 44100 Hz, then mono at 22050 Hz.
// The decoder follows both changes; the mono part plays at full level on both
// sides.
TEST(SongDecoder, FollowsChannelAndRateChangesMidway) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
  qtest::TempHome home;
  const QString path = home.file("joined.mp3");
  ASSERT_TRUE(qtest::writeStereoThenMonoMp3(path, 1.0, 1.0));
  std::atomic<bool> cancel{false};
  QString error;
  auto song = BufferPlayer::load(path, 60, cancel, &error);
  ASSERT_TRUE(song) << error.toStdString();
  // MP3 adds up to a few thousand frames of padding per file.
  EXPECT_NEAR(song->frames(), 2 * 44100, 6000);
  // Stereo part: two different tones, each at 0.5 peak.
  EXPECT_NEAR(rms(*song, 0, 11025, 33075), 0.354, 0.03);
  EXPECT_NEAR(rms(*song, 1, 11025, 33075), 0.354, 0.03);
  int differences = 0;
  for (int i = 11025; i < 33075; ++i) differences += song->data()[2 * i] != song->data()[2 * i + 1];
  EXPECT_GT(differences, 10000);
  // Mono part: the same tone on both sides, at full level.
  const int from = song->frames() - 33075, to = song->frames() - 11025;
  EXPECT_NEAR(rms(*song, 0, from, to), 0.354, 0.03);
  for (int i = from; i < to; ++i) ASSERT_EQ(song->data()[2 * i], song->data()[2 * i + 1]) << i;

  // The same bytes from memory decode to the same song.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  auto fromMemory = BufferPlayer::load(file.readAll(), 60, cancel, &error);
  ASSERT_TRUE(fromMemory) << error.toStdString();
  ASSERT_EQ(fromMemory->frames(), song->frames());
  EXPECT_TRUE(std::equal(song->data(), song->data() + 2 * song->frames(), fromMemory->data()));
}

TEST(SongDecoder, OnlyRegularFilesAreOpened) {
  qtest::TempHome home;
  ASSERT_TRUE(QDir().mkdir(home.file("folder")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("fifo")).constData(), 0600), 0);
  for (const QString &path :
       {home.file("folder"), home.file("fifo"), QString("/dev/zero"), home.file("none")}) {
    SCOPED_TRACE(path.toStdString());
    SongDecoder decoder;
    QString error;
    EXPECT_FALSE(decoder.open(path, &error));  // returns at once: a FIFO is never opened
    EXPECT_TRUE(error.startsWith("cannot open")) << error.toStdString();
    std::vector<int16_t> out;
    EXPECT_FALSE(decoder.decodeMore(out, &error));
  }
  SongDecoder empty;
  QString error;
  EXPECT_FALSE(empty.openData(QByteArray(), &error));
  EXPECT_FALSE(empty.openData(QByteArray(1000, '\0'), &error));
}

TEST(SongDecoder, HeadersClaimingImpossibleRatesAreRefusedAtOnce) {
  qtest::TempHome home;
  struct Case {
    int channels;
    int rate;
    bool usable;
  };
  // A few thousand samples under each header.
  const Case cases[] = {{1, 1140000000, false}, {2, 768001, false}, {2, 768000, true}, {1, 8000, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate << " Hz");
    const QString path = home.file("claim.wav");
    ASSERT_TRUE(
        qtest::writeWav(path, std::vector<int16_t>(size_t(c.channels) * 4000, 1000), c.channels, c.rate));
    std::atomic<bool> cancel{false};
    int64_t delivered = 0;
    const auto outcome = SongDecoder::decode(path, 1800, cancel, [&](const int16_t *, int64_t frames) {
      delivered += frames;
      return true;
    });
    EXPECT_EQ(outcome.ok(), c.usable) << outcome.error.toStdString();
    if (c.usable) continue;
    EXPECT_EQ(outcome.failure, SongDecoder::Failure::NotAudio);
    EXPECT_EQ(delivered, 0);
  }
}

}  // namespace
