// WAV files in: RIFF/WAVE with 8/16/24/32-bit PCM or 32-bit float, mixed down to mono.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "base/result.h"

namespace velkor {

// What the header says about the samples, with the data chunk clipped to the file's end.
struct WavFormat {
    uint16_t format_tag = 0;
    uint16_t channel_count = 0;
    uint32_t sample_rate = 0;
    uint16_t bits_per_sample = 0;
    uint64_t data_start = 0;       // offset of the first sample byte in the file
    uint64_t data_length = 0;      // bytes of sample data actually present
    uint64_t auxiliary_start = 0;  // the body of an "auxi" chunk, where SDR programs keep
    uint64_t auxiliary_length = 0; // the recording's centre frequency; 0 bytes when absent

    size_t block_size() const { return static_cast<size_t>(channel_count) * (bits_per_sample / 8); }
    // Whole frames present; a trailing partial frame is ignored.
    uint64_t frame_count() const { return data_length / block_size(); }
};

struct WavData {
    std::vector<float> samples; // one per frame, the mean of its channels
    float sample_rate = 0.0f;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// An open WAV file whose header has been checked; samples are read as they are needed, so
// a recording of any length takes only the memory of one block.
struct WavStream {
    std::unique_ptr<std::FILE, FileCloser> file;
    WavFormat format;
    uint64_t frames_read = 0;
    std::vector<uint8_t> bytes; // one block of raw frames, reused
};

// Checks the header with the same errors as reading the whole file would give.
Result<WavStream> open_wav_stream(const std::filesystem::path& path);

// Appends up to `max_frames` mono samples; returns how many. 0 once the data is used up,
// also when the file turns out shorter than at opening: it plays as far as it goes.
size_t read_wav_frames(WavStream& stream, size_t max_frames, std::vector<float>& out);

// The raw bytes of up to `max_frames` whole frames, read from the stream's position; empty
// once the data is used up, also when the file turns out shorter than at opening. The span
// lives until the next read.
std::span<const uint8_t> read_raw_frames(WavStream& stream, size_t max_frames);

// One channel's value at `p` in a frame of a checked format, full scale ±1.0.
float channel_value(const WavFormat& format, const uint8_t* p);

// Any byte sequence is safe to pass: malformed files come back as an error.
Result<WavData> parse_wav(std::span<const uint8_t> bytes);

// The whole file at once, for short recordings and tests; streams it from disk.
Result<WavData> read_wav(const std::filesystem::path& path);

// Converts a whole file to the engine rate at once. Fails only when the converted
// copy does not fit in memory, as with an absurdly low declared sample rate.
Result<std::vector<float>> resample_to_engine_rate(const WavData& wav);

} // namespace velkor
