// `quorrel frame` on a generated song.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cmath>

#include "audio/AudioEngine.h"
#include "cli/RunQuorrel.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "themes/HorizonTheme.h"

namespace {

using clitest::Outcome;

Outcome runFrame(const QStringList &args) {
  // Puts the frame subcommand in front of the arguments, with a 120000 timeout.
  return clitest::runQuorrel(QStringList{"frame"} + args, 120000);
}

// 1 s of a loud tone, then 1 s of silence.
bool writeSong(const QString &path) {
  // Writes 2 × 44100 stereo frames with the same sample on both channels. The tone fills the first
  // 44100 frames and the rest are zero.
  return qtest::writeStereoWav(path, 2 * 44100, [](int frame, int) {
    return frame < 44100 ? 0.6 * std::sin(2 * M_PI * 330 * frame / 44100.0) : 0.0;
  });
}

}  // namespace

TEST(FrameCommand, DrawsTheFrameTheMovieShows) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("out.png");
  ASSERT_TRUE(writeSong(song));
  // 0.5 s falls inside the tone, so the picture reacts to sound.
  const Outcome r = runFrame({"--song", song, "--theme", "0", "--size", "384x216", "--at", "0.5", "-o", out});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QImage written(out);
  ASSERT_EQ(written.size(), QSize(384, 216));

  // The same frame drawn here the way an export reaches it: the first frame,
  // a reset, then every frame from 0 at 30 per second.
  auto engine = std::make_shared<AudioEngine>(song, nullptr);
  ASSERT_TRUE(engine->waitUntilLoaded(60000));
  auto theme = ThemeBase::create<HorizonTheme>(engine, Rect(0, 0, 384, 216), nullptr);
  // Frames that build up over time need the same history the command gave them. The steps are the
  // first frame, a reset, then k/30 for k from 0 to 14, the last at about 0.467 s, before 0.5 s is
  // drawn. Equal images then show the command draws what the movie would.
  theme->drawForTime(0);
  theme->reset();
  for (int k = 0; k < 15; ++k) theme->drawForTime(k / 30.0f);
  const QImage expected = theme->frameForTime(0.5f, {});
  // Both images are converted to RGB32, so only pixels are compared, not how each image stores
  // them.
  EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

TEST(FrameCommand, AppliesStoredParameters) {
  qtest::TempHome home;
  const QString song = home.file("silence.wav"), out = home.file("out.png"),
                state = home.file("params.plist");
  ASSERT_TRUE(qtest::writeStereoWav(song, 2 * 44100, [](int, int) { return 0.0; }));
  // An opaque white veil, an opaque black wave and no texts.
  auto theme = ThemeBase::create<HorizonTheme>(nullptr, Rect(0, 0, 384, 216), nullptr);
  theme->parameters[3]->valueNumber = Value::fromFloat(0);
  theme->parameters[6]->valueNumber = Value::fromFloat(1);
  for (int i : {13, 15, 17, 19}) theme->parameters[i]->valueString = QString("");
  QFile f(state);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The serialized parameter values become the file passed with --state.
  f.write(theme->serialize());
  f.close();

  const Outcome r =
      runFrame({"--song", song, "--state", state, "--size", "384x216", "--at", "1.9", "-o", out});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QImage image = QImage(out).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), QSize(384, 216));
  // Silence: only the 2-point band at the centre is dark.
  for (int y = 0; y < image.height(); ++y) {
    bool dark = false;
    for (int x = 0; x < image.width() && !dark; ++x) dark = qGray(image.pixel(x, y)) < 200;
    EXPECT_EQ(dark, y == 107 || y == 108) << "row " << y;
  }
}

TEST(FrameCommand, FailuresSayWhatIsWrong) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("out.png"), junk = home.file("junk.plist");
  ASSERT_TRUE(writeSong(song));
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a property list");
  f.close();

  struct Case {
    QStringList args;
    const char *message;
  };
  // Each case holds one fault. Example: --at 5 is past the end of the 2 s song, and 0x10 is a size
  // out of range while "big" is not a size at all.
  const Case cases[] = {
      {{"--song", song, "-o", out}, "--at SECONDS is required"},
      {{"--song", song, "--at", "1"}, "-o FILE.png is required"},
      {{"--song", song, "--at", "-1", "-o", out}, "--at needs a song time"},
      {{"--song", song, "--at", "5", "-o", out}, "past the end of the song"},
      {{"--song", song, "--at", "1", "--theme", "12", "-o", out}, "--theme needs a theme number"},
      {{"--song", song, "--at", "1", "--size", "0x10", "-o", out}, "--size must be between"},
      {{"--song", song, "--at", "1", "--size", "big", "-o", out}, "--size needs WIDTHxHEIGHT"},
      {{"--song", home.file("missing.wav"), "--at", "1", "-o", out}, "no such song file"},
      {{"--song", junk, "--at", "1", "-o", out}, "could not load the song"},
      {{"--song", song, "--state", junk, "--at", "1", "-o", out}, "is not a property list"},
      {{"--song", song, "--at", "1", "-o", home.file("no/such/folder/out.png")}, "cannot write"},
      {{"--song", song, "--at", "1", "--frobnicate", "-o", out}, "unknown option"},
  };
  for (const Case &c : cases) {
    const Outcome r = runFrame(c.args);
    EXPECT_NE(r.code, 0) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
  }
  // None of the failing cases may leave the output picture behind.
  EXPECT_FALSE(QFile::exists(out));
}
