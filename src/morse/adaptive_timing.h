// Turns key-down/key-up lengths into characters and word spaces for the adaptive decoder:
// marks fall into a dot and a dash class (about 1:3) whose centres follow the speed, gaps
// inside a character are told from gaps between characters by the measured element gap,
// and word spaces by the split of the recent character gaps. The first marks are held back
// for a moment, so the first word is read with the speed they show; keying with a bug's long
// dashes holds its first words until its gaps show where its short letter gaps begin.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "morse/character_builder.h"
#include "morse/two_classes.h"

namespace velkor {

// A run of one key state at the start, held back until the speed is known.
struct KeyRun {
    int32_t length = 0;
    float level_sum = 0.0f; // the envelope summed over the run
    bool key = false;
};

// Whether the key runs are keying at all. Noise that keys the slicer spells mostly single
// elements (E, T) with long gaps between them; traffic averages two to four elements a
// character. Until the recent characters show that, text is held back, and written only once
// they do, so a transmission's first word is kept and noise alone prints nothing.
struct KeyingPresence {
    static constexpr size_t kCharacters = 12;
    static constexpr size_t kCharactersBeforeJudged = 6;
    static constexpr float kPresentElements = 2.3f; // mean elements a character
    static constexpr float kAbsentElements = 1.8f;
    // Digits have five; longer runs are noise's as often as a sign's.
    static constexpr uint32_t kMostElementsCounted = 5;
    // The text held back, newest kept: well within what a caller's text buffer holds.
    static constexpr size_t kHeldCharacters = 48;

    // Marks this far above the noise's root mean square (20 dB) are a signal's: noise keys
    // marks of 2 to 3.5 times it. A few of them in a row judge keying present at once, so a
    // clear signal's characters come out without waiting for the character test.
    static constexpr float kClearSignal = 10.0f;
    static constexpr uint32_t kClearMarks = 3;

    std::array<uint8_t, kCharacters> elements{};
    uint32_t clear_marks = 0; // in a row
    size_t count = 0;
    size_t next = 0;
    uint32_t element_sum = 0;
    bool present = false;
    std::array<char, kHeldCharacters> held{};
    size_t held_length = 0;
    // Held text counted from the first ever held, so that where each recent character's text
    // began stays known while the oldest text makes room.
    size_t held_total = 0;
    size_t last_held_start = 0;
    std::array<size_t, kCharacters> character_starts{};

    // Text is written at once while keying is present, otherwise held.
    void write(std::string_view written, std::string& text);
    // A character of `element_count` elements ended; judging keying present writes the held
    // text of the recent characters that judged it (what came before them did not look like
    // keying). `marks_keyed`: the recent marks fall into keying's dot and dash classes;
    // without them the characters alone do not judge keying present.
    void note_character(uint32_t element_count, bool marks_keyed, std::string& text);
    // A mark of `level` times the noise ended.
    void note_mark(float level, std::string& text);
    // A new signal, or the same one rising out of a fade: held text that does not yet look
    // like keying was noise's, and is dropped; the judgement is kept.
    void drop_held_noise();

private:
    // Writes the held text from `held_from` (counted as `held_total`) on.
    void judge_present(std::string& text, size_t held_from = 0);
};

// A mark of a signal's first words, as the decoder took it.
struct HeldMark {
    int32_t gap_before = 0; // samples of key-up before it
    float level = 0.0f;     // its mean envelope over the noise's root mean square
    bool dash = false;
    bool character_before = false; // a character ended in the gap before it
    bool word_before = false;      // and a word
    bool keyed = false;            // the recent marks, it included, fell into keying's classes
};

// The marks of a signal's first words, held with their text until its letter gaps are known:
// a bug's short letter gaps stand apart from its steady element gaps only after a few
// characters, and the words before are then read again with the boundary those show.
struct FirstWords {
    static constexpr size_t kMarks = 64;
    // Beyond this many words (or marks) the held text is written as it was read.
    static constexpr size_t kWords = 3;
    // The longest character there is (eight elements) fits after the marks held.
    static constexpr size_t kMarksBeforeFull = kMarks - 8;
    std::array<HeldMark, kMarks> marks{};
    size_t count = 0;
    size_t words = 0;
    bool holding = true;
};

struct AdaptiveTiming : CharacterBuilder {
    // Where no level is given, marks stand this far above the noise.
    static constexpr float kFarAboveNoise = 1000.0f;
    static constexpr size_t kGapHistory = 24;
    static constexpr size_t kStartRuns = 96;   // a second of keying at 40 WPM, and some noise
    static constexpr size_t kMarkHistory = 12; // about four characters
    // About three characters: the first element gaps drift while the slicer settles.
    static constexpr size_t kEarlyGapHistory = 10;
    static constexpr size_t kSteadyGapHistory = 16; // about four characters' gaps

    // Class centres in samples; they start at 20 WPM.
    float dot_center = static_cast<float>(kStartDotSamples);
    float dash_center = static_cast<float>(3 * kStartDotSamples);
    float element_gap = static_cast<float>(kStartDotSamples);
    // Gaps between the characters of a word, in dot units: a bug fist keys them nearer 2
    // than 3. The start leans short, so the first letters of such a fist are not run together.
    float letter_gap_dots = 2.5f;
    uint32_t letter_gaps_learned = 0;      // counted up to the few the boundary waits for
    float word_boundary_dots = 5.0f;       // a key-up this long (in dots) is a word space
    std::array<float, kGapHistory> gaps{}; // recent character gaps, in dots
    size_t gap_count = 0;
    size_t gap_next = 0;
    // The recent gaps below a word space until the letter gaps are learned, in samples: where
    // they fall clearly into element and letter gaps, the first letter gaps are told by them.
    std::array<float, kEarlyGapHistory> early_gaps{};
    size_t early_gap_count = 0;
    size_t early_gap_next = 0;
    EarlyGaps early;
    // The recent gaps below a word space, in samples: where a bug's steady element gaps stand
    // apart from its short letter gaps, the boundary between them (in dots; 0 where not).
    std::array<float, kSteadyGapHistory> steady_gaps{};
    size_t steady_gap_count = 0;
    size_t steady_gap_next = 0;
    float steady_boundary_dots = 0.0f;
    std::array<float, kMarkHistory> marks{}; // recent mark lengths, in samples
    size_t mark_count = 0;
    size_t mark_next = 0;
    size_t marks_since_dot = 0; // marks in a row that fell into the dash class
    size_t marks_since_dash = 0;
    bool steady_dots = false;   // the recent dots as steady as a machine keys them
    bool classes_split = false; // the marks have fallen into a dot and a dash class once

    bool any_mark = false; // a key-up before the first mark follows nothing
    // The key changes only on steps of this many samples (the slicer's), so lengths are
    // rounded to them.
    int32_t key_step_samples = 1;
    KeyingPresence presence;
    FirstWords first_words;

    // Until the start is read, key runs are kept here instead of being decoded.
    bool start_read = false;
    std::array<KeyRun, kStartRuns> start_runs{};
    size_t start_run_count = 0;
    float start_peak = 0.0f; // the highest mean level of a held mark clear of the noise
    int32_t start_wait = -1; // samples since that mark ended; -1 before there is one
    // After the start: the recent marks' mean level (natural log), against which a much
    // stronger mark is a new signal, and the level summed over the current mark.
    float recent_mark_log = 0.0f;
    float mark_level_sum = 0.0f;
    float last_mark_level = kFarAboveNoise; // the mean level of the mark that ended last

    // The length of one dot unit as the marks show it, in samples.
    float dot_samples() const { return 0.5f * (dot_center + dash_center / 3.0f); }
    // A key-up this long (in samples) ends a character, with `unit` samples to a dot.
    float character_boundary(float unit) const;
    // The learned letter gap in dots, held above an element gap of `element_gap_dots`.
    float letter_dots(float element_gap_dots) const;

    // One sample of key state and the envelope's level over the noise's root mean square;
    // decoded characters and blanks are appended to `text`.
    void process(bool key, std::string& text, float level = kFarAboveNoise);

private:
    float usual_character_boundary(float unit) const;
    bool marks_keyed() const;
    void decode_sample(bool key, std::string& text);
    void hold_start(bool key, float level, std::string& text);
    void read_start(std::string& text);
    void judge_held_mark(const KeyRun& mark);
    void drop_old_runs();
    bool follow_mark_level(float mean);
    void restart(float level, std::string& text);
    void end_mark(std::string& text);
    // `keyed`: the marks up to the character's last fell into keying's classes.
    void spell_character(uint32_t pattern, bool keyed, std::string& text);
    bool steady_boundary_in_force() const;
    void hold_first_mark(bool dash, bool character_before, bool word_before, std::string& text);
    float release_boundary() const; // the steady boundary where in force, 0 where not
    float held_word_boundary(float boundary) const;
    void end_held_character(std::string& text);
    // Writes the held first words: with `boundary` (samples) their characters are split
    // again by it, with 0 as they were read. `trailing`: the marks after the last character
    // end make a character that has ended too.
    void write_first_words(float boundary, bool trailing, std::string& text);
    void continue_space(std::string& text);
    void learn_space(int32_t space, float unit);
    void note_early_gap(float length, float unit);
    void note_steady_gap(float length, float unit);
    void take_gap_history(const AdaptiveTiming& from);
    // Learns a mark's class; `element_gap_before` is the element gap before it (0 where it
    // starts a character). Returns whether it is a dash.
    bool learn_mark(float length, float element_gap_before);
    void keep_within_lock();
};

} // namespace velkor
