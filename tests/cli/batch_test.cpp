// `quorrel batch` on generated songs and job files, run locally.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "cli/BatchFixtures.h"
#include "cli/MovieProbe.h"
#include "cli/RunQuorrel.h"
#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

using batchtest::readJson;
using batchtest::statuses;
using batchtest::writeSong;
using batchtest::writeText;
using clitest::Outcome;

// Puts the batch subcommand in front of the arguments and runs it with a 600000 timeout. The
// environment defaults to this process's own, so only the slurm check has to pass a changed one.
Outcome runBatch(const QStringList &args,
                 const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
  return clitest::runQuorrel(QStringList{"batch"} + args, 600000, env);
}

}  // namespace

// Three jobs, one of them failing: the others still render; the report and
// the exit status tell. A rerun skips what is complete; a changed song
// renders again.
TEST(BatchCommand, RendersEveryJobSkipsWhatIsDoneAndRendersChangedInputsAgain) {
  qtest::TempHome home;
  ASSERT_TRUE(QDir().mkpath(home.file("songs")));
  ASSERT_TRUE(writeSong(home.file("songs/a.wav"), 0.5, 220));
  ASSERT_TRUE(writeSong(home.file("songs/b.wav"), 0.4, 330));
  // The file starts like a WAV file but holds no song, so the job file reads fine and only this
  // job fails, once its song is loaded.
  ASSERT_TRUE(writeText(home.file("songs/broken.wav"), "RIFF, but not a song"));
  // Relative paths start at the job file's folder; fields may be quoted.
  ASSERT_TRUE(writeText(home.file("jobs.csv"),
                        "song,theme,output,quality\n"
                        "songs/a.wav,0,out/a.mov,0\n"
                        "# the broken one\n"
                        "songs/broken.wav,3,out/broken.mov,0\n"
                        "\"songs/b.wav\",5,\"out/b.mov\",0\n"));
  ASSERT_TRUE(QDir().mkpath(home.file("out")));

  // Exit code 1 means the job file was accepted but a job failed. The malformed-file test below
  // expects 2 for a refused file.
  Outcome r = runBatch({home.file("jobs.csv"), "--report", home.file("report.json")});
  EXPECT_EQ(r.code, 1) << r.err.toStdString();
  QJsonObject report = readJson(home.file("report.json"));
  EXPECT_EQ(statuses(report),
            (QMap<QString, QString>{{"a.mov", "done"}, {"b.mov", "done"}, {"broken.mov", "failed"}}));
  EXPECT_EQ(report["summary"].toObject()["failed"].toInt(), 1);
  for (const auto &j : report["jobs"].toArray())
    if (j.toObject()["status"] == "failed") {
      EXPECT_EQ(j.toObject()["line"].toInt(), 4);
      EXPECT_TRUE(j.toObject()["reason"].toString().contains("broken.wav"))
          << j.toObject()["reason"].toString().toStdString();
    }
  // The counts are 30 frames a second of the lengths given to writeSong: 0.5 gives 15 and 0.4
  // gives 12. The same rule gives 18 for 0.6 and 6 for 0.2 further down.
  EXPECT_EQ(clitest::probe(home.file("out/a.mov")).frames, 15);
  EXPECT_EQ(clitest::probe(home.file("out/b.mov")).frames, 12);
  EXPECT_TRUE(r.out.contains("1 failed")) << r.out.toStdString();

  // A rerun with the broken song fixed: the two done jobs are skipped.
  ASSERT_TRUE(writeSong(home.file("songs/broken.wav"), 0.3, 440));
  r = runBatch({home.file("jobs.csv"), "--report", home.file("report.json")});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(statuses(readJson(home.file("report.json"))),
            (QMap<QString, QString>{{"a.mov", "skipped"}, {"b.mov", "skipped"}, {"broken.mov", "done"}}));

  // A changed song and a movie cut short are rendered again.
  ASSERT_TRUE(writeSong(home.file("songs/a.wav"), 0.6, 220));
  // Cutting b.mov down to 1000 bytes makes it an incomplete movie. It has to be rendered again
  // even though its song did not change.
  QFile::resize(home.file("out/b.mov"), 1000);
  // A dry run prints one decision per job with its job-file line. Broken was rendered by the
  // previous run, so it shows as skip, padded to line up with render.
  r = runBatch({home.file("jobs.csv"), "--dry-run"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.contains("render  line 2 a.mov")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("skip    line 4 broken.mov")) << r.out.toStdString();
  EXPECT_EQ(clitest::probe(home.file("out/a.mov")).frames, 15) << "a dry run renders nothing";
  // This run redoes a.mov, now 18 frames from the 0.6 song, and b.mov after the cut. Broken stays
  // skipped.
  r = runBatch({home.file("jobs.csv"), "--jobs", "1", "--report", home.file("report.json")});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(statuses(readJson(home.file("report.json"))),
            (QMap<QString, QString>{{"a.mov", "done"}, {"b.mov", "done"}, {"broken.mov", "skipped"}}));
  EXPECT_EQ(clitest::probe(home.file("out/a.mov")).frames, 18);
  EXPECT_EQ(clitest::probe(home.file("out/b.mov")).frames, 12);

  // The status from the records.
  r = runBatch({"--status", home.file("jobs.csv")});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.contains("3 done")) << r.out.toStdString();
}

// A job file with a fault is refused with its line, and nothing runs.
TEST(BatchCommand, RefusesAMalformedJobFileWithItsLineBeforeAnythingRuns) {
  qtest::TempHome home;
  ASSERT_TRUE(writeSong(home.file("a.wav"), 0.2, 220));
  // Each case gives the job file's name and text, the "file:line:" prefix the error must start
  // with, and a piece of the reason.
  struct Case {
    const char *name;
    QByteArray text;
    const char *where;
    const char *why;
  };
  const Case cases[] = {
      {"jobs.csv", "song,theme,outptu\na.wav,0,x.mov\n", "jobs.csv:1:", "unknown column 'outptu'"},
      {"jobs.csv", "song,theme,output\na.wav,0,x.mov\na.wav,1\n", "jobs.csv:3:", "2 fields"},
      {"jobs.csv", "song,theme,output\n\na.wav,0,x.mov\na.wav,12,y.mov\n", "jobs.csv:4:", "theme must be"},
      {"jobs.csv", "song,theme,output\na.wav,0,x.mov\n\"a.wav,1,y.mov\n", "jobs.csv:3:", "not closed"},
      {"jobs.csv", "song,theme,output,quality\na.wav,0,x.mov,3\n", "jobs.csv:2:", "quality must be"},
      {"jobs.csv", "song,theme,output\na.wav,0,x.mov\na.wav,1,x.mov\n", "jobs.csv:3:", "already written"},
      {"jobs.csv", "song,theme,output,target\na.wav,0,x.mov,youtube\na.wav,1,y.mp4,instagramm\n",
       "jobs.csv:3:", "target needs one of youtube"},
      {"jobs.csv", "song,output\na.wav,x.mov\n", "jobs.csv:2:", "needs a song and a theme, or a project"},
      {"jobs.json",
       "[\n {\"song\": \"a.wav\", \"theme\": 0, \"output\": \"x.mov\"},\n {\"song\": \"a.wav\",\n  "
       "\"theme\": 1,\n  \"ouput\": \"y.mov\"}\n]\n",
       "jobs.json:3:", "unknown key 'ouput'"},
      {"jobs.json",
       "[\n {\"song\": \"a.wav\", \"theme\": 0, \"output\": \"x.mov\"},\n {\"song\": \"a.wav\" \"theme\": "
       "1}\n]\n",
       "jobs.json:3:", ""},
      {"jobs.json", "[\n {\"song\": \"a.wav\", \"theme\": 0.5, \"output\": \"x.mov\"}\n]\n",
       "jobs.json:2:", "whole number"},
  };
  // Cases that share a file name overwrite it, so each run reads only its own text.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    ASSERT_TRUE(writeText(home.file(c.name), c.text));
    const Outcome r = runBatch({home.file(c.name)});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(c.where) && r.err.contains(c.why)) << r.err.toStdString();
    // x.mov is the output of a valid job placed before the faulty line in most cases. Its absence
    // shows the whole file is refused before any job runs.
    EXPECT_FALSE(QFile::exists(home.file("x.mov")));
  }
}

// JSON jobs, one with lyrics going into a copy of its values (and one whose
// lyrics have nowhere to go, failing with the lyrics command's reason), one
// rendered for a posting target's shape.
TEST(BatchCommand, ReadsJsonJobsWithLyricsAndRefusesSlurmWithoutSbatch) {
  qtest::TempHome home;
  ASSERT_TRUE(writeSong(home.file("a.wav"), 0.2, 220));
  // Both cues, at 0.05 s and 0.10 s, fall inside the 0.2 s song.
  ASSERT_TRUE(writeText(home.file("words.lrc"), "[00:00.05]first line\n[00:00.10]second line\n"));
  ASSERT_TRUE(writeText(home.file("jobs.json"), R"([
    {"song": "a.wav", "theme": 4, "output": "a.mov", "quality": 0},
    {"song": "a.wav", "theme": 0, "output": "b.mov", "quality": 0, "lyrics": "words.lrc"},
    {"song": "a.wav", "theme": 0, "output": "c.mov", "quality": 0, "lyrics": "words.lrc", "lyrics_param": "Nope"},
    {"song": "a.wav", "theme": 2, "output": "d.mp4", "target": "instagram"}
  ])"));
  Outcome r = runBatch({home.file("jobs.json"), "--report", home.file("report.json")});
  // Exit code 1 comes from c.mov alone. Its lyrics_param names no text list, and the lyrics
  // command's reason for that appears on standard output.
  EXPECT_EQ(r.code, 1) << r.err.toStdString();
  EXPECT_EQ(
      statuses(readJson(home.file("report.json"))),
      (QMap<QString, QString>{{"a.mov", "done"}, {"b.mov", "done"}, {"c.mov", "failed"}, {"d.mp4", "done"}}));
  // The instagram target gives this job a 1080 by 1080 picture with sound. It has 6 frames, like
  // the other jobs on the same 0.2 song.
  const clitest::Video square = clitest::probe(home.file("d.mp4"));
  EXPECT_EQ(std::pair(square.width, square.height), std::pair(1080, 1080));
  EXPECT_EQ(square.frames, 6);
  EXPECT_TRUE(square.audio);
  EXPECT_TRUE(r.out.contains("no text list \"Nope\"")) << r.out.toStdString();
  EXPECT_EQ(clitest::probe(home.file("a.mov")).frames, 6);
  EXPECT_EQ(clitest::probe(home.file("b.mov")).frames, 6);

  // a.mov is removed, so if it is still missing after the slurm attempt, that attempt rendered
  // nothing.
  QFile::remove(home.file("a.mov"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // PATH now points only at the temporary home, and this test puts no sbatch there. The slurm mode
  // must therefore refuse with exit 1 and name sbatch.
  env.insert("PATH", home.path());
  r = runBatch({home.file("jobs.json"), "--slurm"}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("sbatch")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(home.file("a.mov")));
}
