// Starting and finishing the recording's WAV file.
#include "engine/outputs/recording.h"

#include <utility>

#include "base/sample_rate.h"

namespace velkor {

// The constructor is private, so a caller holds a Recording only once its file has been created;
// otherwise it gets the writer's error.
Result<Recording> Recording::start(const std::filesystem::path& path) {
    Result<WavWriter> writer = WavWriter::create(path, kSampleRateHz);
    if (!writer.ok()) return Result<Recording>::failure(std::move(writer.error));
    return Result<Recording>::success(Recording(std::move(*writer.value), path));
}

Recording::Recording(WavWriter writer, std::filesystem::path path)
    : writer_(std::move(writer)), path_(std::move(path)) {}

ErrorText Recording::finish() {
    // Keep this the rate `start` passed to `create`: `write` hands samples on unconverted.
    return writer_.finish(kSampleRateHz);
}

} // namespace velkor
