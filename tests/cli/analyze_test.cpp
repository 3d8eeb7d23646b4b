// `quorrel analyze` on a generated song.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "cli/RunQuorrel.h"
#include "support/DrumSong.h"
#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

clitest::Outcome runAnalyze(const QStringList &args) {
  // Prepends the analyze command and allows 60 s.
  return clitest::runQuorrel(QStringList{"analyze"} + args, 60000);
}

TEST(AnalyzeCommand, PrintsTheAnalysisAsJson) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  // Left: a 0.5 level, right: silent.
  ASSERT_TRUE(qtest::writeStereoWav(song, 44100, [](int, int c) { return c == 0 ? 0.5 : 0.0; }));
  // Two query times, 0.5 s and -1 s before the start; --frames sets the length of each sample
  // window.
  const clitest::Outcome r = runAnalyze({song, "--at", "0.5", "--at", "-1", "--frames", "16"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  QJsonParseError error;
  const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());

  EXPECT_EQ(o["path"].toString(), song);
  // 44100 frames at 44100 Hz make exactly one second.
  EXPECT_EQ(o["totalTime"].toDouble(), 1.0);
  EXPECT_EQ(o["frames"].toInt(), 44100);
  const QJsonArray env = o["peakEnvelope"].toArray();
  // 500 envelope points over 44100 frames is 88.2 frames per point.
  ASSERT_EQ(env.size(), 500);
  EXPECT_NEAR(env[0].toDouble(), 0.5, 0.005);  // runs of 88.2 frames hold 88

  const QJsonArray times = o["times"].toArray();
  ASSERT_EQ(times.size(), 2);
  const QJsonObject at = times[0].toObject();
  EXPECT_EQ(at["time"].toDouble(), 0.5);
  // The expected mono level: the 16-bit left sample 16384 over 32767, scaled by 0.707 and rounded
  // to float, so the exact float comparisons below hold.
  const float mono = float(double(16384 / 32767.0f) * 0.707);
  EXPECT_NEAR(at["rms"].toDouble(), mono, 1e-5);
  EXPECT_NEAR(at["rmsLeft"].toDouble(), 0.5, 1e-4);
  EXPECT_EQ(at["rmsRight"].toDouble(), 0.0);
  EXPECT_EQ(float(at["peak"].toDouble()), mono);  // printed so floats round-trip
  EXPECT_EQ(at["fft"].toArray().size(), 509);
  EXPECT_EQ(at["unnormalisedFft"].toArray().size(), 509);
  for (const char *key : {"audioData", "audioDataLeft", "audioDataRight"})
    EXPECT_EQ(at[key].toArray().size(), 16) << key;
  EXPECT_EQ(float(at["audioData"].toArray()[3].toDouble()), mono);
  EXPECT_NEAR(at["audioDataLeft"].toArray()[3].toDouble(), 0.5, 1e-4);
  EXPECT_EQ(at["audioDataRight"].toArray()[3].toDouble(), 0.0);

  const QJsonObject before = times[1].toObject();
  EXPECT_EQ(before["time"].toDouble(), -1.0);
  // A time before the start reads as silence.
  EXPECT_EQ(before["rms"].toDouble(), 0.0);
}

TEST(AnalyzeCommand, AddsTheBeatsWhenAsked) {
  qtest::TempHome home;
  const QString path = home.file("drums.wav");
  const qtest::DrumSong song = qtest::makeDrumSong({{120, 8}});
  ASSERT_TRUE(qtest::writeDrumSong(path, song));
  const clitest::Outcome r = runAnalyze({path, "--beats"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
  // The generated song's tempo must be found within 2 of 120.
  EXPECT_NEAR(o["tempo"].toDouble(), 120, 2);
  const QJsonArray beats = o["beats"].toArray();
  ASSERT_EQ(beats.size(), qsizetype(song.beats.size()));
  for (qsizetype i = 0; i < beats.size(); ++i) {
    const QJsonObject b = beats[i].toObject();
    // Each detected beat must lie within 0.03 s of the generated one, with the same downbeat flag.
    EXPECT_NEAR(b["time"].toDouble(), song.beats[size_t(i)], 0.03) << i;
    EXPECT_EQ(b["downbeat"].toBool(), bool(song.downbeats[size_t(i)])) << i;
  }
  EXPECT_EQ(o["tempoSections"].toArray().size(), 1);
  // Without the option the analysis has no beats.
  const clitest::Outcome plain = runAnalyze({path});
  // Without --beats the output has no beats key at all.
  EXPECT_FALSE(QJsonDocument::fromJson(plain.out.toUtf8()).object().contains("beats"));
}

TEST(AnalyzeCommand, FailsOnSongsThatDoNotLoad) {
  qtest::TempHome home;
  QFile text(home.file("notes.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a song");
  text.close();
  // A text file, a missing file, no arguments and --at with no value each must exit non-zero with
  // nothing on stdout and an error on stderr.
  for (const QStringList &args : {QStringList{home.file("notes.txt")}, QStringList{home.file("missing.wav")},
                                  QStringList{}, QStringList{home.file("notes.txt"), "--at"}}) {
    const clitest::Outcome r = runAnalyze(args);
    EXPECT_NE(r.code, 0) << qPrintable(args.join(' '));
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(r.err.isEmpty());
  }
}

}  // namespace
