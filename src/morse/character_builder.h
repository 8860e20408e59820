// The character being keyed, shared by both timing stages: the lengths of the current mark
// and space, the elements so far, whether the character and its word have ended, the speed
// shown and how long nothing has been keyed. Each stage decides the boundaries its own way.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "base/sample_rate.h"

namespace velkor {

// Both timing stages start at 20 WPM (100 letters a minute), until the marks show the speed.
constexpr int32_t kStartDotSamples = static_cast<int32_t>(kDotSamplesPerLpm / 100.0f);

// The range of dot lengths a speed lock allows the timing to learn.
struct SpeedLock {
    int32_t shortest_dot = 0; // samples
    int32_t longest_dot = 0;  // samples
};

struct CharacterBuilder {
    // Eight elements and the sentinel: longer patterns keep their first eight.
    static constexpr uint32_t kMaxElementBits = 256;

    int32_t mark_len = 0;
    int32_t space_len = 0;
    uint32_t element_bits = 1; // sentinel bit, then dash = 1, dot = 0
    uint32_t char_count = 0;
    float wpm = 0.0f; // 0 until five characters have ended
    float silence_dots = 0.0f;
    bool was_down = false;
    bool char_done = true;
    bool word_done = true;
    std::optional<SpeedLock> speed_lock;

    // Defined here, to be inlined: every sample of both timing stages goes through them.

    // One more sample of the current mark. A carrier can stay on for days: the count stops
    // at its limit instead of wrapping.
    void lengthen_mark() {
        if (mark_len < std::numeric_limits<int32_t>::max()) ++mark_len;
    }
    void add_element(bool dash) { element_bits = with_element(element_bits, dash); }
    static uint32_t with_element(uint32_t bits, bool dash) {
        return bits < kMaxElementBits ? 2 * bits + (dash ? 1 : 0) : bits;
    }
    // One more sample of silence, with `dot_samples` to a dot; the count stops past ten dots.
    void count_silence(float dot_samples) {
        if (silence_dots <= 10.0f) silence_dots += 1.0f / dot_samples;
    }
    // Ends the character being keyed and returns its element pattern: the sentinel alone (1)
    // when it had no elements and nothing is to be written.
    uint32_t end_character() {
        const uint32_t pattern = element_bits;
        if (pattern != 1) word_done = false;
        element_bits = 1;
        char_done = true;
        ++char_count;
        return pattern;
    }
};

} // namespace velkor
