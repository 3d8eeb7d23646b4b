#pragma once
// `quorrel batch --slurm`: the batch as Slurm jobs, through sbatch. Whole
// jobs form one job array; a song longer than a threshold becomes an array
// of parts (`quorrel render --segment K/N`) and a join job that runs once
// they have all succeeded. Each task runs `quorrel batch --run-task PLAN I`,
// which keeps the same records (and skip rule) as a local batch.
#include <QString>
#include <QStringList>

#include "cli/BatchJobs.h"

namespace cli::batch {

// Cores one render is given: its drawing thread with the row pool's bands,
// two colour converters and libx264 work in step, so a render needs more
// than one core, and two cores a render is the estimate used (bench/batch.sh
// measures a batch against one render after another). A local batch runs one
// render per this many cores, each on its own cores; a Slurm task asks for
// this many.
constexpr int kCoresPerRender = 2;

struct SlurmOptions {
  QString partition;
  QString time;
  QStringList extra;  // further sbatch options, passed as given
  int maxRunning = 32;
  double splitOverSeconds = 600;
  int parts = 0;  // 0: one part per started splitOverSeconds
  bool wait = false;
};

// Submits the jobs that are not up to date; returns the exit status.
int submit(const JobFile &file, const SlurmOptions &options, const QString &reportPath);

// Runs task `index` of a submitted plan; returns the exit status.
int runTask(const QString &planPath, int index);

// How many parts a song of `seconds` is rendered in (1: not split).
int partsFor(double seconds, const SlurmOptions &options);

// Defined with the local batch: run a job's steps (lyrics, then render with
// the given arguments), or any quorrel command, to the end. Empty on
// success, else the reason.
QString runJobSteps(const Job &job, const QStringList &renderArgs);
QString runQuorrelNow(const QStringList &args);
// Prints the status of every job from its record; the exit status.
int status(const JobFile &file, const QString &reportPath);

}  // namespace cli::batch
