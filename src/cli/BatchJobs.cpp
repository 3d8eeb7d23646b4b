/*
 * Turns a job file into checked jobs and keeps the per-output records that let a rerun skip
 * finished work. readJobFile picks JSON or CSV, and the reader splits the file into raw key and
 * text pairs, each tagged with the line where its job starts. checkJob then turns each record into
 * a Job with absolute paths, checked values and allowed key combinations, and jobs that share an
 * output are refused. For each job, inputDigests hashes everything that decides its frames;
 * isUpToDate compares those digests and the output's size with the hidden sidecar beside the
 * output. recordState rewrites that sidecar as the job changes state, so callers compute the
 * digests once and pass the same object to both.
 */
#include "cli/BatchJobs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <cstdio>

#include "cli/TargetOptions.h"
#include "persistence/ProjectStore.h"
#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "themes/framework/ThemeManager.h"

namespace cli::batch {

namespace {

// The only keys a job may use. CSV header names are lowercased before this lookup, but JSON keys
// are compared exactly, so "Song" works as a column and not as a JSON key.
const QStringList kKeys = {"song",    "theme", "project", "output",      "target",
                           "quality", "state", "lyrics",  "lyrics_param"};

// One record of the file before it is checked: key -> text, and where it
// starts.
struct RawJob {
  // The 1-based line where the record starts; for JSON it falls back to 1 when the element's line
  // cannot be found.
  int line = 0;
  // Key and text in column or key order; empty values are never stored, so an empty cell counts as
  // not given.
  QList<QPair<QString, QString>> fields;
};

// Prefix for every error: the file's name without its folder, then the line, as in "jobs.csv:4: ".
QString at(const QString &path, int line) {
  return QString("%1:%2: ").arg(QFileInfo(path).fileName()).arg(line);
}

// RFC 4180 rows: fields separated by commas, optionally in double quotes
// (a quote inside is doubled; a quoted field may hold commas and line
// breaks). Blank lines and lines starting with '#' are skipped.
bool splitCsv(const QString &text, const QString &path, std::vector<std::pair<int, QStringList>> *rows,
              QString *error) {
  // Only '\n' is counted, so LF and CRLF files both number their lines right; a lone '\r' ends a
  // row without counting a line.
  int line = 1;
  int i = 0;
  const int n = int(text.size());
  while (i < n) {
    // Skip blank and comment lines.
    if (text[i] == '\n' || text[i] == '\r') {
      if (text[i] == '\n') ++line;
      ++i;
      continue;
    }
    // '#' marks a comment only as the first character of a row; a leading space makes the line a
    // data row.
    if (text[i] == '#') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    // Kept so that an unclosed quote is reported at the row where it opened, not at the end of the
    // file.
    const int rowLine = line;
    QStringList fields;
    QString field;
    // quoted is true while inside quotes; wasQuoted stays true after the closing quote, so the
    // field keeps its spaces and only spaces may follow it.
    bool quoted = false, wasQuoted = false;
    for (;; ++i) {
      // The text ended: the last row needs no line break, but a quote still open is an error.
      if (i >= n) {
        if (quoted) {
          *error = at(path, rowLine) + "a quoted field is not closed";
          return false;
        }
        fields << field;
        break;
      }
      const QChar c = text[i];
      if (quoted) {
        if (c == '"') {
          // Inside quotes, a doubled quote stands for one quote character; i skips the second one.
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            quoted = false;
          }
        } else {
          // A line break inside a quoted field is kept in the value and counted, so later rows
          // still report their own lines.
          if (c == '\n') ++line;
          field += c;
        }
      } else if (c == '"') {
        // An opening quote may follow only spaces, which are dropped; after other text, or after a
        // closed quoted field, it is refused.
        if (!field.trimmed().isEmpty() || wasQuoted) {
          *error = at(path, line) +
                   "a quote in the middle of a field (quote the whole field, doubling quotes in it)";
          return false;
        }
        field.clear();
        quoted = wasQuoted = true;
      } else if (c == ',') {
        // Unquoted fields are trimmed and quoted ones kept as written: the row x , " y" ,z yields
        // x, then y with its leading space, then z.
        fields << (wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
      } else if (c == '\n' || c == '\r') {
        fields << (wasQuoted ? field : field.trimmed());
        break;
      } else {
        // Spaces after a closing quote are ignored; any other character there is refused.
        if (wasQuoted && !c.isSpace()) {
          *error = at(path, line) + "text after a quoted field";
          return false;
        }
        if (!wasQuoted) field += c;
      }
    }
    rows->push_back({rowLine, fields});
  }
  return true;
}

bool readCsv(const QString &text, const QString &path, std::vector<RawJob> *raw, QString *error) {
  std::vector<std::pair<int, QStringList>> rows;
  if (!splitCsv(text, path, &rows, error)) return false;
  // Text holding only blank or comment lines has no rows at all, not even a header.
  if (rows.empty()) {
    *error = QFileInfo(path).fileName() + ": no header row (" + kKeys.join(",") + ")";
    return false;
  }
  const auto &[headerLine, header] = rows.front();
  for (int c = 0; c < header.size(); ++c) {
    const QString key = header[c].toLower();
    if (!kKeys.contains(key)) {
      *error =
          at(path, headerLine) + "unknown column '" + header[c] + "' (columns: " + kKeys.join(", ") + ")";
      return false;
    }
    // indexOf finds the first copy of this header text, so a later repeat of the same text is
    // reported.
    if (header.indexOf(header[c]) != c) {
      *error = at(path, headerLine) + "the column '" + header[c] + "' appears twice";
      return false;
    }
  }
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto &[line, fields] = rows[r];
    // Every row must have exactly as many fields as the header, even where the trailing fields are
    // empty.
    if (fields.size() != header.size()) {
      *error =
          at(path, line) + QString("%1 fields where the header has %2").arg(fields.size()).arg(header.size());
      return false;
    }
    RawJob job;
    job.line = line;
    for (int c = 0; c < header.size(); ++c)
      if (!fields[c].isEmpty()) job.fields.append({header[c].toLower(), fields[c]});
    raw->push_back(job);
  }
  return true;
}

// 1 plus the newlines before the byte offset: an offset on the third line has two newlines before
// it, which gives 3.
int lineOfOffset(const QByteArray &text, qsizetype offset) {
  return 1 + int(text.left(offset).count('\n'));
}

// The line where each element of the top-level array starts.
std::vector<int> arrayElementLines(const QByteArray &text) {
  std::vector<int> lines;
  // A minimal scan of the JSON text, enough to find lines: it tracks nesting depth and whether it
  // is inside a string. It notes the line of the first non-space character after the opening '['
  // and after each comma at depth 1.
  int depth = 0, line = 1;
  bool inString = false, expectElement = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      // A backslash skips the next byte, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    // Checked before the character is handled, so the line kept is that of the '{' or '"' that
    // opens the element.
    if (depth == 1 && expectElement && !QChar(c).isSpace()) {
      lines.push_back(line);
      expectElement = false;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
      if (depth == 1) expectElement = true;
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',' && depth == 1) {
      expectElement = true;
    }
  }
  return lines;
}

bool readJson(const QByteArray &text, const QString &path, std::vector<RawJob> *raw, QString *error) {
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
  // Qt reports a byte offset; it is turned into a line so the message has the same form as the CSV
  // errors.
  if (parseError.error != QJsonParseError::NoError) {
    *error = at(path, lineOfOffset(text, parseError.offset)) + parseError.errorString();
    return false;
  }
  if (!doc.isArray()) {
    *error = at(path, 1) + "the jobs must be a JSON array of objects";
    return false;
  }
  const std::vector<int> lines = arrayElementLines(text);
  const QJsonArray array = doc.array();
  for (qsizetype i = 0; i < array.size(); ++i) {
    const int line = size_t(i) < lines.size() ? lines[size_t(i)] : 1;
    if (!array[i].isObject()) {
      *error = at(path, line) + "a job must be an object";
      return false;
    }
    RawJob job;
    job.line = line;
    const QJsonObject o = array[i].toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
      if (!kKeys.contains(it.key())) {
        *error = at(path, line) + "unknown key '" + it.key() + "' (keys: " + kKeys.join(", ") + ")";
        return false;
      }
      QString value;
      // Text is taken as is. A number is taken only when it is whole and is written without a
      // fraction, so 2.0 gives "2" and 2.5 is refused. Null counts as not given; true, false,
      // arrays and objects are refused.
      if (it->isString())
        value = it->toString();
      else if (it->isDouble() && it->toDouble() == double(qint64(it->toDouble())))
        value = QString::number(qint64(it->toDouble()));
      else if (!it->isNull()) {
        *error = at(path, line) + "'" + it.key() + "' must be a text or a whole number";
        return false;
      }
      // An empty string is dropped like a null, matching an empty CSV cell.
      if (!value.isEmpty()) job.fields.append({it.key(), value});
    }
    raw->push_back(job);
  }
  return true;
}

bool checkJob(const RawJob &raw, const QString &path, Job *job, QString *error) {
  // Relative paths are resolved against the job file's folder and cleaned: with the file in
  // /data/jobs, "../songs/./a.mp3" becomes /data/songs/a.mp3.
  const QDir base = QFileInfo(path).absoluteDir();
  auto file = [&](const QString &v) { return QDir::cleanPath(base.absoluteFilePath(v)); };
  job->line = raw.line;
  // Each value is checked on its own as it comes; the rules that involve several keys follow the
  // loop.
  for (const auto &[key, value] : raw.fields) {
    bool ok = true;
    if (key == "song") {
      job->song = file(value);
    } else if (key == "project") {
      if (!ProjectStore::isUsableName(value)) {
        *error = at(path, raw.line) + "'" + value + "' cannot be a project's name";
        return false;
      }
      job->project = value;
    } else if (key == "state") {
      job->state = file(value);
    } else if (key == "output") {
      job->output = file(value);
    } else if (key == "target") {
      // Checked here with render's own rule, so a typo stops the batch
      // before any job runs instead of failing each job that names it.
      TargetOptions check;
      const QString problem = check.take("--for", value);
      if (!problem.isEmpty()) {
        *error = at(path, raw.line) + "target " + problem.mid(QString("--for ").size());
        return false;
      }
      job->target = value;
    } else if (key == "lyrics") {
      job->lyrics = file(value);
    } else if (key == "lyrics_param") {
      job->lyricsParam = value;
    } else if (key == "theme") {
      job->theme = ThemeManager::themeFromText(value);
      // A text that is not a theme number yields no value, and that is the error case.
      if (!job->theme) {
        *error = at(path, raw.line) + "theme must be a number from " + ThemeManager::indexRange() +
                 ", got '" + value + "'";
        return false;
      }
    } else if (key == "quality") {
      const int q = value.toInt(&ok);
      // Only 0, 1 and 2 pass; text such as "1x" already fails toInt.
      if (!ok || q < 0 || q > 2) {
        *error = at(path, raw.line) + "quality must be 0, 1 or 2, got '" + value + "'";
        return false;
      }
      job->quality = q;
    }
  }
  // Once all keys are read, an output is always required; then either a project or both a song and
  // a theme must be given.
  if (job->output.isEmpty()) {
    *error = at(path, raw.line) + "the job has no output";
    return false;
  }
  if (job->project.isEmpty() && (job->song.isEmpty() || !job->theme)) {
    *error = at(path, raw.line) + "the job needs a song and a theme, or a project";
    return false;
  }
  // A project excludes theme and state, though a song may still be given with it.
  if (!job->project.isEmpty() && (job->theme || !job->state.isEmpty())) {
    *error = at(path, raw.line) + "a project brings its own theme and values: drop theme and state";
    return false;
  }
  if (!job->lyrics.isEmpty() && !job->project.isEmpty()) {
    *error = at(path, raw.line) + "lyrics go into a theme's values, not into a saved project";
    return false;
  }
  return true;
}

// Hex SHA-256 of the file's bytes, or the words "missing" or "unreadable", which never look like a
// digest, so a file appearing or vanishing changes the record.
QString fileDigest(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "missing";
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&f)) return "unreadable";
  return QString::fromLatin1(hash.result().toHex());
}

// Every file of a folder, in name order, with its name.
QString folderDigest(const QString &folder) {
  const QDir dir(folder);
  if (!dir.exists()) return "missing";
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Only regular files, hidden ones included, in name order; subfolders are not entered. Each
  // file's name and its digest both go in, so renaming a file changes the result.
  for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
    hash.addData(name.toUtf8());
    hash.addData(fileDigest(dir.filePath(name)).toLatin1());
  }
  return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

bool readJobFile(const QString &path, JobFile *out, QString *error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = "cannot read the job file '" + path + "': " + f.errorString();
    return false;
  }
  QByteArray bytes = f.readAll();
  // A UTF-8 byte order mark is removed so it neither hides a leading '[' nor sticks to the first
  // header name.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  std::vector<RawJob> raw;
  // The file is JSON when it starts with '[' after whitespace or its name ends in .json; anything
  // else is read as UTF-8 CSV.
  const bool json = bytes.trimmed().startsWith('[') || path.endsWith(".json", Qt::CaseInsensitive);
  if (!(json ? readJson(bytes, path, &raw, error) : readCsv(QString::fromUtf8(bytes), path, &raw, error)))
    return false;
  // Stored absolute so the path stays valid wherever it is read later; the Slurm plan keeps this
  // path.
  out->path = QFileInfo(path).absoluteFilePath();
  out->jobs.clear();
  for (const RawJob &r : raw) {
    Job job;
    // The first bad job stops the whole read.
    if (!checkJob(r, path, &job, error)) return false;
    for (const Job &other : out->jobs) {
      // Outputs are already absolute and cleaned, so "a.mov" and "./a.mov" in one file collide
      // here.
      if (other.output == job.output) {
        *error = at(path, job.line) + QString("the output '%1' is already written by the job on line %2")
                                          .arg(QFileInfo(job.output).fileName())
                                          .arg(other.line);
        return false;
      }
    }
    out->jobs.push_back(job);
  }
  return true;
}

// The order is fixed and the output comes last, because runTask swaps the last element for a part
// file. Lyrics are not among these arguments.
QStringList renderArguments(const Job &job) {
  QStringList args;
  if (!job.project.isEmpty()) args << "--project" << job.project;
  if (!job.song.isEmpty()) args << "--song" << job.song;
  if (job.theme) args << "--theme" << QString::number(*job.theme);
  if (!job.state.isEmpty()) args << "--state" << job.state;
  if (job.quality) args << "--quality" << QString::number(*job.quality);
  if (!job.target.isEmpty()) args << "--for" << job.target;
  args << "-o" << job.output;
  return args;
}

QJsonObject inputDigests(const Job &job) {
  QJsonObject d;
  // The argument list stands for the options, so a changed theme, quality, target or path makes
  // the job out of date.
  d["render"] = renderArguments(job).join('\n');
  if (!job.song.isEmpty()) d["song"] = fileDigest(job.song);
  if (!job.state.isEmpty()) d["state"] = fileDigest(job.state);
  if (!job.lyrics.isEmpty()) {
    d["lyrics"] = fileDigest(job.lyrics);
    d["lyrics_param"] = job.lyricsParam;
  }
  if (!job.project.isEmpty()) {
    d["project"] = folderDigest(ProjectStore::getProjectPath(job.project));
  } else {
    // The settings that change frames, and the quality used when none is
    // given; without a state file the theme takes the working state's values.
    QJsonObject settings = QJsonObject::fromVariantMap(SettingsStore::getSettings());
    // The default quality matters only when the job gives neither a quality nor a target.
    if (!job.quality && job.target.isEmpty()) settings["quality"] = SettingsStore::getQualityValue();
    d["settings"] =
        QString::fromLatin1(QCryptographicHash::hash(QJsonDocument(settings).toJson(QJsonDocument::Compact),
                                                     QCryptographicHash::Sha256)
                                .toHex());
    if (job.state.isEmpty()) {
      const auto state = WorkingState::getState();
      // "none" when there is no working state, so a working state that appears later changes the
      // digests.
      d["working_state"] =
          state ? QString::fromLatin1(
                      QCryptographicHash::hash(QJsonDocument(QJsonObject::fromVariantMap(*state)).toJson(),
                                               QCryptographicHash::Sha256)
                          .toHex())
                : QString("none");
    }
  }
  return d;
}

QString sidecarPath(const QString &output) {
  const QFileInfo info(output);
  // A hidden file beside the output: /out/a.mov gives /out/.a.mov followed by the fixed suffix.
  return info.absolutePath() + "/." + info.fileName() + ".quorrel-job";
}

std::optional<QJsonObject> readSidecar(const QString &output) {
  QFile f(sidecarPath(output));
  // A missing file, unparsable JSON or a value that is not an object all read as no record.
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
  if (!doc.isObject()) return std::nullopt;
  return doc.object();
}

bool writeSidecar(const QString &output, const QJsonObject &record) {
  // QSaveFile writes to a temporary file and replaces the record only on commit, so a reader never
  // sees half a record.
  QSaveFile f(sidecarPath(output));
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(QJsonDocument(record).toJson());
  return f.commit();
}

bool isUpToDate(const Job &job, const QJsonObject &inputs) {
  const auto record = readSidecar(job.output);
  // Only a finished record counts; "queued", "running" and "failed" always run again.
  if (!record || record->value("state").toString() != "done") return false;
  const QFileInfo out(job.output);
  // A missing size reads as -1, which no file size equals; the inputs must match key for key.
  return out.isFile() && out.size() == record->value("output_size").toInteger(-1) &&
         record->value("inputs").toObject() == inputs;
}

void recordState(const Job &job, const QJsonObject &inputs, const QString &state, const QString &reason,
                 const QJsonObject &extra) {
  // Extra fields go in first, so a fixed key such as state overwrites an extra field of the same
  // name.
  QJsonObject r = extra;
  r["state"] = state;
  r["inputs"] = inputs;
  r["when"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  // The size is read when the job is recorded as done, and isUpToDate later demands that exact
  // size.
  if (state == "done") r["output_size"] = QFileInfo(job.output).size();
  if (!reason.isEmpty()) r["reason"] = reason;
  writeSidecar(job.output, r);
}

QString jobLabel(const Job &job) {
  return QString("line %1 %2").arg(job.line).arg(QFileInfo(job.output).fileName());
}

QJsonObject describe(const Job &job) {
  QJsonObject o;
  o["line"] = job.line;
  o["output"] = job.output;
  if (!job.song.isEmpty()) o["song"] = job.song;
  if (!job.project.isEmpty()) o["project"] = job.project;
  if (job.theme) o["theme"] = *job.theme;
  return o;
}

void say(const QString &line) {
  // Flushed at once so each line shows up even when stdout is a pipe or a log file.
  std::printf("%s\n", line.toLocal8Bit().constData());
  std::fflush(stdout);
}

}  // namespace cli::batch
