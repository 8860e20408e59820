// WAV files in: RIFF/WAVE with 8/16/24/32-bit PCM or 32-bit float, mixed down to mono.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/result.h"

namespace velkor {

struct WavData {
    std::vector<float> samples; // one per frame, the mean of its channels
    float sample_rate = 0.0f;
};

// Any byte sequence is safe to pass: malformed files come back as an error.
Result<WavData> parse_wav(std::span<const uint8_t> bytes);

Result<WavData> read_wav(const std::filesystem::path& path);

// Converts a whole file to the engine rate at once. Fails only when the converted
// copy does not fit in memory, as with an absurdly low declared sample rate.
Result<std::vector<float>> resample_to_engine_rate(const WavData& wav);

} // namespace velkor
