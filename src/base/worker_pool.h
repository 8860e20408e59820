// A fixed set of threads that share one job with the caller, for work that splits into
// independent parts every block (the channels of a wide band). Started once; running a job
// allocates nothing. A job never waits for a worker that is slow to wake: the caller takes
// whatever parts nobody has claimed. Jobs come in bursts (several a block), so a worker
// that has finished one spins a little before it sleeps, ready for the next.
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

    // Calls job(i) once for every i below `count`, spread over the threads as each becomes
    // free; returns when all calls are done.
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
    void run_parts(size_t count, void* context, Part part);
    // Runs parts of `job` while any is left unclaimed.
    void take_parts(const Job& job);
    void work();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable finished_;
    Job job_; // the latest, under the mutex
    bool stopping_ = false;
    // The job's generation (high half) and its next unclaimed part (low half), so that a
    // worker still holding an older job claims nothing of the new one.
    std::atomic<uint64_t> next_{0};
    std::atomic<uint32_t> remaining_{0};  // parts of the current job not yet done
    std::atomic<uint32_t> generation_{0}; // of the latest job, for workers that spin
};

} // namespace velkor
