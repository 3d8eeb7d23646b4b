// `quorrel render` on generated songs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <csignal>

#include "cli/MovieProbe.h"
#include "cli/RunQuorrel.h"
#include "export/ExportQuality.h"
#include "support/Plist.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "themes/framework/ThemeManager.h"

#include <plist/plist.h>

namespace {

using clitest::Outcome;

// Puts the subcommand in front, so each test lists only the options it checks.
Outcome runRender(const QStringList &args) {
  return clitest::runQuorrel(QStringList{"render"} + args, 300000);
}

bool writeSong(const QString &path, double seconds) {
  return qtest::writeStereoWav(path, int(seconds * 44100), [](int frame, int) {
    // A 220 Hz tone at half amplitude, the same on both channels since the channel index is
    // ignored; in every 22050-frame half second the first 8000 frames are loud and the rest drop
    // to a fifth. One second is 44100 frames, 0.2 s is 8820.
    return 0.5 * std::sin(2 * M_PI * 220 * frame / 44100.0) * (frame % 22050 < 8000 ? 1.0 : 0.2);
  });
}

using clitest::probe;
using clitest::Video;

}  // namespace

// Quality 0 with theme 0: one second of song gives 30 frames, so the test expects 30 frames per
// second, at the 848 by 478 size asserted below.
TEST(RenderCommand, RendersTheSongWithTheThemeAtTheQualitysSize) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("movie.mp4");
  ASSERT_TRUE(writeSong(song, 1.0));
  const Outcome r = runRender({"--song", song, "--theme", "0", "--quality", "0", "-o", out});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The frame count is reported on stdout and progress on stderr, ending at 100%.
  EXPECT_TRUE(r.out.contains("30 frames")) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains("100%")) << r.err.toStdString();
  const Video v = probe(out);
  EXPECT_EQ(v.width, 848);
  EXPECT_EQ(v.height, 478);
  EXPECT_EQ(v.frames, 30);
}

// The settings name each quality by its size; the movie has exactly that size
// (no row added on the way to the encoder).
TEST(RenderCommand, EachQualityWritesTheSizeItsLabelNames) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("movie.mp4");
  ASSERT_TRUE(writeSong(song, 0.1));
  for (int quality = 0; quality <= 2; ++quality) {
    SCOPED_TRACE(quality);
    const Outcome r = runRender({"--song", song, "--quality", QString::number(quality), "-o", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const Video v = probe(out);
    // The label has the form "W × H" with the multiplication sign, so the probed sides are
    // formatted the same way before comparing.
    EXPECT_EQ(QStringLiteral("%1 \u00d7 %2").arg(v.width).arg(v.height), exportQualityLabel(quality));
  }
}

TEST(RenderCommand, EveryFailureIsAMessageAndANonZeroExit) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeSong(song, 0.2));
  // Opening for writing creates an empty file, which exists but holds no song.
  ASSERT_TRUE(QFile(home.file("notasong.wav")).open(QIODevice::WriteOnly));
  // One bad input each: an unknown option, a quality out of range, an option with no value, an
  // unknown theme, an unknown preset, a missing song, an empty song, an output in a missing
  // folder, an output that is a folder, and a missing state file.
  const QStringList cases[] = {
      {"--bogus"},
      {"--quality", "5"},
      {"--quality"},
      {"--theme", "99"},
      {"--preset", "instant"},
      {"--song", home.file("missing.wav")},
      {"--song", home.file("notasong.wav")},
      {"--song", song, "-o", home.file("no/such/folder/movie.mp4")},
      {"--song", song, "-o", home.path()},
      {"--song", song, "--state", home.file("missing.dict")},
  };
  for (const QStringList &args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Outcome r = runRender(args);
    // Only a non-zero code is required here; the target refusals below pin it to 2.
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains("quorrel render: ")) << r.err.toStdString();
  }
}

// Target options that cannot make a movie are refused before anything is
// drawn, with the reason, and the usage lists every target.
TEST(RenderCommand, TargetOptionsItCannotHonourAreRefusedWithTheReason) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("movie.mp4");
  ASSERT_TRUE(writeSong(song, 0.2));
  struct Case {
    QStringList args;
    const char *says;
  };
  const Case cases[] = {
      {{"--for", "vimeo"}, "--for needs one of youtube, youtube-4k"},
      {{"--for", "reels", "--size", "1081x1920"}, "odd side"},
      {{"--size", "1080x1919"}, "odd side"},
      {{"--size", "254x254"}, "256 to 4096"},
      {{"--for", "youtube", "--size", "4098x2160"}, "256 to 4096"},
      {{"--size", "wide"}, "--size needs WIDTHxHEIGHT"},
      {{"--fps", "24"}, "--fps needs 30 or 60"},
      {{"--format", "avi"}, "--format needs mp4 or mov"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // The song and output come first, so only the case's target options differ between runs.
    const Outcome r = runRender(QStringList{"--song", song, "-o", out} + c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    // No output file shows the refusal came before any drawing or writing.
    EXPECT_FALSE(QFile::exists(out));
  }
  const Outcome help = runRender({"--help"});
  EXPECT_EQ(help.code, 0);
  // Help may go to either stream, so each name is looked for in both.
  for (const char *name : {"youtube", "youtube-4k", "instagram", "instagram-portrait", "reels", "tiktok",
                           "shorts", "master", "1080x1920", "MP4 (H.264 + AAC)", "QuickTime (H.264 + PCM)"})
    EXPECT_TRUE(help.out.contains(name) || help.err.contains(name)) << name;
}

// A target with overrides: the given fields win, the rest are the target's.
TEST(RenderCommand, RendersForATargetWithOverrides) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("movie.mp4");
  ASSERT_TRUE(writeSong(song, 1.0));
  // The 256 by 320 size and 60 fps override the target; one second at 60 fps gives the 60 frames
  // expected below.
  const Outcome r = runRender({"--song", song, "--theme", "4", "--for", "instagram-portrait", "--size",
                               "256x320", "--fps", "60", "-o", out});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("60 frames")) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains("MP4 (H.264 + AAC)")) << r.err.toStdString();
  const Video v = probe(out);
  EXPECT_EQ(v.width, 256);
  EXPECT_EQ(v.height, 320);
  EXPECT_EQ(v.frames, 60);
  // The audio codec is read with libavformat directly, since the probe result is only checked for
  // size and frame count.
  AVFormatContext *fc = nullptr;
  ASSERT_GE(avformat_open_input(&fc, out.toUtf8().constData(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(fc, nullptr), 0);
  // A negative result means the movie has no audio stream, which the next assertion rejects.
  const int audio = av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  ASSERT_GE(audio, 0);
  EXPECT_EQ(fc->streams[audio]->codecpar->codec_id, AV_CODEC_ID_AAC);
  // Frees the context and sets fc back to null.
  avformat_close_input(&fc);
}

QByteArray contents(const QString &path) {
  QFile f(path);
  // An unreadable or missing file gives an empty array, which is why the tests assert the previous
  // movie is non-empty before comparing against it.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Partial movies left in the folder.
QStringList partFiles(const QString &folder) {
  // Hidden entries are listed too, so a partial file whose name starts with a dot is still found.
  return QDir(folder).entryList({"*.part*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Ctrl-C and SIGTERM cancel; the movie made before stays as it was and no
// partial file is left.
TEST(RenderCommand, InterruptOrTerminateCancelsAndKeepsThePreviousMovie) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("movie.mp4"),
                shortSong = home.file("short.wav");
  // Thirty seconds keeps the render running long enough for the signal to land mid-render.
  ASSERT_TRUE(writeSong(song, 30.0));
  ASSERT_TRUE(writeSong(shortSong, 0.2));
  // A quick render from the short song makes the movie that the cancelled renders must leave byte
  // for byte unchanged.
  ASSERT_EQ(runRender({"--song", shortSong, "--quality", "0", "-o", out}).code, 0);
  const QByteArray previous = contents(out);
  ASSERT_FALSE(previous.isEmpty());
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    QProcess p;
    p.start(QUORREL_BINARY, {"render", "--song", song, "--theme", "0", "--quality", "0", "-o", out});
    ASSERT_TRUE(p.waitForStarted());
    // Not a terminal: a progress line every tenth; stop after the first.
    QByteArray err;
    // Reads stderr until a progress line appears or the process ends; waitForReadyRead may time
    // out after a second, and the loop simply tries again.
    while (!err.contains(" fps") && p.state() == QProcess::Running) {
      p.waitForReadyRead(1000);
      err += p.readAllStandardError();
    }
    ASSERT_TRUE(err.contains(" fps")) << err.toStdString();
    ::kill(pid_t(p.processId()), signal);
    // Waits up to five minutes for the process to finish after the signal.
    ASSERT_TRUE(p.waitForFinished(300000));
    err += p.readAllStandardError();
    // A normal exit with code 130 (the shell's 128 plus SIGINT's 2) shows the signal was handled
    // and the process ended itself rather than being killed, for SIGTERM as well as SIGINT.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains("cancelled")) << err.toStdString();
    // No 100% line means the render stopped before finishing.
    EXPECT_FALSE(err.contains("100%")) << err.toStdString();
    EXPECT_EQ(contents(out), previous);
    EXPECT_EQ(partFiles(home.path()), QStringList());
  }
}

// A disk that fills up while the movie is written (here: a file size limit)
// fails the render and leaves the previous movie, without a partial file.
TEST(RenderCommand, AFullDiskKeepsThePreviousMovie) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("movie.mp4"),
                shortSong = home.file("short.wav");
  // Twenty seconds of song makes a movie that this test expects to pass the size limit set below.
  ASSERT_TRUE(writeSong(song, 20.0));
  ASSERT_TRUE(writeSong(shortSong, 0.2));
  ASSERT_EQ(runRender({"--song", shortSong, "--quality", "0", "-o", out}).code, 0);
  const QByteArray previous = contents(out);
  // Files may grow to 512 KiB; writing past that fails with EFBIG (the
  // signal that would end the process is ignored, as the shell passes on).
  QProcess p;
  // With bash -c, QUORREL_BINARY becomes $0 and the remaining arguments $@; exec replaces the
  // shell, so the ignored signal and the size limit carry over to quorrel, and its exit code is
  // the one p reports.
  p.start("bash", {"-c", "trap '' XFSZ; ulimit -f 512; exec \"$0\" \"$@\"", QUORREL_BINARY, "render",
                   "--song", song, "--quality", "0", "-o", out});
  ASSERT_TRUE(p.waitForFinished(300000));
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  // The write failure must come back as an error exit, not as a crash.
  EXPECT_NE(p.exitCode(), 0) << err.toStdString();
  EXPECT_TRUE(err.contains("could not be written")) << err.toStdString();
  EXPECT_EQ(contents(out), previous);
  EXPECT_EQ(partFiles(home.path()), QStringList());
}

// Two MP3 files joined with cat (stereo, then mono at another rate): the
// export's audio follows the change like the analysis.
TEST(RenderCommand, RendersASongThatChangesFormatMidway) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
  qtest::TempHome home;
  const QString song = home.file("joined.mp3"), out = home.file("movie.mp4");
  ASSERT_TRUE(qtest::writeStereoThenMonoMp3(song, 1.0, 1.0));
  const Outcome r = runRender({"--song", song, "--quality", "0", "-o", out});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Two one-second files make about two seconds, 60 frames at 30 per second; six frames either way
  // leaves room for the decoded length of the MP3s not being exact.
  EXPECT_NEAR(probe(out).frames, 60, 6);
}

TEST(RenderCommand, StoredValuesOfAnotherThemeAreNotApplied) {
  // A project's state saved for Cover 1 must not be laid over Horizon's list.
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("movie.mp4"), state = home.file("state.dict");
  ASSERT_TRUE(writeSong(song, 0.2));
  // Theme 1 is created only to get its serialized parameters for the state file.
  auto cover = ThemeManager::createThemeByIndex(1, nullptr, Rect(0, 0, 64, 36), nullptr);
  ASSERT_TRUE(cover);
  const QByteArray parameters = cover->serialize();
  // The state dictionary names theme 1 and carries that theme's parameters as data, written below
  // as a binary plist.
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "themeId", plist_new_uint(1));
  plist_dict_set_item(root, "parameters", plist_new_data(parameters.constData(), parameters.size()));
  QFile f(state);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(qtest::binaryPlist(root));
  f.close();

  // Asking for theme 0 with theme 1's state must warn and render anyway.
  const Outcome r =
      runRender({"--song", song, "--state", state, "--theme", "0", "--quality", "0", "-o", out});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("the state file is for theme 1; theme 0 keeps its defaults"))
      << r.err.toStdString();
  // 0.2 s at 30 per second is 6 frames, so the render completed with theme 0's defaults.
  EXPECT_EQ(probe(out).frames, 6);
}
