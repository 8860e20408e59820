// The capture callback's work: one interleaved device buffer becomes mono samples at the
// device rate, full scale ±1.0, and goes on the block queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/block_queue.h"
#include "audio/sample_format.h"

namespace velkor {

// Which input channel is decoded; the values are those of the `input_channel` setting.
enum class InputChannel : uint8_t { Mono = 0, Left = 1, Right = 2 };

// Unknown setting values read as Mono.
InputChannel input_channel_from_setting(uint8_t value);

struct CaptureLayout {
    SampleFormat format = SampleFormat::F32; // I16, I32 or F32
    unsigned channels = 1;                   // interleaved values per frame
    InputChannel channel = InputChannel::Mono;
};

// I16 (value / 32768), I32 (value / 2^31) and F32 (as delivered).
bool capture_format_supported(SampleFormat format);

// One value per frame of `buffer` into `out` (out.size() frames): Left the frame's first
// value, Right its second (the mean of the frame on a mono device), Mono the mean of all.
// Each value is scaled before it is combined.
void convert_capture(const void* buffer, const CaptureLayout& layout, std::span<float> out);

// Converts `frames` frames of `buffer` straight into the queue's slots; what does not fit
// because the queue is full is dropped and counted. Allocates nothing.
void send_capture(BlockQueue& queue, const void* buffer, const CaptureLayout& layout,
                  size_t frames);

} // namespace velkor
