// WAV files out: 16-bit mono PCM with a 44-byte header whose sizes are fixed up at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "base/result.h"

namespace velkor {

// Clamps to full scale and truncates toward zero; NaN becomes silence.
int16_t to_pcm16(float sample);

// A file being written. Until `finish` the header carries placeholder sizes; the
// owner must call `finish` (also when the program closes), the destructor only closes.
struct WavWriter {
    std::FILE* file = nullptr;
    uint32_t samples_written = 0;

    static Result<WavWriter> create(const std::filesystem::path& path, uint32_t sample_rate);

    // Write errors are ignored: a recording goes on, and `finish` reports the failure.
    void write(std::span<const float> samples);

    // Writes out the buffer, rewrites the header with the final sizes and closes.
    ErrorText finish(uint32_t sample_rate);

    WavWriter() = default;
    WavWriter(WavWriter&& other) noexcept;
    WavWriter& operator=(WavWriter&& other) noexcept;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();
};

// "cw_YYYYMMDD_HHMMSS.wav" in UTC; instants before 1970 count as 1970-01-01 00:00:00.
std::string last_minute_file_name(std::chrono::system_clock::time_point now);

// Writes a whole 11025 Hz file in one go: create, write, finish.
ErrorText write_wav_file(const std::filesystem::path& path, std::span<const float> samples);

} // namespace velkor
