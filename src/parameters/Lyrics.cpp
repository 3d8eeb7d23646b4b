/*
 * Turns the bytes of an LRC or SRT file into timed lines, and moves such lines in and out of a
 * text list parameter. parseLyrics decodes the bytes into lines and lets the first non-blank line
 * choose parseLrc or parseSrt. It then sorts what they give by time, and every failure is built by
 * refuse. applyLyrics writes lines, in the order given, into the parameter's valueList and
 * timeline as fractions of the song. exportSubtitles reads those two arrays back out as SRT cues,
 * with formatSrtTime for the stamps.
 */
#include "parameters/Lyrics.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Builds the failed result: ok stays false and lines stays empty, so a caller gets only the line
// number and the message. The parsers return it at the first bad line they meet.
LyricsFile refuse(int line, const QString &why) {
  LyricsFile f;
  f.errorLine = line;
  f.error = QStringLiteral("line %1: %2").arg(line).arg(why);
  return f;
}

// The file's text split into lines, or the line that is not valid text.
struct Text {
  QStringList lines;
  // 1-based number of the first line that did not decode, 0 when all of them did. In the UTF-8
  // path, lines ends with that bad line.
  int badLine = 0;
};

// The byte order mark, if any, picks the encoding and is stripped. Without one the bytes are read
// as UTF-8, so UTF-16 is recognised only with its mark.
Text decode(const QByteArray &data) {
  Text t;
  QByteArray body = data;
  std::optional<QStringConverter::Encoding> encoding;
  if (body.startsWith("\xEF\xBB\xBF")) {
    body.remove(0, 3);
    encoding = QStringConverter::Utf8;
  } else if (body.startsWith("\xFF\xFE")) {
    body.remove(0, 2);
    encoding = QStringConverter::Utf16LE;
  } else if (body.startsWith("\xFE\xFF")) {
    body.remove(0, 2);
    encoding = QStringConverter::Utf16BE;
  }
  if (encoding && *encoding != QStringConverter::Utf8) {
    QStringDecoder decoder(*encoding);
    const QString all = decoder.decode(body);
    t.lines = all.split(QLatin1Char('\n'));
    if (decoder.hasError()) t.badLine = std::max(1, int(t.lines.size()));
  } else {
    // UTF-8 line by line, so a bad byte is reported where it is.
    const QList<QByteArray> raw = body.split('\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
      QStringDecoder decoder(QStringConverter::Utf8);
      t.lines << decoder.decode(raw[i]);
      // A NUL byte is valid UTF-8 but is refused as well. Reading stops at the first bad line.
      if (decoder.hasError() || raw[i].contains('\0')) {
        t.badLine = int(i) + 1;
        break;
      }
    }
  }
  // Drops the '\r' of CRLF line ends, which splitting on '\n' leaves behind in both paths.
  for (QString &line : t.lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return t;
}

// "mm:ss", "mm:ss.x" up to "mm:ss.xxx" (also with ':' before the fraction);
// minutes may run past 59. Negative on a bad stamp.
double lrcStamp(const QString &s) {
  // Seconds are 0-59 with one or two digits, and the fraction is scaled by its length: "01:02.5"
  // is 62.5 s, "01:02.05" is 62.05 s, "1:02:250" is 62.25 s, and "01:60" fails.
  static const QRegularExpression re(QStringLiteral("^(\\d{1,4}):([0-5]?\\d)(?:[.:](\\d{1,3}))?$"));
  const QRegularExpressionMatch m = re.match(s.trimmed());
  if (!m.hasMatch()) return -1;
  double t = m.captured(1).toInt() * 60.0 + m.captured(2).toInt();
  const QString frac = m.captured(3);
  if (!frac.isEmpty()) t += frac.toInt() / std::pow(10.0, frac.size());
  return t;
}

// Reads the whole list of lines. Blank lines are skipped, and every other line must open with a
// bracketed tag.
LyricsFile parseLrc(const QStringList &lines) {
  // Word stamps of "enhanced" LRC inside a line's text.
  static const QRegularExpression wordStamps(QStringLiteral("<\\d{1,4}:\\d{1,2}(?:[.:]\\d{1,3})?>"));
  LyricsFile f;
  double offset = 0;
  for (qsizetype n = 0; n < lines.size(); ++n) {
    const int number = int(n) + 1;
    QString rest = lines[n].trimmed();
    if (rest.isEmpty()) continue;
    if (!rest.startsWith(QLatin1Char('['))) return refuse(number, QStringLiteral("no [mm:ss.xx] time stamp"));
    std::vector<double> stamps;
    while (rest.startsWith(QLatin1Char('['))) {
      const qsizetype close = rest.indexOf(QLatin1Char(']'));
      if (close < 0) return refuse(number, QStringLiteral("a '[' without its ']'"));
      const QString tag = rest.mid(1, close - 1);
      rest = rest.mid(close + 1);
      // A tag starting with a digit must be a time stamp. Several stamps may stack before one
      // text: "[00:10][01:20]chorus" gives two lines with that text.
      if (!tag.isEmpty() && tag[0].isDigit()) {
        const double t = lrcStamp(tag);
        if (t < 0) return refuse(number, QStringLiteral("'[%1]' is not a time stamp [mm:ss.xx]").arg(tag));
        stamps.push_back(t);
        continue;
      }
      // An information tag "[key:value]" stands on its own line.
      const qsizetype colon = tag.indexOf(QLatin1Char(':'));
      // Any other tag needs a non-empty key before a colon and must come before any stamp on its
      // line, so "[00:10][ar:x]" is refused.
      if (colon <= 0 || !stamps.empty())
        return refuse(number, QStringLiteral("'[%1]' is neither a time stamp nor a tag").arg(tag));
      if (tag.left(colon).trimmed().compare(QLatin1String("offset"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const double ms = tag.mid(colon + 1).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(ms))
          return refuse(number, QStringLiteral("the offset is not milliseconds"));
        // The offset is applied only after every line is read, so the tag may stand anywhere and
        // the last one wins. For example, [offset:500] moves a 10.0 s stamp to 9.5 s, and times
        // are held at 0 or above.
        offset = ms / 1000.0;
      }
      // An information tag ends the reading of its line: whatever follows is ignored, and the line
      // adds no lyric.
      break;
    }
    if (stamps.empty()) continue;
    // Word stamps are cut out of the text. A stamp with no text gives an empty line, which clears
    // the shown text from then on.
    const QString text = rest.remove(wordStamps).trimmed();
    for (double t : stamps) f.lines.push_back({t, text});
  }
  // A positive offset shows the lines earlier.
  for (LyricLine &l : f.lines) l.time = std::max(0.0, l.time - offset);
  f.ok = true;
  return f;
}

// "hh:mm:ss,mmm" (or '.' before the milliseconds); negative when bad.
double srtTime(const QString &s) {
  // Hours take up to three digits, and minutes and seconds two digits each, below 60. Milliseconds
  // take one to three digits scaled by their length, so "00:01:02,5" and "00:01:02,500" are both
  // 62.5 s.
  static const QRegularExpression re(QStringLiteral("^(\\d{1,3}):([0-5]\\d):([0-5]\\d)[,.](\\d{1,3})$"));
  const QRegularExpressionMatch m = re.match(s.trimmed());
  if (!m.hasMatch()) return -1;
  const QString ms = m.captured(4);
  return m.captured(1).toInt() * 3600.0 + m.captured(2).toInt() * 60.0 + m.captured(3).toInt() +
         ms.toInt() / std::pow(10.0, ms.size());
}

// Cue numbers must be integers but need not be in order or unique, since the cues are sorted by
// start below.
LyricsFile parseSrt(const QStringList &lines) {
  static const QRegularExpression tags(QStringLiteral("</?[a-zA-Z][^>]*>"));
  struct Cue {
    double start, end;
    QString text;
  };
  std::vector<Cue> cues;
  qsizetype n = 0;
  while (n < lines.size()) {
    if (lines[n].trimmed().isEmpty()) {
      ++n;
      continue;
    }
    bool ok = false;
    lines[n].trimmed().toInt(&ok);
    if (!ok) return refuse(int(n) + 1, QStringLiteral("a cue number was expected"));
    ++n;
    // A cue number on the file's last line is refused at that line, because n now equals its
    // 1-based number.
    if (n >= lines.size()) return refuse(int(n), QStringLiteral("the cue has no times"));
    // The line must hold exactly one "-->". srtTime trims the start, and the end keeps only its
    // first word, so "00:00:01,000 --> 00:00:02,000 X1:10" reads as 1 s to 2 s.
    const QStringList times = lines[n].split(QStringLiteral("-->"));
    const double start = times.size() == 2 ? srtTime(times[0]) : -1;
    // Position settings may follow the end time.
    const double end = times.size() == 2 ? srtTime(times[1].trimmed().section(QLatin1Char(' '), 0, 0)) : -1;
    if (start < 0 || end < 0)
      return refuse(int(n) + 1, QStringLiteral("'hh:mm:ss,mmm --> hh:mm:ss,mmm' was expected"));
    // A cue that ends as it starts is allowed, but it adds no clearing line below.
    if (end < start) return refuse(int(n) + 1, QStringLiteral("the cue ends before it starts"));
    ++n;
    QStringList text;
    while (n < lines.size() && !lines[n].trimmed().isEmpty()) text << lines[n++].trimmed();
    // Text runs to the next blank line or the file's end. Tags such as <i> or </b> are cut out, a
    // '<' not followed by a letter stays, and a cue with no text lines gets an empty text.
    cues.push_back({start, end, text.join(QLatin1Char('\n')).remove(tags)});
  }
  std::stable_sort(cues.begin(), cues.end(), [](const Cue &a, const Cue &b) { return a.start < b.start; });
  LyricsFile f;
  for (size_t i = 0; i < cues.size(); ++i) {
    f.lines.push_back({cues[i].start, cues[i].text});
    // The text goes when the cue ends, unless the next one takes over then.
    const bool gap = i + 1 == cues.size() || cues[i + 1].start > cues[i].end;
    // Cues at 1-3 s and 3-5 s give lines at 1 s and 3 s only. With the second cue at 4 s, a
    // clearing line goes in at 3 s. Overlapping cues are cut off by the next start.
    if (gap && cues[i].end > cues[i].start) f.lines.push_back({cues[i].end, QString()});
  }
  f.ok = true;
  return f;
}

}  // namespace

LyricsFile parseLyrics(const QByteArray &data) {
  const Text text = decode(data);
  if (text.badLine) return refuse(text.badLine, QStringLiteral("not UTF-8 or UTF-16 text"));
  // The first line with something on it tells the format apart.
  for (qsizetype n = 0; n < text.lines.size(); ++n) {
    const QString first = text.lines[n].trimmed();
    if (first.isEmpty()) continue;
    LyricsFile f;
    // Only the first non-blank line decides the format. The chosen parser then reads the whole
    // list, skipping leading blank lines itself.
    if (first.startsWith(QLatin1Char('['))) {
      f = parseLrc(text.lines);
    } else {
      bool number = false;
      first.toInt(&number);
      if (!number)
        return refuse(int(n) + 1, QStringLiteral("neither LRC ([mm:ss.xx]) nor SRT (numbered cues)"));
      f = parseSrt(text.lines);
    }
    // The sort is stable, so lines at the same time keep their file order.
    if (f.ok)
      std::stable_sort(f.lines.begin(), f.lines.end(),
                       [](const LyricLine &a, const LyricLine &b) { return a.time < b.time; });
    return f;
  }
  // Reached when every line is blank, including for an empty file.
  return refuse(1, QStringLiteral("the file has no lyrics"));
}

LyricsImport applyLyrics(ThemeParameter &p, const std::vector<LyricLine> &lines, double songSeconds) {
  LyricsImport result;
  // !(songSeconds > 0) turns away NaN as well. On refusal the result is all zeros and p is
  // untouched.
  if (p.type != ParameterTypeString || !p.isList || p.maxListItems <= 0 || !(songSeconds > 0)) return result;
  std::vector<LyricLine> kept;
  for (const LyricLine &l : lines) {
    // Lines from songSeconds on are dropped, and only those with text are counted in afterEnd.
    if (l.time < songSeconds)
      kept.push_back(l);
    else if (!l.text.isEmpty())
      ++result.afterEnd;
  }
  const size_t capacity = size_t(p.maxListItems);
  if (kept.size() > capacity) {
    // The last slot clears the text where the rest would begin.
    const size_t fit = capacity - 1;
    // Capacity 3 with five lines at 1-5 s keeps the lines at 1 s and 2 s plus an empty one at 3 s,
    // and rest holds the lines at 3, 4 and 5 s. With capacity 1, only the empty line is kept.
    result.rest.assign(kept.begin() + fit, kept.end());
    kept.resize(fit);
    kept.push_back({result.rest.front().time, QString()});
    for (const LyricLine &l : result.rest)
      if (!l.text.isEmpty()) ++result.leftOut;
  }
  std::vector<Value> values;
  // Marker slots beyond the kept lines stay as they were. Grown slots start at 1.0 and are all
  // overwritten by the loop.
  std::vector<double> timeline = p.timeline.value_or(std::vector<double>());
  if (timeline.size() < kept.size()) timeline.resize(kept.size(), 1.0);
  for (size_t i = 0; i < kept.size(); ++i) {
    values.push_back(Value::fromString(kept[i].text));
    // Times become song fractions: 50 s of a 200 s song is 0.25, and a line at 0 s sits at 0.0001
    // rather than 0.
    timeline[i] = std::clamp(kept[i].time / songSeconds, 0.0001, 1.0);
  }
  p.valueList = std::move(values);
  p.timeline = std::move(timeline);
  // imported counts the clearing entry as well.
  result.imported = int(kept.size());
  return result;
}

QString formatSrtTime(double seconds) {
  // 3723.4567 s rounds to 3723457 ms and prints as "01:02:03,457". Hours are not capped at two
  // digits.
  const long long ms = std::llround(std::max(0.0, seconds) * 1000.0);
  return QStringLiteral("%1:%2:%3,%4")
      .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QByteArray exportSubtitles(const ThemeParameter &p, double songSeconds) {
  struct Entry {
    double position;
    QString text;
  };
  std::vector<Entry> entries;
  const size_t n = p.valueList ? p.valueList->size() : 0;
  for (size_t i = 0; i < n; ++i) {
    // A value without a marker slot counts as placed at the song's end.
    const double position = p.timeline && i < p.timeline->size() ? (*p.timeline)[i] : 1.0;
    // Of values at one marker the first is the one shown.
    if (std::any_of(entries.begin(), entries.end(), [&](const Entry &e) { return e.position == position; }))
      continue;
    // Positions must match exactly. The first value in list order wins, and the stable sort keeps
    // the survivors' order.
    entries.push_back({position, (*p.valueList)[i].toString()});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry &a, const Entry &b) { return a.position < b.position; });
  QByteArray out;
  int number = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const QString text = entries[i].text.trimmed();
    // An empty text writes no cue, but it still ends the cue before it, because end takes the next
    // entry whether or not it has text.
    if (text.isEmpty()) continue;
    const double start = entries[i].position * songSeconds;
    const double end = i + 1 < entries.size() ? entries[i + 1].position * songSeconds : songSeconds;
    // Cues that round to no length in milliseconds are skipped, such as an entry at 1.0. Numbers
    // count only the cues written, so they stay consecutive.
    if (std::llround(end * 1000) <= std::llround(start * 1000)) continue;
    // A blank line would end the cue early: blank lines inside the text go.
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty()) kept << line.trimmed();
    // Entries at 0.1 "A", 0.3 "" and 0.5 "B" of a 100 s song give cue 1, 00:00:10,000 -->
    // 00:00:30,000 A, and cue 2, 00:00:50,000 --> 00:01:40,000 B.
    out += QByteArray::number(++number) + "\r\n";
    out += (formatSrtTime(start) + QStringLiteral(" --> ") + formatSrtTime(end)).toUtf8() + "\r\n";
    out += kept.join(QStringLiteral("\r\n")).toUtf8() + "\r\n\r\n";
  }
  return out;
}
