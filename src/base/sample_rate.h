// The one rate all processing runs at, whatever the sound card or the file delivers,
// and the sample counts that follow from it.
#pragma once

#include <cstdint>

namespace velkor {

constexpr uint32_t kSampleRateHz = 11025;
constexpr float kSampleRate = static_cast<float>(kSampleRateHz);

// One minute of samples: the input history, and the length of 50 dot units (the word
// PARIS) at 1 WPM.
constexpr uint32_t kSamplesPerMinute = 60 * kSampleRateHz;

// A dot at L letters per minute (5 letters = one word of 50 units) lasts this / L samples.
constexpr float kDotSamplesPerLpm = 6.0f * kSampleRate;

} // namespace velkor
