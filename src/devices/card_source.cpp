// Draining the capture stream's blocks on the reader's thread and converting them to the
// engine rate.
#include "devices/card_source.h"

#include <algorithm>

namespace velkor {

CardSource::CardSource(CardInput input)
    : card_(std::move(input)), resampler_(card_.rate, kSampleRate) {}

Result<SourceRead> CardSource::read(std::vector<float>& block, size_t max_samples) {
    card_.blocks().drain(
        [&](std::span<const float> samples) { resampler_.process(samples, converted_); });
    const size_t count = std::min(max_samples, converted_.size());
    const auto end = converted_.begin() + static_cast<std::ptrdiff_t>(count);
    block.insert(block.end(), converted_.begin(), end);
    converted_.erase(converted_.begin(), end);
    position_ += count;
    return Result<SourceRead>::success({count, false});
}

void CardSource::discard_arrived() {
    card_.blocks().drain([](std::span<const float>) {});
}

} // namespace velkor
