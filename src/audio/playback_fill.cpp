// Device buffers filled in their own sample format, silence where the queue runs dry.
#include "audio/playback_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velkor {

namespace {

// One loop serves both sample formats: it takes a sample from the ring, converts it once and
// copies the result to each channel. NaN is turned into 0 first because clamping lets it through
// and converting it to an integer is undefined. As an example, 0.5 becomes 16383.
int16_t to_device_i16(float sample) {
    if (std::isnan(sample)) return 0;
    return static_cast<int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
}

template <class T, class Convert>
void fill_frames(MonitorQueue& queue, unsigned channels, unsigned char* bytes, size_t frames,
                 Convert convert) {
    // The ring can be replaced only under the lock, which the caller holds, so its size stays
    // fixed for the whole buffer.
    const size_t size = queue.ring.size();
    for (size_t frame = 0; frame < frames; ++frame) {
        float sample = 0.0f;
        if (queue.count > 0) {
            sample = queue.ring[queue.head];
            queue.head = queue.head + 1 == size ? 0 : queue.head + 1;
            --queue.count;
        }
        const T value = convert(sample);
        for (unsigned c = 0; c < channels; ++c) {
            // Copying bytes makes no demand on the alignment of the device buffer.
            std::memcpy(bytes, &value, sizeof(T));
            bytes += sizeof(T);
        }
    }
}

} // namespace

bool playback_format_supported(SampleFormat format) {
    return format == SampleFormat::F32 || format == SampleFormat::I16;
}

void fill_playback(MonitorQueue& queue, SampleFormat format, unsigned channels, void* buffer,
                   size_t frames) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::lock_guard lock(queue.mutex);
    // Every format but I16 is written as four-byte floats, so a stream's format must pass
    // playback_format_supported first.
    if (format == SampleFormat::I16)
        fill_frames<int16_t>(queue, channels, bytes, frames, to_device_i16);
    else
        fill_frames<float>(queue, channels, bytes, frames, [](float s) { return s; });
}

} // namespace velkor
