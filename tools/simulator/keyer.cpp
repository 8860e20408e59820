// Words through the Morse table, one element at a time, with the fist's timing.
#include "keyer.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "morse/morse_table.h"

namespace velkor::simulator {

namespace {

// A hand-made length never shrinks below this share of its nominal value.
constexpr double kShortestShare = 0.3;

// Nominal lengths in seconds for one word, before weighting and jitter.
struct Spacing {
    double unit_s;
    double letter_gap_s;
    double word_gap_s;
};

// Integer division groups the words: with 6 words per speed, words 0-5 go at `wpm`, 6-11 at
// `alternate_wpm`, 12-17 at `wpm` again. A group size of 0 has to be caught before it divides.
float word_speed(const Keying& keying, size_t word_index) {
    if (keying.alternate_wpm <= 0.0f || keying.words_per_speed == 0) return keying.wpm;
    return (word_index / keying.words_per_speed) % 2 == 0 ? keying.wpm : keying.alternate_wpm;
}

// With Farnsworth timing the characters keep their speed and the time a word of 50 units
// would gain at the lower overall speed goes into the gaps, 3/19 to each letter gap and
// 7/19 to each word gap.
Spacing spacing_at(const Keying& keying, float wpm) {
    const double unit = 1.2 / wpm;
    // An overall speed at or above the character speed leaves no time to add, so normal spacing
    // applies. In this branch `letter_gap_units` has no effect.
    if (keying.farnsworth_wpm > 0.0f && keying.farnsworth_wpm < wpm) {
        const double c = wpm;
        const double s = keying.farnsworth_wpm;
        // Characters at 20 WPM, 10 overall: (1200 - 372) / 200 = 4.14 s to share out, so letter
        // gaps of 0.65 s and word gaps of 1.53 s. With the 31 other units of 0.06 s, a word takes
        // 6 s, which is 10 WPM.
        const double added = (60.0 * c - 37.2 * s) / (c * s);
        return {unit, 3.0 * added / 19.0, 7.0 * added / 19.0};
    }
    return {unit, keying.letter_gap_units * unit, 7.0 * unit};
}

// Machine-made lengths return before the random draw, so they leave the generator's sequence
// untouched.
double varied(double length, bool hand_made, const Keying& keying, SeededRandom& random) {
    if (!hand_made || keying.jitter <= 0.0f) return length;
    const double factor = 1.0 + static_cast<double>(keying.jitter) * random.gaussian();
    return length * std::max(factor, kShortestShare);
}

bool mark_is_hand_made(const Keying& keying, bool dash) {
    return keying.style == KeyingStyle::Hand || (keying.style == KeyingStyle::Bug && dash);
}

// Element gaps of a bug come from its vibrating arm; letter and word gaps from the hand.
bool gap_is_hand_made(const Keying& keying, bool element_gap) {
    return keying.style == KeyingStyle::Hand || (keying.style == KeyingStyle::Bug && !element_gap);
}

// Weighting comes off before the jitter, and the floor is applied last because a heavy weight
// could use up the whole gap. With 60 ms units and a weight of 0.8, an element gap falls to 12 ms
// and is raised to 18 ms.
double gap_length(double nominal, bool element_gap, const Spacing& spacing, const Keying& keying,
                  SeededRandom& random) {
    const double weighted = nominal - keying.mark_weight * spacing.unit_s;
    const double length = varied(weighted, gap_is_hand_made(keying, element_gap), keying, random);
    return std::max(length, kShortestShare * spacing.unit_s);
}

// The words are views into `text`, which must outlive them. Runs of blanks count as one separator,
// and blank text gives no words.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(" \t\r\n", pos);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
        words.push_back(text.substr(start, end - start));
        pos = end;
    }
    return words;
}

double edge_ramp(double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 0.5 - 0.5 * std::cos(M_PI * x);
}

} // namespace

KeyedText key_text(std::string_view text, const Keying& keying, SeededRandom& random,
                   double max_seconds) {
    KeyedText keyed;
    double now = 0.0;
    size_t word_index = 0;
    for (const std::string_view word : split_words(text)) {
        const std::vector<Element> elements = encode_text(word);
        // A word without elements is skipped before word_index moves on, so it does not count
        // towards a speed change.
        if (elements.empty()) continue;
        const Spacing spacing = spacing_at(keying, word_speed(keying, word_index++));
        // Sizes to cut back to if the word turns out not to fit; its length is known only after
        // its jitter has been drawn.
        const size_t marks_before = keyed.marks.size();
        const size_t characters_before = keyed.character_end_s.size();
        const double word_start = now;
        // The last element is the letter gap after the word, replaced by the word gap below.
        for (size_t i = 0; i + 1 < elements.size(); ++i) {
            const Element& element = elements[i];
            if (element.key_down) {
                const bool dash = element.units == 3;
                const double nominal = (dash ? keying.dash_dot_ratio : 1.0f) * spacing.unit_s +
                                       keying.mark_weight * spacing.unit_s;
                const double length =
                    std::max(varied(nominal, mark_is_hand_made(keying, dash), keying, random),
                             kShortestShare * spacing.unit_s);
                keyed.marks.push_back({now, now + length});
                now += length;
            } else {
                const bool element_gap = element.units == 1;
                // The gap is not added yet, so `now` is still the end of the character's last
                // mark.
                if (!element_gap) keyed.character_end_s.push_back(now);
                now += gap_length(element_gap ? spacing.unit_s : spacing.letter_gap_s, element_gap,
                                  spacing, keying, random);
            }
        }
        // Takes back the whole word, so marks, text and character ends stay in step. A word ending
        // exactly at the limit is kept.
        if (now > max_seconds) {
            keyed.marks.resize(marks_before);
            keyed.character_end_s.resize(characters_before);
            now = word_start;
            break;
        }
        // The loop stopped short of the final letter gap, so the word's last character is recorded
        // here, and the duration is taken before the word gap is added.
        keyed.character_end_s.push_back(now);
        keyed.duration_s = now;
        if (!keyed.text.empty()) keyed.text += ' ';
        keyed.text += utf8_to_upper(word);
        now += gap_length(spacing.word_gap_s, false, spacing, keying, random);
    }
    return keyed;
}

std::vector<float> key_envelope(const std::vector<Mark>& marks, double start_s, float sample_rate,
                                size_t sample_count) {
    std::vector<float> envelope(sample_count, 0.0f);
    const double rate = sample_rate;
    for (const Mark& mark : marks) {
        const double rise = start_s + mark.start_s;
        const double fall = start_s + mark.end_s;
        const double first = std::ceil(rise * rate);
        const double last = std::floor((fall + kEdgeSeconds) * rate);
        // Skips marks wholly outside the block, which lets callers pass a negative start.
        // Comparing as doubles keeps negative values out of the casts to size_t below.
        if (last < 0.0 || first >= static_cast<double>(sample_count)) continue;
        const size_t begin = static_cast<size_t>(std::max(first, 0.0));
        const size_t end = std::min(static_cast<size_t>(last) + 1, sample_count);
        for (size_t i = begin; i < end; ++i) {
            const double t = static_cast<double>(i) / rate;
            // The first ramp opens the mark and the second, 0 until the fall, closes it, so the
            // tone lasts kEdgeSeconds past the mark's end. Adding lets a tail run into the next
            // mark: as marks do not overlap, the sum stays within 1.
            envelope[i] += static_cast<float>(edge_ramp((t - rise) / kEdgeSeconds) -
                                              edge_ramp((t - fall) / kEdgeSeconds));
        }
    }
    return envelope;
}

} // namespace velkor::simulator
