// Rate conversion of monitor blocks and the locked queue the playback callback drains.
#include "audio/monitor_queue.h"

#include <algorithm>
#include <cmath>

#include "base/sample_rate.h"
#include "dsp/linear_interpolation.h"

namespace velkor {

namespace {

// Blocks are resampled into scratch memory before the lock is taken, so the lock covers only the
// copy into the ring. The interpolation phase and the last input carry over between calls, which
// joins the blocks without a seam. The oldest sample is at head, and count tells how many follow
// it, wrapping at the ring's end.
constexpr size_t kLargeBlock = 2048; // input samples of one engine slice

size_t half_second(float rate) {
    return static_cast<size_t>(std::floor(rate)) / 2;
}

// The caller must hold the mutex. The samples are copied oldest first to the start of the new
// ring, so head can restart at 0.
void grow_locked(MonitorQueue& queue, size_t wanted) {
    std::vector<float> ring(std::max(wanted, 2 * queue.ring.size()));
    for (size_t i = 0; i < queue.count; ++i)
        ring[i] = queue.ring[(queue.head + i) % queue.ring.size()];
    queue.ring = std::move(ring);
    queue.head = 0;
}

} // namespace

MonitorQueue::MonitorQueue(float rate) {
    const double per_input = std::max(rate, 1.0f) / kSampleRate;
    // At 48000 Hz this is 24000 + 8916 + 16 = 32932 samples.
    ring.resize(half_second(rate) + static_cast<size_t>(kLargeBlock * per_input) + 16);
}

void push_monitor(MonitorQueue& queue, MonitorFeed& feed, std::span<const float> samples) {
    // The conversion needs no lock: phase and last belong to the GUI thread.
    feed.converted.clear();
    const double step = kSampleRate / static_cast<double>(feed.rate);
    for (float e : samples) {
        // At 48000 Hz the step is about 0.23, so the first input gives five outputs and leaves
        // phase at about 0.15. For a device slower than the engine the step exceeds 1 and some
        // inputs give no output.
        while (feed.phase < 1.0) {
            const float value = interpolate_linear(feed.last, e, feed.phase);
            feed.converted.push_back(std::clamp(value, -1.0f, 1.0f));
            feed.phase += step;
        }
        feed.phase -= 1.0;
        feed.last = e;
    }

    std::lock_guard lock(queue.mutex);
    // Tested before the new block is added, so the queue may hold half a second plus one block
    // afterwards.
    if (queue.count > half_second(feed.rate)) {
        queue.head = 0;
        queue.count = 0;
    }
    if (queue.count + feed.converted.size() > queue.ring.size())
        grow_locked(queue, queue.count + feed.converted.size());
    const size_t size = queue.ring.size();
    size_t at = (queue.head + queue.count) % size;
    for (float value : feed.converted) {
        queue.ring[at] = value;
        at = at + 1 == size ? 0 : at + 1;
    }
    queue.count += feed.converted.size();
}

size_t queued_monitor_samples(MonitorQueue& queue) {
    std::lock_guard lock(queue.mutex);
    return queue.count;
}

} // namespace velkor
