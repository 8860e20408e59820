// Draining a capture stream's blocks and converting them to the engine rate.
#include "sources/live_audio_source.h"

#include <algorithm>

namespace velkor {

// Each read drains the device, converts to the engine rate and gives up to the caller's limit,
// keeping the rest in converted_. The resampler takes its rate through input_, so the input must
// be non-null and stay declared first.
LiveAudioSource::LiveAudioSource(std::unique_ptr<LiveInput> input)
    : input_(std::move(input)), resampler_(input_->sample_rate(), kSampleRate) {}

Result<SourceRead> LiveAudioSource::read(std::vector<float>& block, size_t max_samples) {
    device_samples_.clear();
    input_->drain(device_samples_);
    resampler_.process(device_samples_, converted_);
    const size_t count = std::min(max_samples, converted_.size());
    block.insert(block.end(), converted_.begin(),
                 converted_.begin() + static_cast<std::ptrdiff_t>(count));
    converted_.erase(converted_.begin(), converted_.begin() + static_cast<std::ptrdiff_t>(count));
    // Counts the samples given, not those still waiting in converted_.
    position_ += count;
    return Result<SourceRead>::success({count, false});
}

void LiveAudioSource::discard_arrived() {
    device_samples_.clear();
    input_->drain(device_samples_);
    device_samples_.clear();
}

} // namespace velkor
