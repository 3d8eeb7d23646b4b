#pragma once
// A small process-wide pool of worker threads that splits a picture's rows
// into bands and shades them in parallel. The calling thread works on the
// bands too, so a call never waits idle, and several callers (the preview and
// an export, or parallel tests) may submit work at the same time.
#include <QtGlobal>
#include <functional>

namespace scene {

class RowPool {
 public:
  // The shared pool: one worker fewer than the process has cores to run on
  // (the caller is the last one).
  static RowPool &shared();

  // Cores the process may use (its CPU affinity), at least 1.
  static int availableCores();

  // Threads that can take part in one run (workers + the caller), at least 1.
  int maxThreads() const;
  // Threads a run that asks for "all" gets: maxThreads() less the cores
  // reserved for other work, at least 1.
  int defaultThreads() const;

  // Sets cores aside for other busy threads (an export's encoder) while it
  // lives, so that the rows and those threads share the machine instead of
  // both trying to fill it. Reservations add up.
  class Reservation {
   public:
    explicit Reservation(int cores);
    ~Reservation();
    Q_DISABLE_COPY(Reservation)

   private:
    int cores_;
  };

  // Calls work(firstRow, endRow) for bands that cover [0, rows) exactly once
  // and returns when all are done. threads caps how many threads take part
  // (0 or less: defaultThreads(); 1: everything runs on the caller, in order).
  void run(int rows, int threads, const std::function<void(int, int)> &work);

  ~RowPool();
  Q_DISABLE_COPY(RowPool)

 private:
  RowPool();
  struct Impl;
  Impl *impl_;
};

}  // namespace scene
