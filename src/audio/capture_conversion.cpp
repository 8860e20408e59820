// Device samples of each capture format scaled to ±1.0 and folded to one channel.
#include "audio/capture_conversion.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "audio/sample_guard.h"

namespace velkor {

namespace {

// Turns interleaved device frames into single-channel floats and puts them in the capture queue.
// send_capture claims a slot and has convert_capture fill it; that picks the sample type and scale
// from the format, and convert_frames then takes one channel or the mean of them, reading each
// value through read_value. Values are copied out with memcpy, so the device buffer needs no
// particular alignment.
template <class T> float read_value(const unsigned char* bytes, float scale) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    // Only a float device can deliver values outside full scale or not numbers at all.
    if constexpr (std::is_floating_point_v<T>) return guard_sample(value) * scale;
    return static_cast<float>(value) * scale;
}

template <class T>
void convert_frames(const unsigned char* bytes, unsigned channels, InputChannel channel,
                    float scale, std::span<float> out) {
    const size_t frame_bytes = sizeof(T) * channels;
    const float mean_scale = scale / static_cast<float>(channels);
    for (size_t frame = 0; frame < out.size(); ++frame) {
        const unsigned char* values = bytes + frame * frame_bytes;
        if (channel == InputChannel::Left) {
            out[frame] = read_value<T>(values, scale);
        } else if (channel == InputChannel::Right && channels > 1) {
            out[frame] = read_value<T>(values + sizeof(T), scale);
        } else {
            // Also reached for Right on a one-channel device, where the mean is that channel
            // itself. Values are summed unscaled and scaled once: 16-bit stereo values 16384 and 0
            // sum to 16384, and times 1/65536 that gives 0.25.
            float sum = 0.0f;
            for (unsigned c = 0; c < channels; ++c)
                sum += read_value<T>(values + c * sizeof(T), 1.0f);
            out[frame] = sum * mean_scale;
        }
    }
}

} // namespace

// Any value other than 1 and 2 gives Mono, so an unexpected setting still selects a valid mode.
InputChannel input_channel_from_setting(uint8_t value) {
    if (value == 1) return InputChannel::Left;
    if (value == 2) return InputChannel::Right;
    return InputChannel::Mono;
}

bool capture_format_supported(SampleFormat format) {
    return format == SampleFormat::I16 || format == SampleFormat::I32 ||
           format == SampleFormat::F32;
}

void convert_capture(const void* buffer, const CaptureLayout& layout, std::span<float> out) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const unsigned channels = std::max(layout.channels, 1u);
    switch (layout.format) {
    case SampleFormat::I16:
        convert_frames<int16_t>(bytes, channels, layout.channel, 1.0f / 32768.0f, out);
        return;
    case SampleFormat::I32:
        convert_frames<int32_t>(bytes, channels, layout.channel, 1.0f / 2147483648.0f, out);
        return;
    case SampleFormat::F32:
        convert_frames<float>(bytes, channels, layout.channel, 1.0f, out);
        return;
    // Other formats become silence, so the block keeps its length and holds no stale samples.
    default:
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
}

void send_capture(BlockQueue& queue, const void* buffer, const CaptureLayout& layout,
                  size_t frames) {
    const size_t frame_bytes = bytes_per_sample(layout.format) * std::max(layout.channels, 1u);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < frames) {
        const std::span<float> slot = queue.claim();
        // A full queue drops the rest of this buffer; blocks already published by this call stay
        // queued.
        if (slot.empty()) {
            queue.count_dropped(frames - done);
            return;
        }
        // A buffer longer than a slot is split: with slots of 480, 1000 frames go out as 480, 480
        // and 40.
        const size_t count = std::min(slot.size(), frames - done);
        convert_capture(bytes + done * frame_bytes, layout, slot.first(count));
        queue.publish(count);
        done += count;
    }
}

} // namespace velkor
