// Reading an I/Q file's frames block by block.
#include "sources/iq_wav_file_source.h"

#include <algorithm>

namespace velkor {

// Opens an I/Q stream and serves it in capped blocks: a request for 100000 frames asks the stream
// for 65536. The end is reported only when a nonzero request gets no frames, so a short last block
// still counts as data.
Result<SourceRead> IqWavFileSource::read(std::vector<IqSample>& block, size_t max_samples) {
    const size_t count = read_iq_frames(stream_, std::min(max_samples, kIqReadFrames), block);
    position_ += count;
    return Result<SourceRead>::success({count, count == 0 && max_samples > 0});
}

Result<IqWavFileSource> open_iq_wav_file_source(const std::filesystem::path& path, bool swap_iq) {
    Result<IqWavStream> stream = open_iq_wav_stream(path, swap_iq);
    if (!stream.ok()) return Result<IqWavFileSource>::failure(std::move(stream.error));
    return Result<IqWavFileSource>::success(IqWavFileSource(std::move(*stream.value)));
}

} // namespace velkor
