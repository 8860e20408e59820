// Giving a WAV file's converted samples out of the block last read from it.
#include "sources/wav_file_source.h"

#include <algorithm>

namespace velkor {

WavFileSource::WavFileSource(EngineRateReader reader, std::string file_name)
    : reader_(std::move(reader)), file_name_(std::move(file_name)) {}

void WavFileSource::read_ahead_if_empty() {
    // A block may convert to no sample at all (a very low file rate): read on until one comes.
    while (samples_ahead() == 0 && !file_done_) {
        ahead_.clear();
        ahead_start_ = 0;
        file_done_ = !read_engine_samples(reader_, ahead_);
    }
}

Result<SourceRead> WavFileSource::read(std::vector<float>& block, size_t max_samples) {
    read_ahead_if_empty();
    const size_t count = std::min(max_samples, samples_ahead());
    const auto first = ahead_.begin() + static_cast<std::ptrdiff_t>(ahead_start_);
    block.insert(block.end(), first, first + static_cast<std::ptrdiff_t>(count));
    ahead_start_ += count;
    position_ += count;
    // Reading on now tells whether that was the last sample.
    read_ahead_if_empty();
    return Result<SourceRead>::success({count, file_done_ && samples_ahead() == 0});
}

Result<WavFileSource> open_wav_file_source(const std::filesystem::path& path) {
    Result<EngineRateReader> reader = open_engine_rate_reader(path);
    if (!reader.ok()) return Result<WavFileSource>::failure(std::move(reader.error));
    return Result<WavFileSource>::success(
        WavFileSource(std::move(*reader.value), display_file_name(path)));
}

std::string display_file_name(const std::filesystem::path& path) {
    return path.filename().string();
}

} // namespace velkor
