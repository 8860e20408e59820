// Monitor audio on its way to a playback device: the GUI thread converts each block from
// 11025 Hz to the device rate and queues it; the playback callback takes it from the front.
// The two share only this queue and its lock.
#pragma once

#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

namespace velkor {

// First-in first-out samples at the device rate behind a lock. The ring is sized when the
// queue is made for the half-second bound plus one large block, so neither side allocates
// in the usual course; only an unusually large block makes the GUI thread grow it.
struct MonitorQueue {
    std::mutex mutex;
    std::vector<float> ring; // guarded by mutex, like head and count
    size_t head = 0;
    size_t count = 0;

    explicit MonitorQueue(float rate);
};

// The GUI thread's side of push_monitor: the interpolation state between calls.
struct MonitorFeed {
    float rate = 48000.0f;        // device rate
    double phase = 0.0;           // position between `last` and the next 11025 Hz sample
    float last = 0.0f;            // previous 11025 Hz sample
    std::vector<float> converted; // scratch, reused between calls

    explicit MonitorFeed(float device_rate) : rate(device_rate) {}
};

// Queues a block of 11025 Hz monitor samples at the device rate, linearly interpolated and
// clamped to ±1. A queue that holds more than half a second is emptied first, which bounds
// the monitor delay when the GUI thread runs ahead of the device.
void push_monitor(MonitorQueue& queue, MonitorFeed& feed, std::span<const float> samples);

size_t queued_monitor_samples(MonitorQueue& queue);

} // namespace velkor
