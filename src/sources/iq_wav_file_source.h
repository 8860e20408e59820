// An I/Q recording as an I/Q source: complex samples at the file's own rate, streamed from
// disk in blocks, with the file's header and recorded centre at hand.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "audio/iq_wav.h"
#include "base/result.h"
#include "sources/sample_source.h"

namespace velkor {

// Frames of one read: a few hundred milliseconds at the rates of a wideband receiver.
constexpr size_t kIqReadFrames = 1 << 16;

class IqWavFileSource final : public IqSource {
public:
    explicit IqWavFileSource(IqWavStream stream) : stream_(std::move(stream)) {}

    double rate_hz() const override { return stream_.sample_rate_hz(); }
    // At most kIqReadFrames at a time; the read that finds nothing more says the file ended.
    Result<SourceRead> read(std::vector<IqSample>& block, size_t max_samples) override;
    uint64_t position() const override { return position_; }
    std::optional<uint64_t> length() const override { return stream_.wav.format.frame_count(); }

    // The open file: its format and the centre the recording program stored.
    const IqWavStream& stream() const { return stream_; }

private:
    IqWavStream stream_;
    uint64_t position_ = 0;
};

// The same errors as open_iq_wav_stream.
Result<IqWavFileSource> open_iq_wav_file_source(const std::filesystem::path& path, bool swap_iq);

} // namespace velkor
