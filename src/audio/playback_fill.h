// The playback callback's work: one device buffer filled from the monitor queue.
#pragma once

#include <cstddef>

#include "audio/monitor_queue.h"
#include "audio/sample_format.h"

namespace velkor {

// F32 or I16: the formats a playback stream is built for.
bool playback_format_supported(SampleFormat format);

// Fills `frames` interleaved frames of `channels` values: each frame takes the front sample
// of the queue (0 once it is empty) on every channel, as it is for F32 and for I16 clamped
// to ±1, scaled by 32767 and truncated toward zero. Holds the lock for the whole buffer
// and allocates nothing.
void fill_playback(MonitorQueue& queue, SampleFormat format, unsigned channels, void* buffer,
                   size_t frames);

} // namespace velkor
