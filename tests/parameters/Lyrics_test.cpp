// Lyrics files (LRC, SRT) into a text list parameter and back out as SRT.
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "parameters/Lyrics.h"

namespace {

// Writes each line as its SRT timestamp and quoted text, one per row, so that a failed size check
// shows what the parser actually returned.
std::string describe(const std::vector<LyricLine> &lines) {
  std::string s;
  for (const LyricLine &l : lines)
    s += formatSrtTime(l.time).toStdString() + " '" + l.text.toStdString() + "'\n";
  return s;
}

// Parsing failures are recorded with the parser's message but do not stop the test; the lines are
// still returned so the caller's size check can report them.
std::vector<LyricLine> parsed(const QByteArray &data) {
  const LyricsFile f = parseLyrics(data);
  EXPECT_TRUE(f.ok) << f.error.toStdString();
  return f.lines;
}

// The +500 ms offset is subtracted from each stamp: 00:05.3 becomes 4.8, 01:02.50 becomes 62.0,
// 00:20.123 becomes 19.623 and 02:00 becomes 119.5, while 00:00.20 would be -0.3 and is held at 0.
TEST(Lyrics, ReadsLrcWithSeveralStampsTagsAndAnOffset) {
  const QByteArray lrc =
      "[ti:A song]\n"
      "[ar:Someone]\n"
      "[offset:+500]\n"
      "\n"
      "[00:12.00][01:02.50]Chorus line\n"
      "[00:05.3]First <00:05.80>line\n"  // out of order, word stamps inside
      "[00:20.123]\n"                    // an empty line clears the text
      "[00:00.20]Starts before the offset\n"
      "[02:00]Whole seconds\n";
  const std::vector<LyricLine> lines = parsed(lrc);
  // Results come sorted by time; a line with two stamps gives two entries, and the inline word
  // stamp is dropped from "First line".
  const std::vector<std::pair<double, QString>> want = {{0.0, "Starts before the offset"},
                                                        {4.8, "First line"},
                                                        {11.5, "Chorus line"},
                                                        {19.623, ""},
                                                        {62.0, "Chorus line"},
                                                        {119.5, "Whole seconds"}};
  ASSERT_EQ(lines.size(), want.size()) << describe(lines);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(lines[i].time, want[i].first, 1e-9) << i;
    EXPECT_EQ(lines[i].text, want[i].second) << i;
  }
}

// Cues are sorted by start time whatever their numbers; each cue's end adds an empty line unless
// the next cue starts exactly then.
TEST(Lyrics, ReadsSrtCuesAndEndsTheirTextWhenNothingFollowsAtOnce) {
  const QByteArray srt =
      "1\n00:00:01,000 --> 00:00:03,500\nFirst <i>line</i>\n\n"
      "3\n00:00:07,250 --> 00:00:09,000 X1:10 X2:20\nThird, two\nrows\n\n"
      "2\n00:00:03,500 --> 00:00:05,000\nSecond follows at once\n\n\n";
  const std::vector<LyricLine> lines = parsed(srt);
  const std::vector<std::pair<double, QString>> want = {
      {1.0, "First line"}, {3.5, "Second follows at once"}, {5.0, ""}, {7.25, "Third, two\nrows"}, {9.0, ""}};
  ASSERT_EQ(lines.size(), want.size()) << describe(lines);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(lines[i].time, want[i].first, 1e-9) << i;
    EXPECT_EQ(lines[i].text, want[i].second) << i;
  }
}

TEST(Lyrics, ReadsTheUsualEncodings) {
  // CRLF line ends and characters outside ASCII must survive each encoding, and the byte-order
  // mark must not show up in the first text.
  const QString text = QStringLiteral("[00:01.00]Grüße – 歌\r\n[00:02.00]Zwei\r\n");
  QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
  const std::pair<const char *, QByteArray> cases[] = {
      {"UTF-8", text.toUtf8()},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8()},
      {"UTF-16LE with BOM", QByteArray("\xFF\xFE") + QByteArray(le(text))},
      {"UTF-16BE with BOM", QByteArray("\xFE\xFF") + QByteArray(be(text))},
  };
  for (const auto &[name, data] : cases) {
    const LyricsFile f = parseLyrics(data);
    ASSERT_TRUE(f.ok) << name << ": " << f.error.toStdString();
    ASSERT_EQ(f.lines.size(), 2u) << name;
    EXPECT_EQ(f.lines[0].text, QStringLiteral("Grüße – 歌")) << name;
    EXPECT_EQ(f.lines[1].text, QStringLiteral("Zwei")) << name;
  }
}

TEST(Lyrics, RefusesMalformedFilesNamingTheLine) {
  const std::pair<QByteArray, int> cases[] = {
      {"[00:01.00]One\n[00:7x.00]Two\n", 2},
      {"[00:01.00]One\n\nA line without a stamp\n", 3},
      {"[00:01.00]One\n[00:02.00][ar:A tag after a stamp]\n", 2},
      {"[00:01.00]One\n[offset:soon]\n", 2},
      {"[00:01.00 One\n", 1},
      {"1\n00:00:01,000 --> 00:00:02,000\nOne\n\nTwo\n00:00:03,000 --> 00:00:04,000\n", 5},
      {"1\n00:00:01,000 -> 00:00:02,000\nOne\n", 2},
      {"1\n00:00:05,000 --> 00:00:02,000\nEnds first\n", 2},
      {"1\n", 2},
      {"Just some words\n", 1},
      {"\n\n", 1},
      {"[00:01.00]One\n[00:02.00]\xC3\x28 bad byte\n", 2},
  };
  for (const auto &[data, line] : cases) {
    const LyricsFile f = parseLyrics(data);
    EXPECT_FALSE(f.ok) << data.toStdString();
    EXPECT_TRUE(f.lines.empty()) << data.toStdString();
    EXPECT_EQ(f.errorLine, line) << data.toStdString() << f.error.toStdString();
    EXPECT_TRUE(f.error.startsWith(QStringLiteral("line %1: ").arg(line))) << f.error.toStdString();
  }
}

// With a 60 s song, times become fractions: 30 gives 0.5 and 59 gives 59/60, while 0 is moved to
// 0.0001. The lines at 60 and 75 are at or past the end and count as afterEnd.
TEST(Lyrics, SetsTheListAndItsMarkersAsFractionsOfTheSong) {
  ThemeParameterPtr p = makeListTextParameter("Caption", 3, "Title");
  const std::vector<double> seeded = *p->timeline;
  const LyricsImport r = applyLyrics(
      *p, {{0.0, "At once"}, {30.0, "Half"}, {59.0, ""}, {60.0, "At the end"}, {75.0, "Later"}}, 60.0);
  EXPECT_EQ(r.imported, 3);
  EXPECT_EQ(r.afterEnd, 2);
  EXPECT_EQ(r.leftOut, 0);
  ASSERT_EQ(p->valueList->size(), 3u);
  EXPECT_EQ((*p->valueList)[1].toString(), "Half");
  EXPECT_EQ((*p->timeline)[0], 0.0001);  // markers are never at 0
  EXPECT_EQ((*p->timeline)[1], 0.5);
  EXPECT_DOUBLE_EQ((*p->timeline)[2], 59.0 / 60.0);
  EXPECT_EQ(p->timeline->size(), seeded.size());
  EXPECT_EQ((*p->timeline)[3], seeded[3]);  // unused slots keep their places
  EXPECT_EQ(p->valueString, QString("Title"));

  // Only text lists take lyrics.
  ThemeParameterPtr single = makeTextParameter("Title", 0, "Kept");
  // A plain text parameter takes nothing and gets no list; a song length of 0 imports nothing and
  // leaves the existing list alone.
  EXPECT_EQ(applyLyrics(*single, {{1.0, "x"}}, 60).imported, 0);
  EXPECT_FALSE(single->valueList);
  EXPECT_EQ(applyLyrics(*p, {{1.0, "x"}}, 0).imported, 0);
  EXPECT_EQ(p->valueList->size(), 3u);
}

TEST(Lyrics, KeepsToTheListsCapacityAndHandsBackTheRest) {
  ThemeParameterPtr p = makeListTextParameter("Caption", 0, "");
  std::vector<LyricLine> lines;
  for (int i = 0; i < 70; ++i) lines.push_back({1.0 + i, QString("Line %1").arg(i + 1)});
  const LyricsImport r = applyLyrics(*p, lines, 100);
  EXPECT_EQ(r.imported, 64);
  EXPECT_EQ(r.leftOut, 7);
  ASSERT_EQ(r.rest.size(), 7u);
  EXPECT_EQ(r.rest.front().text, "Line 64");
  ASSERT_EQ(p->valueList->size(), 64u);
  EXPECT_EQ((*p->valueList)[62].toString(), "Line 63");
  // The shown text ends where the rest takes over.
  EXPECT_EQ((*p->valueList)[63].toString(), "");
  EXPECT_DOUBLE_EQ((*p->timeline)[63], 64.0 / 100);
}

TEST(Lyrics, AnSrtImportedAndExportedComesBackTheSame) {
  // Cues back to back, with gaps, on odd milliseconds, one at the very start
  // and one that ends with the song.
  const QByteArray srt =
      "1\r\n00:00:00,001 --> 00:00:02,345\r\nFirst\r\n\r\n"
      "2\r\n00:00:02,345 --> 00:00:04,000\r\nSecond, right after\r\n\r\n"
      "3\r\n00:00:10,017 --> 00:00:12,999\r\nTwo\r\nrows\r\n\r\n"
      "4\r\n00:01:15,500 --> 00:03:07,250\r\nTo the end\r\n\r\n";
  // 187.25 s is 00:03:07,250, so the last cue ends exactly with the song.
  const double song = 187.25;
  ThemeParameterPtr p = makeListTextParameter("Subtitle", 0, "");
  const LyricsFile in = parseLyrics(srt);
  ASSERT_TRUE(in.ok) << in.error.toStdString();
  applyLyrics(*p, in.lines, song);
  const QByteArray out = exportSubtitles(*p, song);
  // Markers are never at 0, so the first cue may move by a few
  // milliseconds; everything else comes back as it was.
  const LyricsFile back = parseLyrics(out);
  ASSERT_TRUE(back.ok) << back.error.toStdString();
  ASSERT_EQ(back.lines.size(), in.lines.size()) << out.toStdString();
  for (size_t i = 0; i < in.lines.size(); ++i) {
    EXPECT_EQ(back.lines[i].text, in.lines[i].text) << i;
    // The tolerance of 1/30 s allows for the first cue, whose 0.001 s start is moved to the
    // smallest marker.
    EXPECT_NEAR(back.lines[i].time, in.lines[i].time, 1.0 / 30) << i;
  }
  // From cue 2 on, the exported bytes, CRLF included, must equal the input.
  EXPECT_EQ(out.mid(out.indexOf("\r\n2\r\n")).toStdString(), srt.mid(srt.indexOf("\r\n2\r\n")).toStdString());
}

TEST(Lyrics, ExportsTheListInTimeOrderWithGapsForEmptyTexts) {
  ThemeParameterPtr p = makeListTextParameter("Subtitle", 0, "");
  p->valueList = std::vector<Value>{Value::fromString("Later"), Value::fromString("Sooner"),
                                    Value::fromString(""), Value::fromString("Hidden twin")};
  (*p->timeline)[0] = 0.5;
  (*p->timeline)[1] = 0.1;
  (*p->timeline)[2] = 0.2;
  (*p->timeline)[3] = 0.5;  // the first value at a marker is the one shown
  // Sorted by marker, Sooner runs from 10 s until the empty text at 20 s, and Later from 50 s to
  // the song's end at 100 s; Hidden twin shares Later's marker and is not written.
  EXPECT_EQ(exportSubtitles(*p, 100).toStdString(),
            "1\r\n00:00:10,000 --> 00:00:20,000\r\nSooner\r\n\r\n"
            "2\r\n00:00:50,000 --> 00:01:40,000\r\nLater\r\n\r\n");
}

}  // namespace
