// quorrel batch JOBS [--jobs N] [--report FILE] [--dry-run]
// quorrel batch JOBS --slurm [--partition P] [--time T] [--max-running N] [--wait] [-- SBATCH-OPTIONS...]
// quorrel batch --status JOBS [--report FILE]
//
// Renders every job of a job file. Each job runs as its own `quorrel render`
// process, so a batch renders exactly what `quorrel render` would, and one
// job's crash cannot take the others with it.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>

#include <sched.h>
#include <unistd.h>

#include "audio/SongDecoder.h"
#include "cli/BatchJobs.h"
#include "cli/BatchSlurm.h"
#include "cli/Clock.h"
#include "cli/Command.h"
#include "cli/Interrupt.h"
#include "cli/ThemeSetup.h"
#include "persistence/PropertyListFile.h"
#include "persistence/WorkingState.h"
#include "scene/OutputFile.h"
#include "scene/filters/RowPool.h"
#include "themes/framework/ThemeManager.h"

namespace cli::batch {

namespace {

const char *kName = "batch";

// A failed step's own reason: the last line it printed that names quorrel
// (its error messages do; a usage text may follow them), else its last line.
QString lastLine(const QByteArray &err) {
  const QStringList lines = QString::fromLocal8Bit(err).split('\n', Qt::SkipEmptyParts);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->startsWith("quorrel")) return it->trimmed();
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const QString l = it->trimmed();
    if (!l.isEmpty() && !l.startsWith("rendering ")) return l;
  }
  return "it ended without saying why";
}

// --- running one job --------------------------------------------------------

// The processes one job runs, in order: the lyrics going into a copy of its
// values first, when it has lyrics, then the render.
struct Steps {
  // Holds the temporary folder with the lyrics step's state file. The folder goes when the Steps
  // does, so a Steps must outlive every process that uses that file.
  std::unique_ptr<QTemporaryDir> scratch;
  std::vector<QStringList> commands;
};

// The values a render of the theme would start from (the working state's
// for that theme, else the defaults), as a state file for the lyrics to go
// into.
bool writeStartingValues(int themeId, const QString &path, QString *error) {
  cli::SongThemeOptions options;
  options.themeArg = themeId;
  cli::ThemeChoice choice;
  if (!cli::chooseTheme(options, &choice, error)) return false;
  std::optional<QByteArray> values = choice.parameters;
  // When chooseTheme has no values for the theme, a theme is built on a 400 by 225 rectangle only
  // to serialize its defaults.
  if (!values) {
    ThemePtr theme = ThemeManager::createThemeByIndex(themeId, nullptr, Rect(0, 0, 400, 225), nullptr, error);
    if (!theme) return false;
    values = theme->serialize();
  }
  return plistfile::write(path, WorkingState::createState(themeId, values), error);
}

// Without lyrics, the only step is render with renderArgs unchanged. With lyrics, both steps use a
// copy of the state in the scratch folder, so the import writes into that copy and not into the
// job's own state file.
bool planSteps(const Job &job, const QStringList &renderArgs, Steps *steps, QString *error) {
  QStringList render = renderArgs;
  if (!job.lyrics.isEmpty()) {
    steps->scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quorrel-batch-XXXXXX");
    if (!steps->scratch->isValid()) {
      *error = "cannot create a temporary folder: " + steps->scratch->errorString();
      return false;
    }
    const QString state = steps->scratch->filePath("state.dict");
    if (!job.state.isEmpty()) {
      // Only a plain file is copied (a FIFO would block).
      QString copyError;
      if (!output::copyFile(job.state, state, {}, &copyError)) {
        *error = "cannot read the state file '" + job.state + "': " + copyError;
        return false;
      }
    } else if (!writeStartingValues(job.theme.value_or(0), state, error)) {
      return false;
    }
    steps->commands.push_back({"lyrics", "import", job.lyrics, "--song", job.song, "--theme",
                               QString::number(job.theme.value_or(0)), "--param",
                               job.lyricsParam.isEmpty() ? QString("Text 1") : job.lyricsParam, "--state",
                               state});
    // An existing --state value is replaced by the copy. Otherwise the pair goes before the last
    // two arguments: [a, b, X, Y] becomes [a, b, --state, X, Y] after the first insert, then [a,
    // b, --state, copy, X, Y] after the second, at the grown size minus two. renderArgs therefore
    // needs at least two entries.
    const qsizetype at = render.indexOf("--state");
    if (at >= 0)
      render[at + 1] = state;
    else
      render.insert(render.size() - 2, "--state"), render.insert(render.size() - 2, state);
  }
  steps->commands.push_back(QStringList{"render"} + render);
  return true;
}

// Runs the steps one after another to the end (used by Slurm tasks, which
// run one job each). Empty on success, else the failing step's reason.
QString runStepsNow(const Steps &steps) {
  // Each command runs as a child of this same executable. The loop stops at the first failing
  // step, so a failed lyrics import means no render.
  for (const QStringList &command : steps.commands) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(), command);
    if (!p.waitForStarted(-1)) return "cannot start quorrel: " + p.errorString();
    // Progress lines pass through to the task's log.
    QObject::connect(&p, &QProcess::readyReadStandardError, [&] {
      const QByteArray chunk = p.readAllStandardError();
      std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
      std::fflush(stderr);
      p.setProperty("tail", p.property("tail").toByteArray().right(4096) + chunk);
    });
    p.waitForFinished(-1);
    // Output still unread when the process ended is read here, so it is both echoed and searched
    // for a reason.
    const QByteArray rest = p.readAllStandardError();
    std::fwrite(rest.constData(), 1, size_t(rest.size()), stderr);
    const QByteArray err = p.property("tail").toByteArray() + rest;
    // The crash test comes before the exit code, because the exit code carries no meaning after a
    // crash.
    if (p.exitStatus() != QProcess::NormalExit) return "quorrel " + command.first() + " crashed";
    if (p.exitCode() != 0) return lastLine(err);
  }
  return {};
}

// --- local batch ------------------------------------------------------------

struct Entry {
  const Job *job = nullptr;
  // Every entry is Waiting until startMore reaches it; stateName shows that state as "not run".
  enum State { Waiting, Running, Done, Skipped, Failed } state = Waiting;
  QString reason;
  double seconds = 0;
  double progress = 0;  // of the render, 0..1
  // The job's input digests, passed to every recordState call for this entry.
  QJsonObject inputs;
};

const char *stateName(Entry::State s) {
  switch (s) {
    case Entry::Waiting:
      return "not run";
    case Entry::Running:
      return "running";
    case Entry::Done:
      return "done";
    case Entry::Skipped:
      return "skipped";
    case Entry::Failed:
      return "failed";
  }
  return "";
}

// The cores this process may run on.
std::vector<int> allowedCpus() {
  std::vector<int> cpus;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cpus.push_back(c);
  if (cpus.empty())
    for (int c = 0; c < scene::RowPool::availableCores(); ++c) cpus.push_back(c);
  return cpus;
}

class LocalBatch {
 public:
  // Entries point into file.jobs, so the JobFile must outlive the batch and its job list must not
  // be resized.
  LocalBatch(const JobFile &file, int jobs) : file_(file), jobs_(jobs) {
    for (const Job &j : file.jobs) {
      Entry e;
      e.job = &j;
      entries_.push_back(e);
    }
    // Each render gets its own share of the cores (its CPU affinity), so its
    // row pool and libx264 size themselves to that share instead of every
    // render assuming the whole machine.
    const std::vector<int> cpus = allowedCpus();
    if (jobs_ > 1 && jobs_ <= int(cpus.size())) {
      for (int s = 0; s < jobs_; ++s) {
        std::vector<int> share;
        // Cores are dealt round-robin: with cores 0..7 and 3 jobs, the shares are {0,3,6}, {1,4,7}
        // and {2,5}. With one job, or more jobs than cores, there are no shares and children keep
        // this process's affinity.
        for (size_t c = size_t(s); c < cpus.size(); c += size_t(jobs_)) share.push_back(cpus[c]);
        shares_.push_back(share);
        freeShares_.push_back(s);
      }
    }
    tty_ = isatty(fileno(stderr));
  }

  // The 200 ms tick polls for an interrupt and terminates each running step once. While
  // cancelling, it leaves the loop when nothing runs. Finished steps and startMore drive
  // everything else.
  int run() {
    timer_.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (InterruptWatch::interrupted() && !cancelling_) {
        cancelling_ = true;
        for (auto &[process, index] : running_) process->terminate();
      }
      if (cancelling_ && running_.empty()) loop_.quit();
      showProgress(false);
    });
    tick.start(200);
    startMore();
    // startMore may already have called quit. exec is entered only while work remains, so an empty
    // or fully skipped batch returns at once.
    if (!running_.empty() || next_ < entries_.size()) loop_.exec();
    showProgress(true);
    return finish();
  }

  const std::vector<Entry> &entries() const { return entries_; }

 private:
  struct Running {
    std::unique_ptr<QProcess> process;
    size_t index;
  };

  void startMore() {
    // Skipped jobs and jobs whose steps cannot be planned take no slot, so one pass can go through
    // many entries. The digests are computed first because every outcome's record needs them.
    while (!cancelling_ && int(running_.size()) < jobs_ && next_ < entries_.size()) {
      const size_t i = next_++;
      Entry &e = entries_[i];
      e.inputs = inputDigests(*e.job);
      if (isUpToDate(*e.job, e.inputs)) {
        e.state = Entry::Skipped;
        e.reason = "up to date";
        report(e);
        continue;
      }
      auto steps = std::make_shared<Steps>();
      QString why;
      if (!planSteps(*e.job, renderArguments(*e.job), steps.get(), &why)) {
        fail(e, why);
        continue;
      }
      e.state = Entry::Running;
      recordState(*e.job, e.inputs, "running", {});
      // The job holds one share across all its steps. takeShare gives -1 when there are no shares
      // or none is free.
      startStep(i, steps, 0, takeShare());
    }
    if (running_.empty() && next_ >= entries_.size()) loop_.quit();
  }

  int takeShare() {
    if (freeShares_.empty()) return -1;
    const int s = freeShares_.back();
    freeShares_.pop_back();
    return s;
  }

  // steps is shared with the finished handler, which keeps the scratch folder alive until the last
  // step's process is gone.
  void startStep(size_t index, std::shared_ptr<Steps> steps, size_t step, int share) {
    auto process = std::make_unique<QProcess>();
    QProcess *p = process.get();
    if (share >= 0) {
      const std::vector<int> cpus = shares_[size_t(share)];
      // The modifier runs in the child before the program starts, so only that child is pinned to
      // the share.
      p->setChildProcessModifier([cpus] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cpus) CPU_SET(c, &set);
        sched_setaffinity(0, sizeof set, &set);
      });
    }
    // Each step gets its own buffer, trimmed to its last 8192 bytes, so a failure reason comes
    // from that step's output only.
    auto err = std::make_shared<QByteArray>();
    QObject::connect(p, &QProcess::readyReadStandardError, [this, p, err, index] {
      const QByteArray chunk = p->readAllStandardError();
      *err = (*err + chunk).right(8192);
      // Render progress lines ("rendering  42%  frame ...").
      const qsizetype at = chunk.lastIndexOf("rendering ");
      if (at >= 0) {
        // Only the last progress line in a chunk counts. " 42%  frame ..." after the 10 characters
        // of "rendering " simplifies to "42% frame ...", whose first word gives 0.42.
        const QList<QByteArray> words = chunk.mid(at + 10).simplified().split(' ');
        if (!words.isEmpty() && words[0].endsWith('%'))
          entries_[index].progress = words[0].chopped(1).toDouble() / 100.0;
      }
    });
    QObject::connect(p, &QProcess::finished,
                     [this, p, err, index, steps, step, share](int code, QProcess::ExitStatus status) {
                       Entry &e = entries_[index];
                       QString reason;
                       *err += p->readAllStandardError();
                       // While cancelling, every crash or non-zero exit is reported as "cancelled"
                       // instead of the step's own reason.
                       if (status != QProcess::NormalExit)
                         reason = cancelling_ ? "cancelled"
                                              : "quorrel " + steps->commands[step].first() + " crashed";
                       else if (code != 0)
                         reason = cancelling_ ? "cancelled" : lastLine(*err);
                       auto it = std::find_if(running_.begin(), running_.end(),
                                              [p](const Running &r) { return r.process.get() == p; });
                       std::unique_ptr<QProcess> finished = std::move(it->process);
                       running_.erase(it);
                       // The handler runs inside this process's own finished signal, so the
                       // process leaves running_ and is deleted later rather than at once.
                       finished.release()->deleteLater();
                       // A successful step chains straight into the next one with the same share.
                       // The share is returned and the entry settled only after the last step or a
                       // failure.
                       if (reason.isEmpty() && step + 1 < steps->commands.size() && !cancelling_) {
                         startStep(index, steps, step + 1, share);
                         return;
                       }
                       if (share >= 0) freeShares_.push_back(share);
                       // started_ is set at step 0 only, so seconds covers the lyrics import and
                       // the render together.
                       e.seconds = (timer_.elapsed() - started_[index]) / 1000.0;
                       if (reason.isEmpty()) {
                         e.state = Entry::Done;
                         recordState(*e.job, e.inputs, "done", {}, {{"seconds", e.seconds}});
                         report(e);
                       } else {
                         fail(e, reason);
                       }
                       // This refills the freed slot, and it quits the loop when nothing is
                       // running or waiting.
                       startMore();
                     });
    if (step == 0) started_[index] = timer_.elapsed();
    p->start(QCoreApplication::applicationFilePath(), steps->commands[step]);
    running_.push_back({std::move(process), index});
  }

  void fail(Entry &e, const QString &reason) {
    e.state = Entry::Failed;
    e.reason = reason;
    recordState(*e.job, e.inputs, "failed", reason);
    report(e);
  }

  void report(const Entry &e) {
    clearProgress();
    // A width of -7 left-aligns the state name in seven characters, so the job labels line up.
    QString line = QString("%1 %2").arg(stateName(e.state), -7).arg(jobLabel(*e.job));
    if (e.state == Entry::Done) line += QString(" (%1 s)").arg(e.seconds, 0, 'f', 1);
    if (!e.reason.isEmpty()) line += ": " + e.reason;
    say(line);
    showProgress(true);
  }

  void clearProgress() {
    // Carriage return plus erase-line removes the redrawn progress line before a normal line is
    // printed.
    if (tty_ && shown_) std::fprintf(stderr, "\r\033[K");
  }

  void showProgress(bool force) {
    const qint64 ms = timer_.elapsed();
    // Unforced calls redraw at most every 500 ms; lastShownMs_ starts at -1000 so the first tick
    // draws.
    if (!force && ms - lastShownMs_ < 500) return;
    lastShownMs_ = ms;
    int finished = 0, toRender = 0;
    double renderedWork = 0;
    for (const Entry &e : entries_) {
      // finished counts entries that are neither waiting nor running: running ones are counted,
      // then taken back off.
      if (e.state != Entry::Waiting) ++finished;
      if (e.state == Entry::Running) --finished;
      if (e.state == Entry::Skipped) continue;
      ++toRender;
      if (e.state == Entry::Done || e.state == Entry::Failed) renderedWork += 1;
      if (e.state == Entry::Running) renderedWork += e.progress;
    }
    // Time left from the work done so far, skipped jobs not counted.
    const double fraction = toRender > 0 ? renderedWork / toRender : 1;
    // Example: 4 jobs with 1 skipped, 1 done, 1 running at 50% and 1 waiting give toRender 3, work
    // 1.5 and fraction 0.5. After 60 s, that leaves 60 s. Below 1% done, -1 is passed instead of
    // an estimate.
    const double left = fraction > 0.01 ? ms / 1000.0 * (1 - fraction) / fraction : -1;
    const QString counts = QString("batch: %1 of %2 jobs finished, %3 running")
                               .arg(finished)
                               .arg(entries_.size())
                               .arg(running_.size());
    const QString line = counts + ", " + cli::clock(left) + " left";
    // On a terminal the line is redrawn in place; in a log, a line each time
    // a job starts or ends.
    if (tty_) {
      std::fprintf(stderr, "\r%s\033[K", line.toLocal8Bit().constData());
      shown_ = true;
    } else if (counts != lastCounts_) {
      std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
    // lastCounts_ is updated on every call, so a log gets a line only when the counts change.
    lastCounts_ = counts;
    std::fflush(stderr);
  }

  int finish() {
    if (tty_ && shown_) std::fprintf(stderr, "\n");
    return 0;
  }

  const JobFile &file_;
  int jobs_;
  std::vector<Entry> entries_;
  std::map<size_t, qint64> started_;
  std::vector<Running> running_;
  std::vector<std::vector<int>> shares_;
  std::vector<int> freeShares_;
  size_t next_ = 0;
  QEventLoop loop_;
  QElapsedTimer timer_;
  bool cancelling_ = false;
  bool tty_ = false;
  bool shown_ = false;
  qint64 lastShownMs_ = -1000;
  QString lastCounts_;
};

// --- summary and report -----------------------------------------------------

struct Tally {
  // other counts jobs not run, or still running, when the batch stopped; in status it also takes
  // stale jobs.
  int done = 0, skipped = 0, failed = 0, other = 0;
};

bool writeReport(const QString &path, const QJsonObject &report, QString *error) {
  QSaveFile f(path);
  // QSaveFile writes to a temporary file and replaces the report only on commit, so a failed write
  // leaves any earlier report in place.
  if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(report).toJson()) < 0 || !f.commit()) {
    *error = "cannot write the report '" + path + "': " + f.errorString();
    return false;
  }
  return true;
}

QJsonObject makeReport(const JobFile &file, const QJsonArray &jobs, const Tally &t) {
  QJsonObject summary{
      {"jobs", int(jobs.size())}, {"done", t.done}, {"skipped", t.skipped}, {"failed", t.failed}};
  if (t.other) summary["unfinished"] = t.other;
  return {{"job_file", file.path}, {"summary", summary}, {"jobs", jobs}};
}

void printSummary(const Tally &t, int total, const QStringList &failures) {
  QString line = QString("batch: %1 jobs: %2 done, %3 skipped, %4 failed")
                     .arg(total)
                     .arg(t.done)
                     .arg(t.skipped)
                     .arg(t.failed);
  if (t.other) line += QString(", %1 not finished").arg(t.other);
  say(line);
  for (const QString &f : failures) say("  failed " + f);
}

}  // namespace

// --- the status of a batch, from the records ----------------------------------

int status(const JobFile &file, const QString &reportPath) {
  // Reads each job's record instead of running anything. A "done" record counts only while
  // isUpToDate still holds; otherwise the job becomes stale, and the reason tells a changed input
  // from a missing output.
  QJsonArray jobs;
  Tally t;
  QStringList failures;
  for (const Job &job : file.jobs) {
    const QJsonObject inputs = inputDigests(job);
    const auto record = readSidecar(job.output);
    QString state = record ? record->value("state").toString() : "not run";
    QString reason = record ? record->value("reason").toString() : QString();
    if (state == "done" && !isUpToDate(job, inputs)) {
      state = "stale";
      reason =
          QFileInfo(job.output).isFile() ? "the inputs changed since it was rendered" : "the output is gone";
    }
    // Stale, running and never-run jobs all land in other, and nothing here counts as skipped.
    if (state == "done")
      ++t.done;
    else if (state == "failed")
      ++t.failed, failures << jobLabel(job) + ": " + reason;
    else
      ++t.other;
    QJsonObject o = describe(job);
    o["status"] = state;
    if (!reason.isEmpty()) o["reason"] = reason;
    if (record && record->contains("slurm_job")) o["slurm_job"] = record->value("slurm_job");
    if (record && record->contains("seconds")) o["seconds"] = record->value("seconds");
    jobs.append(o);
    QString line = QString("%1 %2").arg(state, -8).arg(jobLabel(job));
    if (!reason.isEmpty()) line += ": " + reason;
    say(line);
  }
  QString line = QString("batch: %1 jobs: %2 done, %3 failed, %4 not done")
                     .arg(file.jobs.size())
                     .arg(t.done)
                     .arg(t.failed)
                     .arg(t.other);
  say(line);
  QString error;
  if (!reportPath.isEmpty() && !writeReport(reportPath, makeReport(file, jobs, t), &error))
    return cli::fail(kName, error);
  // Only failures give exit status 1 here; unfinished or stale jobs do not.
  return t.failed ? 1 : 0;
}

namespace {

// --- options ------------------------------------------------------------------

struct Options {
  QString jobFile;
  QString report;
  // 0 means no --jobs was given, and run derives a count from the cores.
  int jobs = 0;
  bool dryRun = false;
  bool status = false;
  bool slurm = false;
  SlurmOptions slurmOptions;
  // Set by --run-task, which runs one task of a plan instead of reading a job file.
  QString taskPlan;
  int taskIndex = -1;
};

bool parse(const QStringList &args, Options *o, QString *error) {
  auto number = [&](const QString &name, const QString &v, int min, int *out) {
    bool ok = false;
    *out = v.toInt(&ok);
    if (!ok || *out < min) {
      *error = QString("%1 needs a whole number of at least %2, got '%3'").arg(name).arg(min).arg(v);
      return false;
    }
    return true;
  };
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    // Everything after -- goes to sbatch as extra options and ends parsing.
    if (a == "--") {
      o->slurmOptions.extra = args.mid(i + 1);
      break;
    }
    static const QStringList withValue = {"--jobs",        "--report",     "--partition", "--time",
                                          "--max-running", "--split-over", "--parts",     "--run-task"};
    // Checked before the branches, so each ++i below has a value to read. --run-task needs a
    // second value, checked in its own branch.
    if (withValue.contains(a) && i + 1 >= args.size()) {
      *error = a + " needs a value";
      return false;
    }
    if (a == "--jobs") {
      if (!number(a, args[++i], 1, &o->jobs)) return false;
    } else if (a == "--report") {
      o->report = args[++i];
    } else if (a == "--dry-run") {
      o->dryRun = true;
    } else if (a == "--status") {
      o->status = true;
    } else if (a == "--slurm") {
      o->slurm = true;
    } else if (a == "--wait") {
      o->slurmOptions.wait = true;
    } else if (a == "--partition") {
      o->slurmOptions.partition = args[++i];
    } else if (a == "--time") {
      o->slurmOptions.time = args[++i];
    } else if (a == "--max-running") {
      if (!number(a, args[++i], 1, &o->slurmOptions.maxRunning)) return false;
    } else if (a == "--split-over") {
      int s = 0;
      if (!number(a, args[++i], 1, &s)) return false;
      o->slurmOptions.splitOverSeconds = s;
    } else if (a == "--parts") {
      if (!number(a, args[++i], 2, &o->slurmOptions.parts)) return false;
    } else if (a == "--run-task") {
      if (i + 2 >= args.size()) {
        *error = "--run-task needs a plan and a task number";
        return false;
      }
      o->taskPlan = args[++i];
      if (!number(a, args[++i], 0, &o->taskIndex)) return false;
    } else if (a.startsWith('-')) {
      *error = "unknown option '" + a + "' (see quorrel batch --help)";
      return false;
    } else if (o->jobFile.isEmpty()) {
      o->jobFile = a;
    } else {
      *error = "one job file at a time, got '" + o->jobFile + "' and '" + a + "'";
      return false;
    }
  }
  if (o->jobFile.isEmpty() && o->taskPlan.isEmpty()) {
    *error = "name the job file (see quorrel batch --help)";
    return false;
  }
  return true;
}

int run(const QStringList &args) {
  Options o;
  QString error;
  // Bad options and an unreadable job file pass 2 to cli::fail.
  if (!parse(args, &o, &error)) return cli::fail(kName, error, 2);
  // The modes are tried in this order, so --run-task wins over everything else, and --status and
  // --dry-run win over --slurm.
  if (!o.taskPlan.isEmpty()) return runTask(o.taskPlan, o.taskIndex);

  JobFile file;
  if (!readJobFile(o.jobFile, &file, &error)) return cli::fail(kName, error, 2);
  if (o.status) return status(file, o.report);

  if (o.dryRun) {
    for (const Job &job : file.jobs) {
      // A dry run uses the same digests and up-to-date test as a real run, but starts no process.
      const bool skip = isUpToDate(job, inputDigests(job));
      say(QString("%1 %2").arg(skip ? "skip" : "render", -7).arg(jobLabel(job)) +
          (skip ? ": up to date"
                : ": quorrel render " + renderArguments(job).join(' ') +
                      (job.lyrics.isEmpty() ? QString()
                                            : " (after importing the lyrics " + job.lyrics + ")")));
    }
    return 0;
  }
  if (o.slurm) return submit(file, o.slurmOptions, o.report);

  const int cores = int(allowedCpus().size());
  // Without --jobs, the count is the allowed cores divided by kCoresPerRender, but at least 1.
  const int jobs = o.jobs > 0 ? o.jobs : std::max(1, cores / kCoresPerRender);
  std::fprintf(stderr, "batch: %zu jobs from %s, %d at a time\n", file.jobs.size(),
               QFileInfo(file.path).fileName().toLocal8Bit().constData(), jobs);
  LocalBatch batch(file, jobs);
  {
    // Ctrl-C cancels the renders running and starts no more.
    const cli::InterruptWatch interrupts;
    // The interrupt watch lives only while the batch runs.
    batch.run();
  }

  QJsonArray jobsJson;
  Tally t;
  QStringList failures;
  for (const Entry &e : batch.entries()) {
    QJsonObject j = describe(*e.job);
    j["status"] = stateName(e.state);
    if (!e.reason.isEmpty()) j["reason"] = e.reason;
    if (e.state == Entry::Done) j["seconds"] = e.seconds;
    jobsJson.append(j);
    if (e.state == Entry::Done)
      ++t.done;
    else if (e.state == Entry::Skipped)
      ++t.skipped;
    else if (e.state == Entry::Failed)
      ++t.failed, failures << jobLabel(*e.job) + ": " + e.reason;
    else
      ++t.other;
  }
  printSummary(t, int(file.jobs.size()), failures);
  if (!o.report.isEmpty() && !writeReport(o.report, makeReport(file, jobsJson, t), &error))
    return cli::fail(kName, error);
  // An interrupt gives 130 whatever the outcome; otherwise failed or unfinished jobs give 1.
  if (InterruptWatch::interrupted()) return 130;
  return t.failed || t.other ? 1 : 0;
}

cli::Command::Register reg(
    {kName, "render the movies of a job file, here or on a Slurm cluster",
     "usage: quorrel batch JOBS [--jobs N] [--report FILE] [--dry-run]\n"
     "       quorrel batch JOBS --slurm [--partition P] [--time T] [--max-running N]\n"
     "                     [--split-over SECONDS] [--parts N] [--report FILE] [--wait]\n"
     "                     [-- SBATCH-OPTIONS...]\n"
     "       quorrel batch --status JOBS [--report FILE]\n\n"
     "JOBS is a CSV file with a header row, or a JSON array of objects, with the keys\n"
     "  song      the song (a path; relative paths start at the job file's folder)\n"
     "  theme     theme number (render --help) } a song and a theme, or a project\n"
     "  project   a saved project's name        } (with a song: its look on that song)\n"
     "  output    the movie to write\n"
     "  quality   0, 1 or 2 (optional)         target  an export target (render --for)\n"
     "  state     a state file (optional)      lyrics  a lyrics file (optional; goes to\n"
     "                                          the text parameter lyrics_param, default\n"
     "                                          \"Text 1\", of a copy of the values)\n"
     "A malformed job file is refused, with its line, before anything runs. Each job\n"
     "runs `quorrel render`; several at once, each on its own share of the cores\n"
     "(default: one per two cores). A rerun skips jobs whose output is complete and\n"
     "whose inputs (song, values, settings, options) are unchanged: a record beside\n"
     "each output (.NAME.quorrel-job) keeps their digests and the output's size.\n"
     "One job's failure does not stop the others; the exit status is then 1.\n\n"
     "  --jobs N        renders at once\n"
     "  --report FILE   a JSON report of every job's outcome\n"
     "  --dry-run       list what would be rendered or skipped\n"
     "  --status        summarise the batch from the records beside the outputs\n"
     "  --slurm         submit the batch to Slurm as one job array (sbatch); outputs\n"
     "                  go to the paths given, so they must be on a shared folder\n"
     "  --partition P, --time T  passed to sbatch; anything after -- too\n"
     "  --max-running N at most N tasks of the array at once (default 32)\n"
     "  --split-over S  with --slurm, songs longer than S seconds (default 600) are\n"
     "                  rendered as parts on several nodes and joined\n"
     "  --parts N       how many parts (default: one per started S seconds)\n"
     "  --wait          wait for the Slurm jobs to end, then summarise\n"
     "Cancel a submitted batch with scancel (its job ids are printed).",
     run});

}  // namespace

// A Slurm task: one job (or one part of a long one, or the join of its
// parts), with the same skip rule and records as a local batch.
QString runJobSteps(const Job &job, const QStringList &renderArgs) {
  // Plans and runs the steps synchronously; an empty result means every step succeeded.
  Steps steps;
  QString error;
  if (!planSteps(job, renderArgs, &steps, &error)) return error;
  return runStepsNow(steps);
}

QString runQuorrelNow(const QStringList &args) {
  // A single command run through runStepsNow, so its output is echoed and its failure reason found
  // the same way.
  Steps steps;
  steps.commands.push_back(args);
  return runStepsNow(steps);
}

}  // namespace cli::batch
