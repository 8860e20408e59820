// The worker threads and how they take a job's parts: spinning briefly for the next job, then
// sleeping until one comes.
#include "base/worker_pool.h"

#include <chrono>

namespace velkor {

namespace {

// How long a worker that has run out of parts looks for the next job before it sleeps: a
// block's jobs follow each other within this, while waking a sleeping thread on a busy
// machine can take longer than a job.
constexpr std::chrono::microseconds kSpinBeforeSleep{2000};

} // namespace

WorkerPool::WorkerPool(size_t threads) {
    for (size_t i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::run_parts(size_t count, void* context, Part part) {
    if (workers_.empty() || count < 2) {
        for (size_t i = 0; i < count; ++i) part(context, i);
        return;
    }
    Job job;
    {
        const std::lock_guard lock(mutex_);
        job = {context, part, static_cast<uint32_t>(count), job_.generation + 1};
        job_ = job;
        remaining_.store(job.count, std::memory_order_relaxed);
        next_.store(static_cast<uint64_t>(job.generation) << 32, std::memory_order_release);
        generation_.store(job.generation, std::memory_order_release);
    }
    start_.notify_all();
    take_parts(job);
    if (remaining_.load(std::memory_order_acquire) == 0) return;
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return remaining_.load(std::memory_order_acquire) == 0; });
}

void WorkerPool::take_parts(const Job& job) {
    const uint64_t first = static_cast<uint64_t>(job.generation) << 32;
    uint64_t ticket = next_.load(std::memory_order_acquire);
    for (;;) {
        if ((ticket & ~0xffffffffULL) != first || (ticket & 0xffffffffULL) >= job.count) return;
        if (!next_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel)) continue;
        job.part(job.context, static_cast<size_t>(ticket - first));
        if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const std::lock_guard lock(mutex_);
            finished_.notify_one();
        }
        ticket = next_.load(std::memory_order_acquire);
    }
}

void WorkerPool::work() {
    uint32_t seen = 0;
    for (;;) {
        const auto spin_until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
        while (generation_.load(std::memory_order_acquire) == seen &&
               std::chrono::steady_clock::now() < spin_until)
            std::this_thread::yield();
        Job job;
        {
            std::unique_lock lock(mutex_);
            start_.wait(lock, [&] { return stopping_ || job_.generation != seen; });
            if (stopping_) return;
            job = job_;
            seen = job.generation;
        }
        take_parts(job);
    }
}

} // namespace velkor
