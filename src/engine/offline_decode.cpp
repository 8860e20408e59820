// A whole recording through the engine in slices, and the silence that ends it.
#include "engine/offline_decode.h"

#include <algorithm>
#include <array>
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

void feed_in_slices(Engine& engine, std::span<const float> samples,
                    const std::function<void(size_t)>& after_slice) {
    for (size_t start = 0; start < samples.size(); start += kMaxBlock) {
        const std::span<const float> slice =
            samples.subspan(start, std::min(kMaxBlock, samples.size() - start));
        engine.process_block(slice);
        if (after_slice) after_slice(slice.size());
    }
}

void run_trailing_silence(Engine& engine, const std::function<void(size_t)>& after_slice) {
    static constexpr std::array<float, kMaxBlock> kSilentSlice{};
    for (size_t left = kTrailingSilence; left > 0;) {
        const size_t count = std::min(left, kSilentSlice.size());
        feed_in_slices(engine, std::span<const float>(kSilentSlice).first(count), after_slice);
        left -= count;
    }
}

void decode_recording(Engine& engine, std::span<const float> samples,
                      const std::function<void(std::string_view)>& on_text,
                      const std::function<void(double)>& on_progress) {
    const double total = static_cast<double>(samples.size() + kTrailingSilence);
    double done = 0.0;
    const auto after_slice = [&](size_t count) {
        done += static_cast<double>(count);
        if (!engine.block_text.empty()) on_text(engine.block_text);
        if (on_progress) on_progress(done / total);
    };
    // Per-sample processing does not depend on where slices end, so the recording and
    // the silence after it are simply fed one after the other.
    feed_in_slices(engine, samples, after_slice);
    run_trailing_silence(engine, after_slice);
}

} // namespace velkor
