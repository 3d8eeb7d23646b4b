#pragma once
// A small process-wide pool of worker threads that splits a picture's rows
// into bands and shades them in parallel. The calling thread works on the
// bands too, so a call never waits idle, and several callers (the preview and
// an export, or parallel tests) may submit work at the same time.
#include <functional>

namespace scene {

class RowPool {
 public:
  // The shared pool: one worker fewer than the machine has cores (the caller
  // is the last one).
  static RowPool &shared();

  // Threads that can take part in one run (workers + the caller), at least 1.
  int maxThreads() const;

  // Calls work(firstRow, endRow) for bands that cover [0, rows) exactly once
  // and returns when all are done. threads caps how many threads take part
  // (0 or less: all of them; 1: everything runs on the caller, in order).
  void run(int rows, int threads, const std::function<void(int, int)> &work);

  ~RowPool();
  RowPool(const RowPool &) = delete;
  RowPool &operator=(const RowPool &) = delete;

 private:
  RowPool();
  struct Impl;
  Impl *impl_;
};

}  // namespace scene
