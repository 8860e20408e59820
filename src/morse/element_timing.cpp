// Classifying marks and spaces against the tracked dot length, and the speed estimate.
#include "morse/element_timing.h"

#include <algorithm>

#include "base/sample_rate.h"
#include "morse/morse_table.h"

namespace velkor {

namespace {

bool inside(int64_t value, int64_t low, int64_t high) {
    return low < value && value < high;
}

} // namespace

void ElementTiming::process(bool key, std::string& text) {
    const int32_t dot = std::max(dot_len, 1);
    if (key) {
        if (!was_down) learn_gap(space_len, dot);
        lengthen_mark();
        space_len = 0;
        silence_dots = 0.0f;
        was_down = true;
        char_done = false;
    } else if (was_down) {
        end_mark(dot);
    } else {
        continue_space(dot, text);
    }
}

// Only spaces that end with a new mark teach the gap lengths.
void ElementTiming::learn_gap(int32_t space, int32_t dot) {
    if (space < 17 * dot / 10) {
        if (!speed_lock || inside(space, speed_lock->shortest_dot, speed_lock->longest_dot))
            intra_gap = (intra_gap + 3 * space) / 4;
    } else if (space < 5 * dot) {
        letter_gap = (letter_gap + 3 * space) / 4;
    } else if (space < 20 * dot) {
        word_gap = (word_gap + 3 * space) / 4;
    }
}

void ElementTiming::end_mark(int32_t dot) {
    const int32_t mark = mark_len;
    space_len = 1;
    bool keep_element = true;
    bool dash = false;
    if (mark > 16 * dot / 10) {
        // A dash counts as three dots in the dot estimate.
        // In 64 bits: three times a mark held for hours does not fit in 32.
        const int64_t long_mark = mark;
        if (!speed_lock ||
            inside(long_mark, 3LL * speed_lock->shortest_dot, 3LL * speed_lock->longest_dot)) {
            dot_len = static_cast<int32_t>((dot_len + long_mark) / 4);
            dash_len = static_cast<int32_t>((dash_len + 3 * long_mark) / 4);
        }
        dash = true;
    } else if (mark < dot / 2 && word_done && element_bits == 1) {
        keep_element = false; // an isolated click after a word space must not start an "E"
    } else if (!speed_lock || inside(mark, speed_lock->shortest_dot, speed_lock->longest_dot)) {
        dot_len = (dot_len + 3 * mark) / 4;
    }
    if (keep_element) add_element(dash);
    dot_len = std::clamp(dot_len, 30, 8000);
    mark_len = 0;
    was_down = false;
}

void ElementTiming::continue_space(int32_t dot, std::string& text) {
    if (space_len <= 25 * dot) ++space_len;
    count_silence(static_cast<float>(dot));

    if (!char_done && (space_len >= 18 * dot / 10 || space_len >= 15 * intra_gap / 10)) {
        const uint32_t pattern = end_character();
        if (pattern != 1) text += decode_pattern(pattern);
        if (char_count % 5 == 0) update_wpm();
        return;
    }
    if (space_len == 5 * dot && !word_done) {
        text += ' ';
        word_done = true;
        if (char_count >= 5) update_wpm();
    }
}

void ElementTiming::update_wpm() {
    const int64_t total = 10LL * dot_len + 4LL * dash_len + 9LL * intra_gap + 4LL * letter_gap +
                          static_cast<int64_t>(word_gap);
    // `total` is the word PARIS in samples, so a minute holds `wpm` of them.
    wpm = total <= 0 ? 0.0f : static_cast<float>(kSamplesPerMinute) / static_cast<float>(total);
}

} // namespace velkor
