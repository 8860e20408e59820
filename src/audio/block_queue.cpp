// The capture queue's slots and the two indices that hand them between the threads.
#include "audio/block_queue.h"

#include <algorithm>
#include <cmath>

namespace velkor {

// Passes blocks through a ring of preallocated slots: the producer claims a slot, fills it and
// publishes it, and the consumer reads front and then pops. Each side writes only its own running
// count. The release store of one count, paired with the acquire load on the other side, makes
// sure a slot's contents are finished with before it changes hands.
BlockQueue::BlockQueue(size_t slot_count, size_t slot_frames)
    : slots_(std::max<size_t>(slot_count, 1), std::vector<float>(std::max<size_t>(slot_frames, 1))),
      sizes_(slots_.size(), 0), slot_frames_(std::max<size_t>(slot_frames, 1)) {}

std::span<float> BlockQueue::claim() {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) >= slots_.size()) return {};
    return slots_[tail % slots_.size()];
}

void BlockQueue::publish(size_t count) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    sizes_[tail % slots_.size()] = std::min(count, slot_frames_);
    tail_.store(tail + 1, std::memory_order_release);
}

void BlockQueue::count_dropped(size_t samples) {
    dropped_.fetch_add(samples, std::memory_order_relaxed);
}

bool BlockQueue::empty() const {
    return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
}

std::span<const float> BlockQueue::front() const {
    // Needs empty() to be false, otherwise the slot holds no published block.
    const size_t slot = head_.load(std::memory_order_relaxed) % slots_.size();
    return std::span<const float>(slots_[slot]).first(sizes_[slot]);
}

void BlockQueue::pop() {
    head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

size_t block_queue_slots(float rate, size_t frames, double seconds) {
    const double blocks = std::ceil(seconds * std::max(rate, 1.0f) / std::max<size_t>(frames, 1));
    // One slot is added as a spare: 2 seconds at rate 1000 in blocks of 300 give 6.67, rounded up
    // to 7, so 8 slots.
    return static_cast<size_t>(blocks) + 1;
}

} // namespace velkor
