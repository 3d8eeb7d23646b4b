#pragma once
// Lyrics files in and out of a text list parameter.
//
// In: LRC ("[mm:ss.xx]text" lines, several stamps before one text, the
// "[offset:ms]" tag, other tags ignored) and SRT (numbered cues, "hh:mm:ss,mmm
// --> hh:mm:ss,mmm", then the text lines). Files are UTF-8 with or without a
// byte order mark, or UTF-16 with one. The lines become the parameter's list
// texts, each with its marker at its time as a fraction of the song.
//
// Out: the list's texts and times as SRT cues, each lasting until the next
// value's marker (or the song's end); empty texts are the gaps between cues.
#include <QByteArray>
#include <QString>
#include <vector>

#include "parameters/ThemeParameter.h"

struct LyricLine {
  double time = 0;  // seconds of the song
  QString text;     // empty: nothing is shown from here on
};

struct LyricsFile {
  bool ok = false;
  std::vector<LyricLine> lines;  // sorted by time (stable)
  int errorLine = 0;             // 1-based line of a malformed file
  QString error;                 // "line N: ..." for a malformed file
};

// Reads LRC or SRT (told apart by their content). A malformed file gives
// ok false with the first bad line's number and nothing else.
LyricsFile parseLyrics(const QByteArray &data);

struct LyricsImport {
  int imported = 0;  // list entries set (texts and the gaps between them)
  int leftOut = 0;   // lines with text beyond the list's capacity
  int afterEnd = 0;  // lines with text dropped because they start after the song
  // The lines that did not fit, in order, for a second text parameter.
  std::vector<LyricLine> rest;
};

// Replaces the parameter's list with the lines and moves its markers to their
// times (fractions of `songSeconds`). Lines at or after the song's end are
// dropped. When they do not all fit the list's capacity, the last slot ends
// the shown text (an empty text) where the first line left out begins. The
// parameter's own text and unused marker slots stay as they are. The parameter
// must be a text list with a capacity and songSeconds above 0; otherwise
// nothing changes and imported is 0.
LyricsImport applyLyrics(ThemeParameter &parameter, const std::vector<LyricLine> &lines, double songSeconds);

// The parameter's list as SubRip text (UTF-8, CRLF line ends); values placed
// at the same marker show the first of them only, so only that one is written.
QByteArray exportSubtitles(const ThemeParameter &parameter, double songSeconds);

// "hh:mm:ss,mmm", rounded to the millisecond (negative times read as 0).
QString formatSrtTime(double seconds);
