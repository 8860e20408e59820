// The worker pool runs every part of a job exactly once, on however many threads, for jobs
// of any size one after another, each thread its own share first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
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

// Each thread runs its own share of a job first (the caller the first half of the parts, the
// worker the second), so a part's data stays with one thread from job to job: while the
// caller is held in part 0, the worker starts on part 2, its own, and only then may take
// part 1 from the caller's share.
TEST(WorkerPool, EachThreadRunsItsOwnShareOfThePartsFirst) {
    WorkerPool pool(2);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::thread::id> ran_on(4);
        std::vector<int> started(4);
        std::atomic<int> next_start{0};
        std::atomic<bool> last_done{false};
        auto part = [&](size_t i) {
            started[i] = next_start++;
            ran_on[i] = std::this_thread::get_id();
            if (i == 3) last_done = true;
            if (i != 0) return;
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!last_done && std::chrono::steady_clock::now() < give_up)
                std::this_thread::yield();
        };
        pool.run(4, part);
        const std::thread::id caller = std::this_thread::get_id();
        EXPECT_EQ(ran_on[0], caller) << "round " << round;
        EXPECT_NE(ran_on[2], caller) << "round " << round;
        EXPECT_NE(ran_on[3], caller) << "round " << round;
        if (ran_on[1] != caller) {
            EXPECT_LT(started[2], started[1]) << "round " << round;
        }
    }
}

} // namespace
} // namespace velkor
