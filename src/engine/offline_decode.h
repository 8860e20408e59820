// Running a whole recording through an engine, as fast as the machine allows.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "engine/engine.h"

namespace velkor {

constexpr size_t kTrailingSilence = 2 * kSampleRateHz; // 2 s, so the last character comes out

// The frequency whose smoothed magnitude, averaged over the whole recording, is strongest.
float strongest_average_frequency(std::span<const float> samples);

// Feeds `samples` in slices of at most kMaxBlock; calls `after_slice` (when given) with the
// length of each slice once the engine has run it.
void feed_in_slices(Engine& engine, std::span<const float> samples,
                    const std::function<void(size_t)>& after_slice = {});

// Runs kTrailingSilence of silence through the engine once a recording has ended: the
// decoder holds the last character until the letter gap has passed, and the last word
// until the word gap has. Allocates nothing.
void run_trailing_silence(Engine& engine, const std::function<void(size_t)>& after_slice = {});

// Feeds the samples and then the trailing silence in slices; after every slice calls
// `on_text` with the text the main decoder produced in it (if any) and `on_progress`
// with the fraction done.
void decode_recording(Engine& engine, std::span<const float> samples,
                      const std::function<void(std::string_view)>& on_text,
                      const std::function<void(double)>& on_progress = {});

} // namespace velkor
