// Sample formats of audio devices, their short names and the one a stream is opened with.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace velkor {

enum class SampleFormat {
    I8,
    I16,
    I24,
    I32,
    I64,
    U8,
    U16,
    U24,
    U32,
    U64,
    F32,
    F64,
    DsdU8,
    DsdU16,
    DsdU32,
};

// "I16", "F32", "DsdU8" and so on: the name shown after "Formato audio non supportato: ".
std::string_view short_name(SampleFormat format);

// Bytes of one sample of one channel in an interleaved device buffer.
size_t bytes_per_sample(SampleFormat format);

// The first of `accepted` that the device offers natively; when it offers none of them,
// the first of its own formats, which the caller then reports as unsupported. Nothing
// when the device reports no format at all.
std::optional<SampleFormat> choose_format(std::span<const SampleFormat> native,
                                          std::span<const SampleFormat> accepted);

// The formats a capture stream can be built for, in order of preference.
inline constexpr SampleFormat kCaptureFormats[] = {SampleFormat::F32, SampleFormat::I32,
                                                   SampleFormat::I16};
// The formats a playback stream can be built for, in order of preference.
inline constexpr SampleFormat kPlaybackFormats[] = {SampleFormat::F32, SampleFormat::I16};

} // namespace velkor
