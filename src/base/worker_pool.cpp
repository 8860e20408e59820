// The worker threads and how they take a job's parts: spinning briefly for the next job, then
// sleeping until one comes.
#include "base/worker_pool.h"

#include <algorithm>
#include <chrono>

namespace velkor {

namespace {

// How long a worker that has run out of parts looks for the next job before it sleeps: a
// block's jobs follow each other within this, while waking a sleeping thread on a busy
// machine can take longer than a job.
constexpr std::chrono::microseconds kSpinBeforeSleep{2000};

} // namespace

WorkerPool::WorkerPool(size_t threads) : shares_(std::max<size_t>(threads, 1)) {
    workers_.reserve(shares_.size() - 1);
    for (size_t i = 1; i < shares_.size(); ++i) workers_.emplace_back([this, i] { work(i); });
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
        const uint64_t first = static_cast<uint64_t>(job.generation) << 32;
        for (size_t owner = 0; owner < shares_.size(); ++owner)
            shares_[owner].next.store(first + (owner == 0 ? 0 : share_end(owner - 1, count)),
                                      std::memory_order_release);
        generation_.store(job.generation, std::memory_order_release);
    }
    start_.notify_all();
    take_parts(job, 0);
    if (remaining_.load(std::memory_order_acquire) == 0) return;
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return remaining_.load(std::memory_order_acquire) == 0; });
}

void WorkerPool::take_parts(const Job& job, size_t self) {
    for (size_t k = 0; k < shares_.size(); ++k) take_share(job, (self + k) % shares_.size());
}

void WorkerPool::take_share(const Job& job, size_t owner) {
    const uint64_t first = static_cast<uint64_t>(job.generation) << 32;
    const uint64_t end = first + share_end(owner, job.count);
    std::atomic<uint64_t>& next = shares_[owner].next;
    uint64_t ticket = next.load(std::memory_order_acquire);
    for (;;) {
        if ((ticket & ~0xffffffffULL) != first || ticket >= end) return;
        if (!next.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel)) continue;
        job.part(job.context, static_cast<size_t>(ticket - first));
        if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const std::lock_guard lock(mutex_);
            finished_.notify_one();
        }
        ticket = next.load(std::memory_order_acquire);
    }
}

void WorkerPool::work(size_t self) {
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
        take_parts(job, self);
    }
}

} // namespace velkor
