#include "engine/offline_decode.h"

#include <algorithm>
#include <vector>

namespace velkor {

float strongest_average_frequency(std::span<const float> samples) {
    SpectrumAnalyzer analyzer;
    std::vector<double> sums(kLastBin + 1, 0.0);
    for (const float x : samples) {
        if (!analyzer.push(x)) continue;
        for (int k = kFirstBin; k <= kLastBin; ++k) sums[k] += analyzer.smoothed[k];
    }
    const auto strongest = std::max_element(sums.begin() + kFirstBin, sums.end());
    return frequency_of_bin(static_cast<int>(strongest - sums.begin()));
}

void decode_recording(Engine& engine, std::span<const float> samples,
                      const std::function<void(std::string_view)>& on_text,
                      const std::function<void(double)>& on_progress) {
    const std::vector<float> silence(kTrailingSilence, 0.0f);
    const double total = static_cast<double>(samples.size() + silence.size());
    double done = 0.0;
    // Per-sample processing does not depend on where slices end, so the recording and
    // the silence after it are simply fed one after the other.
    for (const std::span<const float> part : {samples, std::span<const float>(silence)}) {
        for (size_t start = 0; start < part.size(); start += kMaxBlock) {
            const std::span<const float> slice =
                part.subspan(start, std::min(kMaxBlock, part.size() - start));
            engine.process_block(slice);
            done += static_cast<double>(slice.size());
            if (!engine.block_text.empty()) on_text(engine.block_text);
            if (on_progress) on_progress(done / total);
        }
    }
}

} // namespace velkor
