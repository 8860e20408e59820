// A fixed set of threads that share one job with the caller, for work that splits into
// independent parts every block (the channels of a wide band). Started once; running a job
// allocates nothing. Each thread first runs its own share of the parts, the same share of
// every job of the same size, so that a part's data (a channel's decoder) stays in that
// thread's cache from block to block; then it takes what is left of the others'. A job never
// waits for a worker that is slow to wake: the caller takes whatever parts nobody has claimed.
// Jobs come in bursts (several a block), so a worker that has finished one spins a little
// before it sleeps, ready for the next.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace velkor {

class WorkerPool {
public:
    // `threads` in all, the caller's included: 1 starts none and runs every job alone.
    explicit WorkerPool(size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    size_t threads() const { return workers_.size() + 1; }

    // Calls job(i) once for every i below `count`, each thread its own share first, then
    // what is left of the others'; returns when all calls are done.
    template <class Job> void run(size_t count, Job& job) {
        run_parts(count, &job, [](void* context, size_t i) { (*static_cast<Job*>(context))(i); });
    }

private:
    using Part = void (*)(void* context, size_t index);
    struct Job {
        void* context = nullptr;
        Part part = nullptr;
        uint32_t count = 0;
        uint32_t generation = 0;
    };
    // The next unclaimed part of one thread's share: the job's generation (high half) and the
    // part (low half), so that a worker still holding an older job claims nothing of the new
    // one. A cache line each, as the threads claim at once.
    struct alignas(64) Share {
        std::atomic<uint64_t> next{0};
    };
    void run_parts(size_t count, void* context, Part part);
    // Thread `self`'s share first, then the others', while any part is left unclaimed.
    void take_parts(const Job& job, size_t self);
    // Runs the parts of one share while any is left unclaimed.
    void take_share(const Job& job, size_t owner);
    size_t share_end(size_t owner, size_t count) const { return (owner + 1) * count / threads(); }
    void work(size_t self);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable finished_;
    Job job_; // the latest, under the mutex
    bool stopping_ = false;
    std::vector<Share> shares_;           // one per thread, the caller's first
    std::atomic<uint32_t> remaining_{0};  // parts of the current job not yet done
    std::atomic<uint32_t> generation_{0}; // of the latest job, for workers that spin
};

} // namespace velkor
