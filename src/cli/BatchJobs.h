#pragma once
// The jobs of `quorrel batch`: reading a job file (CSV with a header row, or a
// JSON array of objects with the same keys), the `quorrel render` call of a
// job, and the small record ("sidecar") kept beside each output that lets a
// rerun skip what is complete and unchanged.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace cli::batch {

struct Job {
  int line = 0;  // where the job starts in its file (1-based)
  // Paths are absolute (relative ones are taken from the job file's folder).
  QString song;
  QString project;  // a saved project's name
  QString state;
  QString output;
  QString target;  // a named export target (`quorrel render --for NAME`)
  QString lyrics;
  QString lyricsParam;  // the text parameter the lyrics go to
  std::optional<int> theme;
  std::optional<int> quality;
};

struct JobFile {
  QString path;
  std::vector<Job> jobs;
};

// Reads and checks the whole file. False with *error naming the file and the
// line of the first problem (an unknown key, a missing or bad value, a broken
// row or JSON); nothing is run before this has passed.
bool readJobFile(const QString &path, JobFile *file, QString *error);

// The arguments after `quorrel render` that render the job (output last).
QStringList renderArguments(const Job &job);

// How a job's inputs are identified: digests of the song, state, lyrics and
// project files, the render options and the settings that change frames.
// Files that cannot be read are recorded as missing (the render then fails
// with its own message).
QJsonObject inputDigests(const Job &job);

// The record beside the output (".NAME.quorrel-job").
QString sidecarPath(const QString &output);
std::optional<QJsonObject> readSidecar(const QString &output);
bool writeSidecar(const QString &output, const QJsonObject &record);

// "done" with these inputs and an output of the recorded size.
bool isUpToDate(const Job &job, const QJsonObject &inputs);

// Records the job's state: "queued", "running", "done" (with the output's
// size) or "failed" (with the reason). Extra fields are added as given.
void recordState(const Job &job, const QJsonObject &inputs, const QString &state, const QString &reason,
                 const QJsonObject &extra = {});

// A short name of the job for lines and reports: its output's file name and
// line number.
QString jobLabel(const Job &job);

// The job as JSON for the report (line, song or project, output).
QJsonObject describe(const Job &job);

// Prints one line of the batch's progress on stdout at once.
void say(const QString &line);

}  // namespace cli::batch
