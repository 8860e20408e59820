// The worker pool runs every part of a job exactly once, on however many threads, for jobs
// of any size one after another.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "base/worker_pool.h"

namespace velkor {
namespace {

TEST(WorkerPool, RunsEveryPartOnceWhateverTheThreadsAndSizes) {
    for (const size_t threads : {1, 2, 4}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        std::vector<std::atomic<int>> runs(1000);
        // Jobs back to back, some smaller than the pool: a late worker must claim nothing of
        // the next one.
        for (int round = 0; round < 200; ++round) {
            const size_t count = static_cast<size_t>(round * 37 % 1000);
            auto part = [&](size_t i) { runs[i].fetch_add(1); };
            pool.run(count, part);
            for (size_t i = 0; i < runs.size(); ++i)
                ASSERT_EQ(runs[i].exchange(0), i < count ? 1 : 0)
                    << threads << " threads, " << count << " parts, part " << i;
        }
    }
}

} // namespace
} // namespace velkor
