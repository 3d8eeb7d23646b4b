// `quorrel lyrics import` and `export` on generated songs, lyrics and states.
#include <gtest/gtest.h>

#include <QFile>

#include "cli/RunQuorrel.h"
#include "parameters/Lyrics.h"
#include "persistence/PropertyListFile.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "themes/BreakingNewsTheme.h"

using qtest::readFile;
using qtest::writeFile;

namespace {

using clitest::Outcome;

Outcome runLyrics(const QStringList &args) {
  // Puts the lyrics subcommand in front of the arguments, with a 60000 timeout.
  return clitest::runQuorrel(QStringList{"lyrics"} + args, 60000);
}

// The news theme restored from stored parameter data.
std::shared_ptr<BreakingNewsTheme> newsFrom(const QByteArray &state) {
  // Builds the news theme at 400 by 225. With empty data this gives the starting state that SetUp
  // serializes into state.plist.
  return ThemeBase::create<BreakingNewsTheme>(nullptr, Rect(0, 0, 400, 225), &state);
}

class LyricsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    song = home.file("song.wav");
    state = home.file("state.plist");
    // 20 seconds of a quiet tone.
    ASSERT_TRUE(qtest::writeStereoWav(song, 20 * 44100, [](int i, int) { return 0.1 * std::sin(i * 0.05); }));
    ASSERT_TRUE(writeFile(state, newsFrom(QByteArray())->serialize()));
  }
  qtest::TempHome home;
  QString song, state;
};

TEST_F(LyricsCommand, ImportsIntoTheStateAndExportsTheSameCues) {
  const QString lrc = home.file("words.lrc"), srt = home.file("words.srt");
  ASSERT_TRUE(
      writeFile(lrc, "\xEF\xBB\xBF[ti:Words]\n[00:02.00]One\n[00:05.50][00:12.25]Two\n[00:30.00]Too late\n"));
  const Outcome in =
      runLyrics({"import", lrc, "--song", song, "--theme", "11", "--param", "Subtitles", "--state", state});
  ASSERT_EQ(in.code, 0) << in.err.toStdString();
  EXPECT_TRUE(in.err.contains("1 lines after the song's end (0:20) were dropped")) << in.err.toStdString();

  auto theme = newsFrom(readFile(state));
  const ThemeParameterPtr p = theme->getParameterWithIndex(BreakingNewsTheme::kSubtitles);
  ASSERT_EQ(p->valueList->size(), 3u);
  // Timeline values are fractions of the song's length: 2/20 = 0.1, 5.5/20 = 0.275 and 12.25/20 =
  // 0.6125.
  const double want[] = {0.1, 0.275, 0.6125};
  for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ((*p->timeline)[i], want[i]) << i;
  EXPECT_EQ((*p->valueList)[1].toString(), "Two");

  const Outcome out =
      runLyrics({"export", srt, "--song", song, "--theme", "11", "--param", "Subtitles", "--state", state});
  ASSERT_EQ(out.code, 0) << out.err.toStdString();
  // Each exported cue ends where the next one starts, and the last ends at the song's end, 20 s.
  // Lines end in CRLF, and the repeated Two is written as two cues.
  EXPECT_EQ(readFile(srt).toStdString(),
            "1\r\n00:00:02,000 --> 00:00:05,500\r\nOne\r\n\r\n"
            "2\r\n00:00:05,500 --> 00:00:12,250\r\nTwo\r\n\r\n"
            "3\r\n00:00:12,250 --> 00:00:20,000\r\nTwo\r\n\r\n");
}

TEST_F(LyricsCommand, WithoutAStateTheWorkingStateIsUpdated) {
  const QString srt = home.file("in.srt"), back = home.file("back.srt");
  const QByteArray cues = "1\r\n00:00:01,000 --> 00:00:03,000\r\nHello\r\n\r\n";
  ASSERT_TRUE(writeFile(srt, cues));
  // Without --state, import changes the working state. The export then reads from it, without a
  // --theme, and must give back the same bytes.
  const Outcome in = runLyrics({"import", srt, "--song", song, "--theme", "11", "--param", "Text 1"});
  ASSERT_EQ(in.code, 0) << in.err.toStdString();
  const Outcome out = runLyrics({"export", back, "--song", song, "--param", "Text 1"});
  ASSERT_EQ(out.code, 0) << out.err.toStdString();
  EXPECT_EQ(readFile(back), cues);
}

TEST_F(LyricsCommand, AProjectStateKeepsItsOtherEntries) {
  const QString dict = home.file("state.dict"), lrc = home.file("a.lrc");
  const QVariantMap settings{{"fadetime", 2.5}};
  ASSERT_TRUE(
      plistfile::write(dict, {{"themeId", 11}, {"parameters", readFile(state)}, {"settings", settings}}));
  ASSERT_TRUE(writeFile(lrc, "[00:04.00]Four\n"));
  const Outcome r = runLyrics({"import", lrc, "--song", song, "--param", "Subtitles", "--state", dict});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const std::optional<QVariantMap> after = plistfile::read(dict);
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)["themeId"].toInt(), 11);
  EXPECT_EQ((*after)["settings"].toMap(), settings);
  auto theme = newsFrom((*after)["parameters"].toByteArray());
  const ThemeParameterPtr p = theme->getParameterWithIndex(BreakingNewsTheme::kSubtitles);
  ASSERT_EQ(p->valueList->size(), 1u);
  EXPECT_EQ((*p->valueList)[0].toString(), "Four");
}

TEST_F(LyricsCommand, LinesBeyondTheListGoToASecondList) {
  QByteArray lrc;
  for (int i = 0; i < 70; ++i)
    lrc += QString("[00:%1.00]Line %2\n").arg(i / 4 + 1, 2, 10, QChar('0')).arg(i + 1).toUtf8();
  const QString file = home.file("long.lrc");
  ASSERT_TRUE(writeFile(file, lrc));
  const QStringList base = {"import", file,      "--song", song,      "--theme",
                            "11",     "--param", "Text 1", "--state", state};

  // Without --rest the import still succeeds. It reports how many lines did not fit and names
  // "Text 2" as a place for them.
  const Outcome alone = runLyrics(base);
  ASSERT_EQ(alone.code, 0) << alone.err.toStdString();
  EXPECT_TRUE(alone.err.contains("7 lines from 0:16 on did not fit (the list holds 64)"))
      << alone.err.toStdString();
  EXPECT_TRUE(alone.err.contains("\"Text 2\"")) << alone.err.toStdString();

  const Outcome split = runLyrics(base + QStringList{"--rest", "Text 2"});
  ASSERT_EQ(split.code, 0) << split.err.toStdString();
  auto theme = newsFrom(readFile(state));
  const ThemeParameterPtr first = theme->getParameterWithIndex(BreakingNewsTheme::kText1);
  const ThemeParameterPtr second = theme->getParameterWithIndex(BreakingNewsTheme::kText2);
  ASSERT_EQ(first->valueList->size(), 64u);
  ASSERT_EQ(second->valueList->size(), 7u);
  EXPECT_EQ((*second->valueList)[0].toString(), "Line 64");
  // 16 s in a 20 s song is the fraction 0.8.
  EXPECT_DOUBLE_EQ((*second->timeline)[0], 16.0 / 20);
}

TEST_F(LyricsCommand, RefusalsChangeNothing) {
  const QString bad = home.file("bad.srt"), good = home.file("good.lrc");
  ASSERT_TRUE(writeFile(bad, "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:03 --> 00:00:04,000\nTwo\n"));
  ASSERT_TRUE(writeFile(good, "[00:01.00]One\n"));
  // Every refusal below must leave the state file byte for byte as it was.
  const QByteArray before = readFile(state);
  struct Case {
    QStringList args;
    const char *message;
  };
  const Case cases[] = {
      {{"import", bad, "--song", song, "--theme", "11", "--param", "Subtitles", "--state", state}, "line 6:"},
      {{"import", good, "--song", song, "--theme", "11", "--param", "Subtitles Colour", "--state", state},
       "has no text list \"Subtitles Colour\""},
      {{"import", good, "--song", song, "--theme", "11", "--state", state}, "--param NAME is required"},
      {{"import", good, "--song", song, "--theme", "11", "--param", "Text 1", "--rest", "Text 1", "--state",
        state},
       "--rest needs another text list"},
      {{"import", home.file("none.lrc"), "--song", song, "--param", "Text 1", "--state", state},
       "cannot read"},
      {{"merge", good}, "say import or export"},
  };
  for (const Case &c : cases) {
    const Outcome r = runLyrics(c.args);
    EXPECT_NE(r.code, 0) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_EQ(readFile(state), before) << c.args.join(' ').toStdString();
  }
}

}  // namespace
