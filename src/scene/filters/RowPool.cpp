#include "scene/filters/RowPool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace scene {

namespace {

// One call of run(): threads take bands from `next` until none are left.
struct Job {
  const std::function<void(int, int)> *work = nullptr;
  int rows = 0;
  int bandRows = 1;
  int bands = 0;
  int seats = 0;  // workers that may still join (guarded by the pool mutex)
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex doneMutex;
  std::condition_variable doneCv;

  void help() {
    for (;;) {
      const int band = next.fetch_add(1);
      if (band >= bands) return;
      const int y0 = band * bandRows;
      (*work)(y0, std::min(rows, y0 + bandRows));
      if (done.fetch_add(1) + 1 == bands) {
        std::lock_guard lock(doneMutex);
        doneCv.notify_all();
      }
    }
  }
};

}  // namespace

struct RowPool::Impl {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<Job>> queue;
  std::vector<std::thread> workers;
  bool stopping = false;
  std::atomic<int> reserved{0};

  void workerLoop() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || !queue.empty(); });
        if (stopping) return;
        job = queue.front();
        if (--job->seats <= 0) queue.pop_front();
      }
      job->help();
    }
  }
};

RowPool &RowPool::shared() {
  static RowPool pool;
  return pool;
}

int RowPool::availableCores() {
  // The cores this process may run on (taskset, cgroups' cpusets), which can
  // be fewer than the machine has.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

RowPool::RowPool() : impl_(new Impl) {
  const int cores = availableCores();
  for (int i = 1; i < cores; ++i) impl_->workers.emplace_back([this] { impl_->workerLoop(); });
}

RowPool::~RowPool() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  for (auto &t : impl_->workers) t.join();
  delete impl_;
}

int RowPool::maxThreads() const {
  return static_cast<int>(impl_->workers.size()) + 1;
}

int RowPool::defaultThreads() const {
  return std::max(1, maxThreads() - impl_->reserved.load());
}

RowPool::Reservation::Reservation(int cores) : cores_(std::max(0, cores)) {
  RowPool::shared().impl_->reserved += cores_;
}

RowPool::Reservation::~Reservation() {
  RowPool::shared().impl_->reserved -= cores_;
}

void RowPool::run(int rows, int threads, const std::function<void(int, int)> &work) {
  if (rows <= 0) return;
  const int useThreads = std::clamp(threads <= 0 ? defaultThreads() : threads, 1, maxThreads());
  if (useThreads == 1 || rows == 1) {
    work(0, rows);
    return;
  }
  // A few bands per thread so that uneven rows (a lens in one corner) still
  // spread over all threads.
  auto job = std::make_shared<Job>();
  job->work = &work;
  job->rows = rows;
  job->bands = std::min(rows, useThreads * 4);
  job->bandRows = (rows + job->bands - 1) / job->bands;
  job->bands = (rows + job->bandRows - 1) / job->bandRows;
  job->seats = std::min(useThreads - 1, job->bands - 1);
  if (job->seats > 0) {
    {
      std::lock_guard lock(impl_->mutex);
      impl_->queue.push_back(job);
    }
    if (job->seats == 1)
      impl_->wake.notify_one();
    else
      impl_->wake.notify_all();
  }
  job->help();
  {
    // Workers that have not joined yet are not needed any more.
    std::lock_guard lock(impl_->mutex);
    std::erase(impl_->queue, job);
  }
  std::unique_lock lock(job->doneMutex);
  job->doneCv.wait(lock, [&] { return job->done.load() == job->bands; });
}

}  // namespace scene
