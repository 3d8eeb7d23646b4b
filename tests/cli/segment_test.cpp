// A movie rendered in parts (`quorrel render --segment K/N`) and put back
// together (`quorrel join`): the same frames as one render, the song's sound
// once, and parts that do not fit are refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>

#include "cli/MovieProbe.h"
#include "cli/RunQuorrel.h"
#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

using clitest::Outcome;

Outcome run(const QStringList &args) {
  return clitest::runQuorrel(args, 600000);
}

// Loud bursts over a quiet bed: the flakes' clocks run at changing speeds.
bool writeSong(const QString &path, double seconds) {
  return qtest::writeStereoWav(path, int(seconds * 44100), [](int frame, int c) {
    const double t = frame / 44100.0;
    const double level = std::fmod(t, 0.9) < 0.3 ? 0.9 : 0.1;
    return level * std::sin(2 * M_PI * (c ? 330 : 220) * t);
  });
}

// Every frame of the movie's video as RGB bytes (decoded by ffmpeg).
std::vector<QByteArray> decodeFrames(const QString &movie, int width, int height) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-i", movie, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  ffmpeg.waitForFinished(300000);
  const QByteArray all = ffmpeg.readAllStandardOutput();
  const qsizetype frameBytes = qsizetype(width) * height * 3;
  std::vector<QByteArray> frames;
  for (qsizetype at = 0; at + frameBytes <= all.size(); at += frameBytes)
    frames.push_back(all.mid(at, frameBytes));
  return frames;
}

double meanDifference(const QByteArray &a, const QByteArray &b) {
  double sum = 0;
  for (qsizetype i = 0; i < a.size(); ++i) sum += std::abs(int(uchar(a[i])) - int(uchar(b[i])));
  return sum / double(a.size());
}

}  // namespace

// Snow, whose flakes carry their history, in three parts: the joined movie
// has every frame of the single render, matching it, and the song's sound.
TEST(SegmentRender, PartsJoinedMatchASingleRender) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeSong(song, 2.5));
  const QStringList common = {"--song", song, "--theme", "3", "--quality", "0"};
  Outcome r = run(QStringList{"render"} + common + QStringList{"-o", home.file("whole.mov")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  QStringList parts;
  for (int k = 1; k <= 3; ++k) {
    parts << home.file(QString("part%1.mov").arg(k));
    r = run(QStringList{"render"} + common +
            QStringList{"--segment", QString("%1/3").arg(k), "-o", parts.last()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const clitest::Video v = clitest::probe(parts.last());
    EXPECT_EQ(v.frames, 25);
    EXPECT_FALSE(v.audio) << "a part is video only";
  }
  r = run(QStringList{"join", "--song", song, "-o", home.file("joined.mov")} + parts);
  ASSERT_EQ(r.code, 0) << r.err.toStdString();

  const clitest::Video whole = clitest::probe(home.file("whole.mov")),
                       joined = clitest::probe(home.file("joined.mov"));
  EXPECT_EQ(joined.frames, 75);
  EXPECT_TRUE(joined.audio);
  const auto a = decodeFrames(home.file("whole.mov"), whole.width, whole.height);
  const auto b = decodeFrames(home.file("joined.mov"), joined.width, joined.height);
  ASSERT_EQ(a.size(), 75u);
  ASSERT_EQ(b.size(), 75u);
  for (size_t k = 0; k < a.size(); ++k) EXPECT_LT(meanDifference(a[k], b[k]), 2.0) << "frame " << k;

  // The sound: the joined movie's audio is the whole render's.
  QProcess ffmpeg;
  auto audioOf = [&](const QString &movie) {
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", movie, "-map", "0:a", "-f", "s16le", "-"});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.readAllStandardOutput();
  };
  const QByteArray wholeAudio = audioOf(home.file("whole.mov"));
  EXPECT_EQ(wholeAudio.size(), qsizetype(110250 * 4));
  EXPECT_TRUE(wholeAudio == audioOf(home.file("joined.mov")));
}

// Parts that do not make one movie are refused with the reason, and nothing
// is written.
TEST(SegmentRender, JoinRefusesPartsThatDoNotFit) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), other = home.file("other.wav");
  ASSERT_TRUE(writeSong(song, 1.0));
  ASSERT_TRUE(writeSong(other, 1.2));
  auto part = [&](const QString &name, const QString &segment, const QString &quality,
                  const QString &songFile) {
    const QString path = home.file(name);
    const Outcome r = run({"render", "--song", songFile, "--theme", "0", "--quality", quality, "--segment",
                           segment, "-o", path});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return path;
  };
  const QString p1 = part("p1.mov", "1/2", "0", song), p2 = part("p2.mov", "2/2", "0", song);
  const QString big2 = part("big2.mov", "2/2", "1", song), other2 = part("other2.mov", "2/2", "0", other);
  const QString third = part("third.mov", "2/3", "0", song);
  const Outcome whole =
      run({"render", "--song", song, "--theme", "0", "--quality", "0", "-o", home.file("w.mov")});
  ASSERT_EQ(whole.code, 0);
  QFile::copy(p2, home.file("cut.mov"));
  QFile::resize(home.file("cut.mov"), QFile(p2).size() / 2);

  struct Case {
    QStringList parts;
    const char *why;
  };
  const Case cases[] = {
      {{p2, p1}, "give the parts in order"},
      {{p1}, "1 parts given where the movie has 2"},
      {{p1, big2}, "encoded with other settings"},
      {{p1, other2}, "but the song makes 30"},
      {{p1, third}, "not parts of one movie"},
      {{p1, home.file("w.mov")}, "not a part made by quorrel render --segment"},
      {{p1, home.file("cut.mov")}, "cut.mov"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    const Outcome r = run(QStringList{"join", "--song", song, "-o", home.file("joined.mov")} + c.parts);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(c.why)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.file("joined.mov")));
  }
}
