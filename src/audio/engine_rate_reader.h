// A WAV file streamed from disk and converted to the engine rate block by block.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "audio/wav_reader.h"
#include "base/result.h"
#include "dsp/resampler.h"

namespace velkor {

// About this many engine-rate samples come out of one read, whatever the file's rate.
constexpr size_t kEngineReadBlock = 4096;

struct EngineRateReader {
    WavStream wav;
    Resampler resampler;
    std::vector<float> file_samples; // one block at the file's rate, reused
    uint64_t expected_samples = 0;   // engine-rate samples the whole file gives, from its header
};

// The number of samples a Resampler gives for `input_count` inputs at `ratio`.
uint64_t resampled_count(uint64_t input_count, double ratio);

Result<EngineRateReader> open_engine_rate_reader(const std::filesystem::path& path);

// Appends the next converted samples; false once the file has nothing more to give.
bool read_engine_samples(EngineRateReader& reader, std::vector<float>& out);

} // namespace velkor
