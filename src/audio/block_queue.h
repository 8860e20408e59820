// Capture blocks from the audio library's callback thread to the GUI thread: one producer,
// one consumer, no locks. Every slot is allocated when the queue is made, so sending never
// touches the heap. When the consumer falls so far behind that every slot is full, newer
// audio is dropped and counted instead of growing the queue.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velkor {

// How much audio the queue holds before it drops: enough for the longest stall of the
// frame cycle that is worth catching up on (a file dialog left open drops the rest).
constexpr double kBlockQueueSeconds = 30.0;

class BlockQueue {
public:
    // `slot_count` blocks of at most `slot_frames` samples each.
    BlockQueue(size_t slot_count, size_t slot_frames);
    BlockQueue(const BlockQueue&) = delete;
    BlockQueue& operator=(const BlockQueue&) = delete;

    // Producer side. `claim` gives the next free slot to write into (empty when the queue
    // is full); `publish` hands its first `count` samples to the consumer.
    std::span<float> claim();
    void publish(size_t count);
    void count_dropped(size_t samples);

    // Consumer side: the oldest block, if any, and its release after use.
    bool empty() const;
    std::span<const float> front() const;
    void pop();

    // Consumer side: calls `use` with every waiting block in order and releases them.
    template <class Use> size_t drain(Use&& use) {
        size_t blocks = 0;
        while (!empty()) {
            use(front());
            pop();
            ++blocks;
        }
        return blocks;
    }

    size_t slot_count() const { return slots_.size(); }
    size_t slot_frames() const { return slot_frames_; }
    uint64_t dropped_samples() const { return dropped_.load(std::memory_order_relaxed); }

private:
    std::vector<std::vector<float>> slots_;
    std::vector<size_t> sizes_;
    size_t slot_frames_;
    // Running counts of blocks published and released; index = count % slot_count.
    alignas(64) std::atomic<size_t> tail_{0};
    alignas(64) std::atomic<size_t> head_{0};
    std::atomic<uint64_t> dropped_{0};
};

// Slots needed to hold `seconds` of audio at `rate` in blocks of `frames` samples.
size_t block_queue_slots(float rate, size_t frames, double seconds);

} // namespace velkor
