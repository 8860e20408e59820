// A WAV recording as an audio source: streamed from disk and converted to the engine rate a
// block at a time, so a file of any length opens at once and takes the memory of a few blocks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/engine_rate_reader.h"
#include "base/result.h"
#include "base/sample_rate.h"
#include "sources/sample_source.h"

namespace velkor {

class WavFileSource final : public AudioSource {
public:
    WavFileSource(EngineRateReader reader, std::string file_name);

    double rate_hz() const override { return kSampleRate; }
    // Gives at most one of the reader's blocks at a time, the same blocks whatever the
    // caller asks for, and reads the next one at once when it runs out: the read that gives
    // the last sample says the file ended.
    Result<SourceRead> read(std::vector<float>& block, size_t max_samples) override;
    uint64_t position() const override { return position_; }
    // From the header, so known before anything is read.
    std::optional<uint64_t> length() const override { return reader_.expected_samples; }

    // Converted samples waiting to be given, for the memory a long file takes.
    size_t samples_ahead() const { return ahead_.size() - ahead_start_; }
    // The name without its folders, for display.
    const std::string& file_name() const { return file_name_; }

private:
    void read_ahead_if_empty();

    EngineRateReader reader_;
    std::vector<float> ahead_; // converted samples not yet given, from ahead_start_ on
    size_t ahead_start_ = 0;
    bool file_done_ = false; // the reader has nothing more to give
    uint64_t position_ = 0;
    std::string file_name_;
};

// Opens the file and checks its header; reads no samples yet.
Result<WavFileSource> open_wav_file_source(const std::filesystem::path& path);

// The file name part of a path, for display ("" when the path has none).
std::string display_file_name(const std::filesystem::path& path);

} // namespace velkor
