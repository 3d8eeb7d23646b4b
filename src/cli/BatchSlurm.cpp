/*
 * Runs a checked job file on a Slurm cluster. submit digests every job, skips those whose sidecar
 * says they are up to date, and splits a job into parts when its song is long. It writes a
 * plan.json listing every task and a task.sh that runs this program's batch --run-task with the
 * plan and a task number. It then hands the tasks to sbatch as arrays; each split job's join waits
 * on its parts, and an optional report job waits on all. runTask runs inside each Slurm task: it
 * refuses a job file that changed since submission, runs the task and records the job's state in
 * the sidecar.
 */
#include "cli/BatchSlurm.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/SongDecoder.h"
#include "cli/Command.h"
#include "cli/ThemeSetup.h"
#include "persistence/ProjectStore.h"

namespace cli::batch {

namespace {

const char *kName = "batch";

// Single quotes for the shell: each ' becomes '\'' (close, escaped quote, reopen), so it's gives
// 'it'\''s'.
QString quoted(const QString &s) {
  QString q = s;
  q.replace('\'', "'\\''");
  return "'" + q + "'";
}

// A file that cannot be opened hashes as empty input instead of failing.
QByteArray fileHash(const QString &path) {
  QFile f(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (f.open(QIODevice::ReadOnly)) hash.addData(&f);
  return hash.result().toHex();
}

// The song a job plays: its own, its project's, or the demo song.
QString songOf(const Job &job) {
  QString song = job.song;
  if (song.isEmpty() && !job.project.isEmpty())
    if (const auto project = ProjectStore::readProject(job.project)) song = project->songPath;
  // The error from resolveSong is dropped; the length lookup just sees whatever path it leaves.
  QString error;
  resolveSong(&song, &error);
  return song;
}

double songSeconds(const QString &path) {
  SongDecoder decoder;
  QString error;
  // Gives 0 when the song cannot be opened, and the estimate itself may be negative; partsFor
  // treats both as short, so such a job renders whole.
  return decoder.open(path, &error) ? decoder.estimatedSeconds() : 0;
}

// A hidden file beside the output for part k of n (not named ".part-": the
// output writer removes such files as its own leftovers).
QString partPath(const Job &job, int k, int n) {
  const QFileInfo out(job.output);
  // For /out/a.mov, part 2 of 3 gives /out/.a.mov.segment-2-of-3.mov.
  return QString("%1/.%2.segment-%3-of-%4.mov").arg(out.absolutePath(), out.fileName()).arg(k).arg(n);
}

struct Sbatch {
  QString program;
  QString folder;  // logs and scripts
  const SlurmOptions *options;

  // Submits; the job id, or empty with *error.
  QString run(const QStringList &args, QString *error) const {
    // An array submission logs each element apart (%A is the array id, %a the index); a single job
    // logs under %j.
    const bool array =
        std::any_of(args.begin(), args.end(), [](const QString &a) { return a.startsWith("--array"); });
    // --parsable makes sbatch print only the id, possibly followed by ";cluster", which the last
    // line of run cuts off.
    QStringList all = {"--parsable", "--job-name=quorrel-batch",
                       "--output=" + folder + (array ? "/slurm-%A_%a.out" : "/slurm-%j.out")};
    if (!options->partition.isEmpty()) all << "--partition=" + options->partition;
    if (!options->time.isEmpty()) all << "--time=" + options->time;
    // Cores per task, so Slurm places as many renders on a node as keep it
    // busy (unless the options given say otherwise).
    if (!options->extra.join(' ').contains("--cpus-per-task") && !options->extra.contains("-c"))
      all << QString("--cpus-per-task=%1").arg(kCoresPerRender);
    // Extra options come before args, whose last elements are the script and its first argument,
    // since sbatch reads its own options before the script.
    all << options->extra << args;
    QProcess p;
    p.start(program, all);
    // Blocks without a time limit; a crash or a nonzero exit counts as a refusal, reported with
    // sbatch's stderr or, when that is empty, the process error.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
      *error = "sbatch refused the jobs: " + (err.isEmpty() ? p.errorString() : err);
      return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().section(';', 0, 0);
  }
};

bool writeText(const QString &path, const QByteArray &text, QString *error) {
  QSaveFile f(path);
  // Written through a temporary file and replaced only on commit, so a task never reads half a
  // plan or script.
  if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0 || !f.commit()) {
    *error = "cannot write '" + path + "': " + f.errorString();
    return false;
  }
  return true;
}

// Waits until Slurm no longer knows any of the jobs as pending or running.
void waitFor(const QStringList &ids) {
  const QString squeue = QStandardPaths::findExecutable("squeue");
  // Without squeue there is nothing to poll, so the wait ends at once.
  if (squeue.isEmpty()) return;
  for (;;) {
    QProcess p;
    // -h drops the header and -o %i prints ids only; empty output or a failing squeue ends the
    // wait. The queue is polled once a second.
    p.start(squeue, {"-h", "-o", "%i", "-j", ids.join(',')});
    p.waitForFinished(-1);
    if (p.exitCode() != 0 || p.readAllStandardOutput().trimmed().isEmpty()) return;
    QThread::msleep(1000);
  }
}

}  // namespace

int partsFor(double seconds, const SlurmOptions &options) {
  // Written as !(a > b) so that NaN, 0 and negative lengths all stay whole. With splitOverSeconds
  // 600, 500 s gives 1, 610 s gives 2 (a split has at least two parts) and 1500 s gives ceil(2.5)
  // = 3. A positive options.parts replaces the computed count.
  if (!(seconds > options.splitOverSeconds)) return 1;
  if (options.parts > 0) return options.parts;
  return std::max(2, int(std::ceil(seconds / options.splitOverSeconds)));
}

int submit(const JobFile &file, const SlurmOptions &options, const QString &reportPath) {
  Sbatch sbatch;
  sbatch.options = &options;
  sbatch.program = QStandardPaths::findExecutable("sbatch");
  if (sbatch.program.isEmpty())
    return cli::fail(kName,
                     "--slurm needs Slurm's sbatch, which is not on the PATH (Debian: slurm-client); "
                     "nothing was submitted");

  const QFileInfo jobFile(file.path);
  // A hidden folder beside the job file, such as /data/.jobs.csv.slurm, holds the plan, the script
  // and the logs.
  sbatch.folder = jobFile.absolutePath() + "/." + jobFile.fileName() + ".slurm";
  QString error;
  if (!QDir().mkpath(sbatch.folder)) return cli::fail(kName, "cannot create the folder " + sbatch.folder);

  // The plan: what each task number does.
  QJsonArray tasks;
  std::vector<size_t> whole;
  struct Split {
    size_t job;
    int parts;
    int firstTask;
    int joinTask;
  };
  std::vector<Split> splits;
  int skipped = 0;
  // Digests are kept by job index so the queued records use the same inputs that were checked
  // here.
  std::vector<QJsonObject> inputs(file.jobs.size());
  for (size_t i = 0; i < file.jobs.size(); ++i) {
    const Job &job = file.jobs[i];
    inputs[i] = inputDigests(job);
    if (isUpToDate(job, inputs[i])) {
      say("skipped " + jobLabel(job) + ": up to date");
      ++skipped;
      continue;
    }
    const QString song = songOf(job);
    const int n = partsFor(songSeconds(song), options);
    if (n == 1) {
      whole.push_back(i);
      continue;
    }
    // firstTask and joinTask are filled in once the task list is laid out below.
    splits.push_back({i, n, 0, 0});
  }
  // Whole jobs first (one array, task numbers 0...), then each split job's
  // parts and its join.
  for (size_t i : whole) tasks.append(QJsonObject{{"kind", "render"}, {"job", int(i)}});
  // With two whole jobs and one job split in 3, tasks 0 and 1 render, tasks 2 to 4 are the parts
  // and task 5 joins them.
  for (Split &s : splits) {
    const Job &job = file.jobs[s.job];
    s.firstTask = int(tasks.size());
    QJsonArray parts;
    for (int k = 1; k <= s.parts; ++k) {
      tasks.append(QJsonObject{{"kind", "part"},
                               {"job", int(s.job)},
                               {"part", k},
                               {"parts", s.parts},
                               {"file", partPath(job, k, s.parts)}});
      parts.append(partPath(job, k, s.parts));
    }
    s.joinTask = int(tasks.size());
    // The join task carries the song and the part files in part order.
    tasks.append(QJsonObject{{"kind", "join"}, {"job", int(s.job)}, {"song", songOf(job)}, {"files", parts}});
  }
  if (tasks.isEmpty()) {
    say(QString("batch: all %1 jobs are up to date; nothing was submitted").arg(file.jobs.size()));
    return 0;
  }

  const QString planPath = sbatch.folder + "/plan.json";
  const QJsonObject plan{{"job_file", file.path},
                         {"job_file_digest", QString::fromLatin1(fileHash(file.path))},
                         {"tasks", tasks}};
  if (!writeText(planPath, QJsonDocument(plan).toJson(), &error)) return cli::fail(kName, error);
  const QString script = sbatch.folder + "/task.sh";
  // The task number is the script's argument plus the array index (0 outside an array): the
  // whole-jobs array passes 0, a parts array its first task and a join its own number.
  const QByteArray scriptText =
      ("#!/bin/sh\n# One task of a quorrel batch: task number $1 plus the array index.\nexec " +
       quoted(QCoreApplication::applicationFilePath()) + " batch --run-task " + quoted(planPath) +
       " \"$(( $1 + ${SLURM_ARRAY_TASK_ID:-0} ))\"\n")
          .toLocal8Bit();
  if (!writeText(script, scriptText, &error)) return cli::fail(kName, error);

  QStringList ids;
  auto queued = [&](size_t job, const QString &id) {
    recordState(file.jobs[job], inputs[job], "queued", {}, {{"slurm_job", id}});
  };
  if (!whole.empty()) {
    // arg fills %1 and %2 and leaves the first % in place, giving for example --array=0-4%8: five
    // tasks with at most 8 running at once.
    const QString array = QString("--array=0-%1%%2").arg(whole.size() - 1).arg(options.maxRunning);
    const QString id = sbatch.run({array, script, "0"}, &error);
    if (id.isEmpty()) return cli::fail(kName, error);
    ids << id;
    // Each whole job is recorded as id_index, the same form runTask builds from the Slurm
    // environment.
    for (size_t k = 0; k < whole.size(); ++k) queued(whole[k], id + "_" + QString::number(k));
    say(QString("batch: %1 %2 submitted as the Slurm job array %3")
            .arg(whole.size())
            .arg(whole.size() == 1 ? "job" : "jobs")
            .arg(id));
  }
  for (const Split &s : splits) {
    const QString array = QString("--array=0-%1%%2").arg(s.parts - 1).arg(options.maxRunning);
    const QString partsId = sbatch.run({array, script, QString::number(s.firstTask)}, &error);
    if (partsId.isEmpty()) return cli::fail(kName, error);
    // afterok starts the join only when every part succeeded; --kill-on-invalid-dep cancels the
    // join instead of leaving it pending once a part fails.
    const QString joinId = sbatch.run(
        {"--dependency=afterok:" + partsId, "--kill-on-invalid-dep=yes", script, QString::number(s.joinTask)},
        &error);
    if (joinId.isEmpty()) return cli::fail(kName, error);
    ids << partsId << joinId;
    // A split job's record carries the join's id, because the join is the task that finishes it.
    queued(s.job, joinId);
    say(QString("batch: %1 split in %2 parts (Slurm job array %3), joined by Slurm job %4")
            .arg(jobLabel(file.jobs[s.job]))
            .arg(s.parts)
            .arg(partsId, joinId));
  }
  if (!reportPath.isEmpty()) {
    const QString wrap = quoted(QCoreApplication::applicationFilePath()) + " batch --status " +
                         quoted(file.path) + " --report " + quoted(QFileInfo(reportPath).absoluteFilePath());
    // afterany runs the report once every submitted job has ended, whatever the outcome; --wrap
    // runs the command through a shell, hence the quoting.
    const QString id = sbatch.run({"--dependency=afterany:" + ids.join(':'), "--wrap=" + wrap}, &error);
    if (id.isEmpty()) return cli::fail(kName, error);
    ids << id;
    say("batch: the report goes to " + reportPath + " when all have ended (Slurm job " + id + ")");
  }
  say("batch: follow with `quorrel batch --status " + file.path + "`; cancel with `scancel " + ids.join(' ') +
      "`");
  if (!options.wait) return 0;
  waitFor(ids);
  // After the wait, the exit code is that of the status command over the whole file.
  return status(file, {});
}

int runTask(const QString &planPath, int index) {
  QFile f(planPath);
  if (!f.open(QIODevice::ReadOnly)) return cli::fail(kName, "cannot read the plan '" + planPath + "'");
  const QJsonObject plan = QJsonDocument::fromJson(f.readAll()).object();
  const QJsonArray tasks = plan.value("tasks").toArray();
  // The index comes from task.sh as computed; anything outside the plan is refused.
  if (index < 0 || index >= tasks.size())
    return cli::fail(kName, QString("the plan has no task %1").arg(index));
  const QString jobFilePath = plan.value("job_file").toString();
  if (QString::fromLatin1(fileHash(jobFilePath)) != plan.value("job_file_digest").toString())
    return cli::fail(kName, "the job file '" + jobFilePath + "' changed since the batch was submitted");
  JobFile file;
  QString error;
  // Once the digest matches, rereading the file yields the same jobs in the same order the plan
  // was built from.
  if (!readJobFile(jobFilePath, &file, &error)) return cli::fail(kName, error);
  const QJsonObject task = tasks[index].toObject();
  const int jobIndex = task.value("job").toInt(-1);
  if (jobIndex < 0 || size_t(jobIndex) >= file.jobs.size()) return cli::fail(kName, "the plan is damaged");
  const Job &job = file.jobs[size_t(jobIndex)];
  const QJsonObject inputs = inputDigests(job);
  QString slurmJob = qEnvironmentVariable("SLURM_JOB_ID");
  // An array element is named arrayid_index, matching the id submit recorded as queued.
  if (qEnvironmentVariableIsSet("SLURM_ARRAY_JOB_ID"))
    slurmJob = qEnvironmentVariable("SLURM_ARRAY_JOB_ID") + "_" + qEnvironmentVariable("SLURM_ARRAY_TASK_ID");
  const QJsonObject extra{{"slurm_job", slurmJob}};
  const QString kind = task.value("kind").toString();

  if (kind == "part") {
    QStringList args = renderArguments(job);
    // The same render arguments, but the output (always last) becomes the part file and --segment
    // k/n selects the part.
    args.last() = task.value("file").toString();
    args << "--segment" << QString("%1/%2").arg(task.value("part").toInt()).arg(task.value("parts").toInt());
    const QString why = runJobSteps(job, args);
    // A finished part records nothing: the sidecar stays queued until the join records done.
    if (why.isEmpty()) return 0;
    recordState(job, inputs, "failed",
                QString("part %1 of %2: %3")
                    .arg(task.value("part").toInt())
                    .arg(task.value("parts").toInt())
                    .arg(why),
                extra);
    return cli::fail(kName, why);
  }

  // Only whole renders check again, in case the output was finished in the meantime; parts and
  // joins always run.
  if (kind == "render" && isUpToDate(job, inputs)) {
    say("skipped " + jobLabel(job) + ": up to date");
    return 0;
  }
  recordState(job, inputs, "running", {}, extra);
  QString why;
  if (kind == "render") {
    why = runJobSteps(job, renderArguments(job));
  } else if (kind == "join") {
    QStringList args = {"join", "--song", task.value("song").toString(), "-o", job.output};
    for (const auto &part : task.value("files").toArray()) args << part.toString();
    why = runQuorrelNow(args);
    // Part files are removed only after a successful join, so a failed join leaves them in place.
    if (why.isEmpty())
      for (const auto &part : task.value("files").toArray()) QFile::remove(part.toString());
  } else {
    why = "the plan names an unknown task '" + kind + "'";
  }
  if (!why.isEmpty()) {
    recordState(job, inputs, "failed", why, extra);
    return cli::fail(kName, jobLabel(job) + ": " + why);
  }
  // recordState reads the output's size now, and isUpToDate checks that size on the next run.
  recordState(job, inputs, "done", {}, extra);
  say("done " + jobLabel(job));
  return 0;
}

}  // namespace cli::batch
