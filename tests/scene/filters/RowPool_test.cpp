// The shared row pool: every row shaded exactly once, the thread cap, and
// cores set aside for an encoder while a reservation lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "scene/filters/RowPool.h"

using scene::RowPool;

TEST(RowPool, CoversEveryRowOnceWithAnyThreadCount) {
  // Thread counts from 0 up to 64 meet row counts as small as 1, so more threads than rows must
  // still split the work without gaps or overlaps.
  for (int threads : {0, 1, 2, 64}) {
    for (int rows : {1, 7, 1080}) {
      // Atomic counters because the callback may run on several threads at once.
      std::vector<std::atomic<int>> hits(static_cast<size_t>(rows));
      RowPool::shared().run(rows, threads, [&](int y0, int y1) {
        // Each call gets a half-open range: rows y0 up to but not including y1.
        for (int y = y0; y < y1; ++y) ++hits[static_cast<size_t>(y)];
      });
      // Each row must be hit exactly once; a zero means a gap and a two means an overlap.
      for (int y = 0; y < rows; ++y)
        ASSERT_EQ(hits[static_cast<size_t>(y)].load(), 1) << rows << " rows, row " << y;
    }
  }
}

TEST(RowPool, OneThreadRunsOnTheCaller) {
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  RowPool::shared().run(100, 1,
                        [&](int, int) { elsewhere = elsewhere || std::this_thread::get_id() != caller; });
  EXPECT_FALSE(elsewhere);
}

TEST(RowPool, ReservationsLeaveCoresToOtherWork) {
  RowPool &pool = RowPool::shared();
  const int all = pool.maxThreads();
  EXPECT_GE(all, 1);
  EXPECT_LE(all, RowPool::availableCores());
  // With no reservation alive, the default uses every thread the pool allows.
  EXPECT_EQ(pool.defaultThreads(), all);
  {
    const RowPool::Reservation one(1);
    // A reservation lowers the default by its count but never below 1: with 8 threads it gives 7,
    // with 1 thread it stays 1.
    EXPECT_EQ(pool.defaultThreads(), std::max(1, all - 1));
    {
      // More than there are: the caller still shades its rows.
      const RowPool::Reservation many(all + 5);
      EXPECT_EQ(pool.defaultThreads(), 1);
      std::mutex m;
      std::set<std::thread::id> seen;
      // A thread count of 0 follows the default, which is 1 here, so a single thread id is
      // expected.
      RowPool::shared().run(64, 0, [&](int, int) {
        std::lock_guard lock(m);
        seen.insert(std::this_thread::get_id());
      });
      EXPECT_EQ(seen.size(), 1u);
    }
    // Leaving a scope ends its reservation and gives its cores back.
    EXPECT_EQ(pool.defaultThreads(), std::max(1, all - 1));
  }
  EXPECT_EQ(pool.defaultThreads(), all);
}
