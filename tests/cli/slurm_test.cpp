// `quorrel batch --slurm` through a real Slurm cluster: the one-node cluster
// of scripts/slurm-local (scripts/test starts it). Without Slurm, or with no
// cluster answering, the tests say so and are skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>

#include "cli/MovieProbe.h"
#include "cli/RunQuorrel.h"
#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

using clitest::Outcome;

// Why the cluster cannot be used, or nothing.
QString slurmMissing() {
  if (QStandardPaths::findExecutable("sbatch").isEmpty()) return "Slurm is not installed (no sbatch)";
  QProcess sinfo;
  sinfo.start("sinfo", {"-h", "-o", "%T"});
  if (!sinfo.waitForFinished(30000) || sinfo.exitCode() != 0 ||
      !QString::fromLocal8Bit(sinfo.readAllStandardOutput())
           .contains(QRegularExpression("idle|mixed|allocated")))
    return "no Slurm cluster answers (start one with scripts/slurm-local start and set SLURM_CONF)";
  return {};
}

bool writeSong(const QString &path, double seconds, double hz) {
  return qtest::writeStereoWav(path, int(seconds * 44100), [hz](int frame, int) {
    return 0.5 * std::sin(2 * M_PI * hz * frame / 44100.0) * (frame % 11025 < 4000 ? 1.0 : 0.2);
  });
}

bool writeText(const QString &path, const QByteArray &text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QJsonObject readJson(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

QMap<QString, QString> statuses(const QJsonObject &report) {
  QMap<QString, QString> m;
  for (const auto &j : report.value("jobs").toArray())
    m[QFileInfo(j.toObject().value("output").toString()).fileName()] =
        j.toObject().value("status").toString();
  return m;
}

Outcome runBatch(const QStringList &args) {
  return clitest::runQuorrel(QStringList{"batch"} + args, 900000);
}

}  // namespace

// Four jobs as one job array, one failing: the outputs, the report written
// by the cluster once all have ended, and the skip on rerun.
TEST(SlurmBatch, RunsAJobArrayReportsTheFailureAndSkipsOnRerun) {
  if (const QString why = slurmMissing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  qtest::TempHome home;
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(writeSong(home.file(QString("s%1.wav").arg(i)), 0.2 * i, 110.0 * i));
  ASSERT_TRUE(writeText(home.file("broken.wav"), "not a song"));
  ASSERT_TRUE(writeText(home.file("jobs.csv"),
                        "song,theme,output,quality\n"
                        "s1.wav,0,one.mov,0\n"
                        "s2.wav,3,two.mov,0\n"
                        "broken.wav,6,three.mov,0\n"
                        "s3.wav,11,four.mov,0\n"));
  Outcome r = runBatch({home.file("jobs.csv"), "--slurm", "--wait", "--report", home.file("report.json")});
  EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("job array")) << r.out.toStdString();
  const QJsonObject report = readJson(home.file("report.json"));
  EXPECT_EQ(statuses(report),
            (QMap<QString, QString>{
                {"one.mov", "done"}, {"two.mov", "done"}, {"three.mov", "failed"}, {"four.mov", "done"}}))
      << r.out.toStdString();
  for (const auto &j : report["jobs"].toArray()) {
    EXPECT_FALSE(j.toObject()["slurm_job"].toString().isEmpty());
    if (j.toObject()["status"] == "failed") {
      EXPECT_TRUE(j.toObject()["reason"].toString().contains("broken.wav"))
          << j.toObject()["reason"].toString().toStdString();
    }
  }
  EXPECT_EQ(clitest::probe(home.file("one.mov")).frames, 6);
  EXPECT_EQ(clitest::probe(home.file("two.mov")).frames, 12);
  EXPECT_EQ(clitest::probe(home.file("four.mov")).frames, 18);

  // A rerun submits only the failed job (now fixed).
  ASSERT_TRUE(writeSong(home.file("broken.wav"), 0.1, 440));
  r = runBatch({home.file("jobs.csv"), "--slurm", "--wait"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(r.out.count("skipped"), 3) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("1 job submitted")) << r.out.toStdString();
  EXPECT_EQ(clitest::probe(home.file("three.mov")).frames, 3);
  r = runBatch({"--status", home.file("jobs.csv")});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.contains("4 done")) << r.out.toStdString();
}

// A song longer than the threshold is rendered as four parts on the cluster
// and joined by a job that waits for them; the movie has every frame and the
// sound, and the parts are gone.
TEST(SlurmBatch, SplitsALongSongIntoPartsAndJoinsThem) {
  if (const QString why = slurmMissing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  qtest::TempHome home;
  ASSERT_TRUE(writeSong(home.file("long.wav"), 2.0, 220));
  ASSERT_TRUE(writeText(home.file("jobs.json"),
                        R"([{"song": "long.wav", "theme": 3, "output": "long.mov", "quality": 0}])"));
  const Outcome r =
      runBatch({home.file("jobs.json"), "--slurm", "--wait", "--split-over", "1", "--parts", "4"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("split in 4 parts")) << r.out.toStdString();
  const clitest::Video v = clitest::probe(home.file("long.mov"));
  EXPECT_EQ(v.frames, 60);
  EXPECT_TRUE(v.audio);
  EXPECT_TRUE(QDir(home.path()).entryList({".long.mov.part-*"}, QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(r.out.contains("1 done")) << r.out.toStdString();
}
