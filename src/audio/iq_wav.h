// I/Q recordings: stereo WAV files with I left and Q right, streamed as complex samples at
// the file's own rate, and the centre frequency the recording was made at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "audio/wav_reader.h"
#include "base/iq_sample.h"
#include "base/result.h"

namespace velkor {

// An open I/Q file; like WavStream, it takes the memory of one block whatever its length.
struct IqWavStream {
    WavStream wav;
    bool swap_iq = false; // Q left and I right
    // What the recording program stored in the file, when it is there and plausible.
    std::optional<uint32_t> recorded_center_hz;

    uint32_t sample_rate_hz() const { return wav.format.sample_rate; }
};

// The same errors as open_wav_stream, and a file without exactly two channels is refused.
Result<IqWavStream> open_iq_wav_stream(const std::filesystem::path& path, bool swap_iq);

// Appends up to `max_frames` samples (I + jQ, full scale 1.0); returns how many. 0 once
// the data is used up.
size_t read_iq_frames(IqWavStream& stream, size_t max_frames, std::vector<IqSample>& out);

// The centre frequency in the body of an "auxi" chunk, when the body is long enough and
// the value plausible.
std::optional<uint32_t> auxiliary_center_hz(std::span<const uint8_t> body);

// The centre frequency in a "_<N>Hz" or "_<N>kHz" part of a file name (the kHz value may
// have decimals), when there is one and it is plausible.
std::optional<double> file_name_center_hz(const std::filesystem::path& path);

// Centre frequencies outside this range are taken for a writer's mistake, not a radio's.
constexpr double kMinCenterHz = 1000.0;
constexpr double kMaxCenterHz = 4.0e9;

enum class CenterSource { Given, Recording, FileName, Unknown };

struct CenterFrequency {
    double hz = 0.0; // meaningful unless the source is Unknown
    CenterSource source = CenterSource::Unknown;
};

// A value the user gave first, then what the file holds, then its name; else unknown.
// The given value is the caller's to check.
CenterFrequency choose_center_frequency(std::optional<double> given_hz, const IqWavStream& stream,
                                        const std::filesystem::path& path);

} // namespace velkor
