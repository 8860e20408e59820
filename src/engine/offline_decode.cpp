// A whole recording through the engine in slices, and the silence that ends it.
#include "engine/offline_decode.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velkor {

// Feeds audio to an engine in slices of at most kMaxBlock samples and follows it with silence,
// reporting text and progress slice by slice. Both decode functions wrap their input in a feed for
// decode_with, which hands one after_slice callback to that feed and then to run_trailing_silence,
// so the progress count runs on from one to the other. Apart from that, StrongestFrequency adds up
// spectra as samples arrive, so a source can be searched block by block without being held in
// memory.
void StrongestFrequency::push(std::span<const float> samples) {
    for (const float x : samples) {
        if (!analyzer.push(x)) continue;
        for (int k = kFirstBin; k <= kLastBin; ++k) sums[k] += analyzer.smoothed()[k];
    }
}

float StrongestFrequency::frequency() const {
    // Dividing by the number of spectra would not change which bin is largest, so the sums are
    // compared as they are. With nothing summed, all bins tie at zero and max_element returns the
    // first, kFirstBin.
    const auto strongest = std::max_element(sums.begin() + kFirstBin, sums.end());
    return frequency_of_bin(static_cast<int>(strongest - sums.begin()));
}

float strongest_average_frequency(std::span<const float> samples) {
    StrongestFrequency strongest;
    strongest.push(samples);
    return strongest.frequency();
}

Result<FileScan> scan_strongest_frequency(AudioSource& source) {
    StrongestFrequency strongest;
    FileScan scan;
    const ErrorText error = read_to_end(source, [&](std::span<const float> block) {
        strongest.push(block);
        scan.samples += block.size();
    });
    if (error) return Result<FileScan>::failure(*error);
    scan.frequency_hz = strongest.frequency();
    return Result<FileScan>::success(scan);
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

void feed_silence(size_t count, const std::function<void(std::span<const float>)>& take) {
    static constexpr std::array<float, kMaxBlock> kSilentSlice{};
    for (size_t left = count; left > 0;) {
        const size_t slice = std::min(left, kSilentSlice.size());
        take(std::span<const float>(kSilentSlice).first(slice));
        left -= slice;
    }
}

void run_trailing_silence(Engine& engine, const std::function<void(size_t)>& after_slice) {
    for (size_t left = engine.flush_samples(); left > 0;) {
        const size_t slice = std::min(left, kMaxBlock);
        engine.flush_decoders(slice);
        if (after_slice) after_slice(slice);
        left -= slice;
    }
}

namespace {

using AfterSlice = std::function<void(size_t)>;

// Reports text and progress after every slice, around a `feed` that runs the recording.
void decode_with(Engine& engine, uint64_t expected_samples,
                 const std::function<void(const AfterSlice&)>& feed,
                 const std::function<void(std::string_view)>& on_text,
                 const std::function<void(double)>& on_progress) {
    // A source that gives no length counts as 0 here, so the total is the silence alone: with 8000
    // samples of it, progress reaches 1.0 after the first 8000 samples of the recording and the
    // min below holds it there.
    const double total = static_cast<double>(expected_samples + engine.flush_samples());
    double done = 0.0;
    const AfterSlice after_slice = [&](size_t count) {
        done += static_cast<double>(count);
        // on_text is called without a check, so it must be set; on_progress may be empty.
        if (!engine.block_text().empty()) on_text(engine.block_text());
        if (on_progress) on_progress(std::min(done / total, 1.0));
    };
    // Per-sample processing does not depend on where slices end, so the recording and
    // the silence after it are simply fed one after the other.
    feed(after_slice);
    run_trailing_silence(engine, after_slice);
}

} // namespace

ErrorText decode_source(Engine& engine, AudioSource& source,
                        const std::function<void(std::string_view)>& on_text,
                        const std::function<void(double)>& on_progress) {
    ErrorText error;
    const auto feed = [&](const AfterSlice& after_slice) {
        // The feed returns nothing, so the error leaves through the captured variable. After a
        // failed read decode_with still runs the silence, and the text from what was read comes
        // out before the error is returned.
        error = read_to_end(source, [&](std::span<const float> block) {
            feed_in_slices(engine, block, after_slice);
        });
    };
    decode_with(engine, source.length().value_or(0), feed, on_text, on_progress);
    return error;
}

void decode_recording(Engine& engine, std::span<const float> samples,
                      const std::function<void(std::string_view)>& on_text,
                      const std::function<void(double)>& on_progress) {
    const auto feed = [&](const AfterSlice& after_slice) {
        feed_in_slices(engine, samples, after_slice);
    };
    decode_with(engine, samples.size(), feed, on_text, on_progress);
}

} // namespace velkor
