// The input recorded to a WAV file at the engine rate while the user records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "audio/wav_writer.h"
#include "base/result.h"

namespace velkor {

class Recording {
public:
    static Result<Recording> start(const std::filesystem::path& path);

    // Write errors wait for `finish`, which reports them: a recording goes on meanwhile.
    void write(std::span<const float> samples) { writer_.write(samples); }
    // Writes the header's final sizes and closes the file.
    ErrorText finish();

    const std::filesystem::path& path() const { return path_; }
    uint32_t samples_written() const { return writer_.samples_written; }

private:
    Recording(WavWriter writer, std::filesystem::path path);

    WavWriter writer_;
    std::filesystem::path path_;
};

} // namespace velkor
