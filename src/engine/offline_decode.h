// Running a whole recording through an engine, as fast as the machine allows.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "sources/sample_source.h"

namespace velkor {

// So the last character comes out of the skimmers' decoders, which never run the search.
constexpr size_t kTrailingSilence = kDecoderFlushSamples;

// Sums the smoothed spectrum over everything pushed, to find the strongest frequency of a
// recording without keeping it.
struct StrongestFrequency {
    SpectrumAnalyzer analyzer;
    std::vector<double> sums = std::vector<double>(kLastBin + 1, 0.0);

    void push(std::span<const float> samples);
    float frequency() const;
};

// The frequency whose smoothed magnitude, averaged over the whole recording, is strongest.
float strongest_average_frequency(std::span<const float> samples);

// The same for a source read to its end (a file from disk, in blocks); also gives the number
// of samples read.
struct FileScan {
    float frequency_hz = 0.0f;
    uint64_t samples = 0;
};
Result<FileScan> scan_strongest_frequency(AudioSource& source);

// Feeds `samples` in slices of at most kMaxBlock; calls `after_slice` (when given) with the
// length of each slice once the engine has run it.
void feed_in_slices(Engine& engine, std::span<const float> samples,
                    const std::function<void(size_t)>& after_slice = {});

// Hands `count` samples of silence to `take` in slices of at most kMaxBlock. Allocates nothing.
void feed_silence(size_t count, const std::function<void(std::span<const float>)>& take);

// Runs the engine's flush_samples of silence through the decoders once a recording has
// ended: a decoder holds the last character until the letter gap (and its own decision
// delay) has passed, and the last word until the word gap has. `after_slice` hears each
// slice of at most kMaxBlock samples. Allocates nothing.
void run_trailing_silence(Engine& engine, const std::function<void(size_t)>& after_slice = {});

// Feeds the source's blocks to its end and then the trailing silence in slices; after every
// slice calls `on_text` with the text the main decoder produced in it (if any) and
// `on_progress` with the fraction done of the source's length and the silence. A source that
// fails stops the decoding with its error.
ErrorText decode_source(Engine& engine, AudioSource& source,
                        const std::function<void(std::string_view)>& on_text,
                        const std::function<void(double)>& on_progress = {});

// The same for a recording held in memory.
void decode_recording(Engine& engine, std::span<const float> samples,
                      const std::function<void(std::string_view)>& on_text,
                      const std::function<void(double)>& on_progress = {});

} // namespace velkor
