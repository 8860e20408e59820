// Scoring decoded text against what was sent: character error rate and word accuracy.
//
// Texts are compared after `normalize_text` (upper case, runs of whitespace as one blank,
// no blanks at the ends). A character is one received Morse character: a letter, digit or
// sign, a prosign written as "<AR>", an unknown pattern written as "[.-..]", or a blank
// between words, which counts like any other character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::simulator {

std::string normalize_text(std::string_view text);

// Splits normalised text into received characters as described above.
std::vector<std::string> text_characters(std::string_view normalized);

// Levenshtein distance: the fewest insertions, deletions and substitutions.
size_t edit_distance(const std::vector<std::string>& from, const std::vector<std::string>& to);

// Character errors and the reference length of one decoded text.
struct TextScore {
    size_t character_errors = 0;
    size_t reference_characters = 0;
    size_t word_errors = 0;
    size_t reference_words = 0;
    size_t decoded_characters = 0; // blanks left out
};

TextScore score_text(std::string_view reference, std::string_view decoded);

// Scores of several files pooled: the sums of errors over the sums of reference lengths.
struct PooledScore {
    TextScore total;
    double minutes = 0.0; // of the audio the texts were decoded from
    void add(const TextScore& score, double audio_minutes = 0.0);
    double character_error_rate() const;
    // What was printed where, for the rows that send nothing, nothing should be.
    double characters_per_minute() const;
    // 1 - word errors / reference words, never below 0.
    double word_accuracy() const;
};

} // namespace velkor::simulator
