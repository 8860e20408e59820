// Our own keyer for simulated stations: text through the Morse table to timed key-down
// intervals, with the speed, weighting, Farnsworth spacing and fists of real operators, and
// the key-down envelope with soft edges at any sample rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "random.h"

namespace velkor::simulator {

enum class KeyingStyle : uint8_t {
    Machine, // every element exactly as long as the speed says
    Hand,    // every mark and gap varies by `jitter` (relative standard deviation)
    Bug,     // machine dots and element gaps; hand-made dashes and letter/word gaps vary
};

struct Keying {
    float wpm = 20.0f; // character speed; one dot unit lasts 1.2 / wpm seconds
    // Overall speed with stretched letter and word gaps (ARRL Farnsworth timing); 0 = off.
    float farnsworth_wpm = 0.0f;
    // When > 0, the speed switches between `wpm` and this every `words_per_speed` words.
    float alternate_wpm = 0.0f;
    uint32_t words_per_speed = 6;
    float dash_dot_ratio = 3.0f;
    float letter_gap_units = 3.0f; // a bug fist runs its letters together (about 2)
    // Dot units added to every mark and taken from the gap after it (heavy keying > 0).
    float mark_weight = 0.0f;
    KeyingStyle style = KeyingStyle::Machine;
    float jitter = 0.0f; // relative standard deviation of the hand-made lengths
};

// One key-down interval, in seconds from the start of the keying.
struct Mark {
    double start_s = 0.0;
    double end_s = 0.0;
};

struct KeyedText {
    std::vector<Mark> marks;
    std::string text; // the words actually keyed, upper case, single spaces
    // When each character of the text (spaces aside, a prosign one character) ends: the end
    // of its last mark.
    std::vector<double> character_end_s;
    double duration_s = 0.0; // end of the last mark
};

// Keys whole words of `text` in order and stops before the first word whose last mark
// would end after `max_seconds`.
KeyedText key_text(std::string_view text, const Keying& keying, SeededRandom& random,
                   double max_seconds = std::numeric_limits<double>::infinity());

// Rise and fall time of the raised-cosine key edges.
constexpr double kEdgeSeconds = 0.005;

// The key-down envelope (0 silent, 1 full) of marks keyed from `start_s` on, for
// `sample_count` samples at `sample_rate`. Each edge is a raised cosine starting at the
// mark's start or end.
std::vector<float> key_envelope(const std::vector<Mark>& marks, double start_s, float sample_rate,
                                size_t sample_count);

} // namespace velkor::simulator
