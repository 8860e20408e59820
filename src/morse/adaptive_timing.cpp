// Mark and gap classes of the adaptive decoder, and the characters they spell.
#include "morse/adaptive_timing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

#include "base/sample_rate.h"
#include "morse/morse_table.h"
#include "morse/two_classes.h"

namespace velkor {

namespace {

constexpr size_t kMinSteadyDots = 4;
// A bug's dashes stand 3.5 dots and more: keying with dashes shorter than this is no bug's,
// and its first words are written without waiting for steady gap classes.
constexpr float kLongDashRatio = 3.2f;
// Marks enough to show a dot and a dash class, and how far apart keying's classes stand.
constexpr size_t kMarksForKeying = 6;
constexpr float kMostKeyedDashRatio = 5.0f;
// Gaps longer than this many dots are no letter gaps of a bug.
constexpr float kLongestSteadyGapDots = 3.5f;
// Share of the distance a new mark or gap moves its class centre: large enough that a
// change from 18 to 30 WPM is followed within two or three characters.
constexpr float kLearnRate = 0.35f;
// A dash class stays between 2 and 4 dots, so that the two classes cannot merge or drift
// apart on a run of one kind of element.
constexpr float kMinDashRatio = 2.0f;
constexpr float kMaxDashRatio = 4.0f;
constexpr size_t kMinMarksForSplit = 4;
// A mark this many times the element gap before it is a dash (dots measure about one gap).
constexpr float kDashOverElementGap = 2.5f;
// Pauses longer than this many dots teach nothing about the spacing.
constexpr float kLongPauseDots = 40.0f;
// Marks shorter than this share of a dot, right after a word space, are clicks.
constexpr float kClickShare = 0.5f;
constexpr float kGlitchShare = 0.4f;
// After this long (beyond the learned boundary, and beyond stretched letter gaps while that
// is still unknown) a key-up with no mark after it ends the word.
constexpr float kFinalSpaceFactor = 1.5f;
constexpr float kFinalSpaceMinDots = 16.0f;
constexpr float kHeldPauseDots = 10.0f;
// Element gaps lie within half a dot of one dot.
constexpr float kMinElementGapDots = 0.5f;
constexpr float kMaxElementGapDots = 1.5f;
// Below this many dots a gap teaches the element gap, whichever side of the boundary it falls.
constexpr float kElementGapReachDots = 1.6f;
// Letter gaps are held at least this long and this far above the element gap (in dots), so
// the boundary between them cannot sink into the element gaps it is learned next to: once
// element gaps passed for letter gaps, they would teach a boundary that keeps them so.
constexpr float kMinLetterGapDots = 1.8f;
constexpr float kMinLetterGapAboveElement = 0.6f;
// Steady element gaps of a bug measure a dot, less the part of a unit that its long dashes
// add (0.9); noise and fades break them into shorter pieces and stretch them.
constexpr float kMinSteadyElementGapDots = 0.7f;
constexpr float kMaxSteadyElementGapDots = 1.3f;
constexpr uint32_t kLetterGapsBeforeMiddle = 2;
// The first marks wait this long (0.7 s) after the strongest of them ended before they are
// read: with the slicer's delay, text still comes out within a second of a character's end.
constexpr int32_t kStartLookAhead = kSampleRateHz * 7 / 10;
// Held runs stop growing at 6 s, beyond any pause the gaps learn from (40 dots down to
// 8 WPM): replaying more would only hold up the audio thread.
constexpr int32_t kMaxHeldRun = 1 << 16;
// Marks this much weaker than the strongest at the start are noise or a neighbour that keyed
// the slicer before the signal came up (10 dB).
constexpr float kWeakMarkShare = 0.3f;
// A mark's mean envelope this many times the noise's root mean square (12 dB) stands clear
// of it: the noise alone keys marks of 2 to 3.5 times.
constexpr float kClearOfNoise = 4.0f;
// Share of the way a mark moves the recent marks' level.
constexpr float kMarkLevelWeight = 0.3f;
// A dot at 1 WPM: a minute is 50 dot units.
constexpr float kDotSamplesAtOneWpm = static_cast<float>(kSamplesPerMinute) / 50.0f;

} // namespace

// A mark counts only once it has ended and proved to be an element: until then the space
// before it runs on, so that a crackle inside a gap neither splits nor teaches it.
void AdaptiveTiming::process(bool key, std::string& text, float level) {
    if (!start_read) {
        hold_start(key, level, text);
        return;
    }
    if (key) mark_level_sum += level;
    if (!key && was_down) {
        last_mark_level = mark_level_sum / static_cast<float>(std::max(mark_len, 1));
        if (follow_mark_level(last_mark_level)) {
            restart(level, text);
            return;
        }
    }
    if (!key) mark_level_sum = 0.0f;
    decode_sample(key, text);
}

// True when a mark that just ended stands far above the recent ones: a new signal (or the
// first after noise alone keyed), whose speed is learned afresh.
bool AdaptiveTiming::follow_mark_level(float mean) {
    // A crackle far shorter than a dot is no signal, however loud.
    if (static_cast<float>(mark_len) < kGlitchShare * dot_center) return false;
    const float mark_log = std::log(std::max(mean, 1e-9f));
    if (mark_log > recent_mark_log - std::log(kWeakMarkShare)) return true;
    recent_mark_log += kMarkLevelWeight * (mark_log - recent_mark_log);
    return false;
}

// What was learned before belongs to another signal: the pending character and blank are
// written, and the new mark starts a held start of its own.
void AdaptiveTiming::restart(float level, std::string& text) {
    const bool pending = !char_done && element_bits != 1;
    if (first_words.holding)
        write_first_words(release_boundary(), true, text);
    else if (pending)
        spell_character(element_bits, marks_keyed(), text);
    if (!word_done || pending) presence.write(" ", text);
    const KeyRun mark{mark_len, mark_level_sum, true};
    AdaptiveTiming fresh;
    fresh.speed_lock = speed_lock;
    fresh.key_step_samples = key_step_samples;
    fresh.presence = presence;
    fresh.presence.drop_held_noise();
    *this = fresh;
    start_runs[0] = mark;
    start_run_count = 1;
    hold_start(false, level, text);
}

// The start's runs are kept until the strongest mark so far ended a look-ahead ago; a much
// stronger mark (the signal itself after noise) starts the wait again.
void AdaptiveTiming::hold_start(bool key, float level, std::string& text) {
    if (start_run_count == 0 || start_runs[start_run_count - 1].key != key) {
        if (!key && start_run_count > 0) judge_held_mark(start_runs[start_run_count - 1]);
        if (start_wait < 0) drop_old_runs();
        if (start_run_count == kStartRuns) {
            read_start(text);
            decode_sample(key, text);
            return;
        }
        start_runs[start_run_count++] = {0, 0.0f, key};
    }
    KeyRun& run = start_runs[start_run_count - 1];
    if (run.length == kMaxHeldRun) return; // silence before the first mark, or a stuck key
    ++run.length;
    run.level_sum += level;
    if (start_wait >= 0 && ++start_wait >= kStartLookAhead) read_start(text);
}

// Only a mark clear of the noise starts the wait: the noise alone keys the slicer too.
void AdaptiveTiming::judge_held_mark(const KeyRun& mark) {
    const float mean = mark.level_sum / static_cast<float>(mark.length);
    if (mean < kClearOfNoise) return;
    if (start_wait < 0 || mean * kWeakMarkShare > start_peak) start_wait = 0;
    start_peak = std::max(start_peak, mean);
}

// Until a mark stands clear of the noise, what keyed the slicer a look-ahead ago was noise.
void AdaptiveTiming::drop_old_runs() {
    int32_t held = 0;
    for (size_t i = 0; i < start_run_count; ++i) held += start_runs[i].length;
    size_t dropped = 0;
    while (dropped < start_run_count && held - start_runs[dropped].length >= kStartLookAhead)
        held -= start_runs[dropped++].length;
    std::copy(start_runs.begin() + static_cast<std::ptrdiff_t>(dropped),
              start_runs.begin() + static_cast<std::ptrdiff_t>(start_run_count),
              start_runs.begin());
    start_run_count -= dropped;
}

// The held runs are decoded twice: once to learn the mark classes from them all, then again
// from those classes, for the text; the gaps are learned on the second pass alone, so that
// a broken-up start does not teach them twice. Weak marks count as key-up.
void AdaptiveTiming::read_start(std::string& text) {
    for (size_t i = 0; i < start_run_count; ++i) {
        KeyRun& run = start_runs[i];
        if (run.key && run.level_sum < kWeakMarkShare * start_peak * static_cast<float>(run.length))
            run.key = false;
    }
    AdaptiveTiming learner = *this;
    learner.start_read = true;
    std::string discarded; // short enough to stay in the string itself: cleared per sample
    for (size_t i = 0; i < start_run_count; ++i) {
        const KeyRun& run = start_runs[i];
        if (run.key) learner.last_mark_level = run.level_sum / static_cast<float>(run.length);
        for (int32_t n = 0; n < run.length; ++n) {
            learner.decode_sample(start_runs[i].key, discarded);
            discarded.clear();
        }
    }
    dot_center = learner.dot_center;
    dash_center = learner.dash_center;
    // The gaps of the whole start tell its first letter gaps; the text pass below notes
    // them again, so the learner's are put back after it.
    take_gap_history(learner);
    start_read = true;
    recent_mark_log = std::log(std::max(start_peak, 1e-9f));
    for (size_t i = 0; i < start_run_count; ++i) {
        const KeyRun& run = start_runs[i];
        // Read when the mark ends, on the first sample of the key-up after it.
        if (run.key) last_mark_level = run.level_sum / static_cast<float>(run.length);
        for (int32_t n = 0; n < run.length; ++n) decode_sample(run.key, text);
    }
    take_gap_history(learner);
    // A mark still going on goes on with the level it has had so far.
    const KeyRun& last = start_runs[start_run_count - 1];
    mark_level_sum = last.key ? last.level_sum : 0.0f;
}

void AdaptiveTiming::decode_sample(bool key, std::string& text) {
    if (key) {
        lengthen_mark();
        was_down = true;
        return;
    }
    if (was_down) {
        end_mark(text);
        return;
    }
    continue_space(text);
}

void AdaptiveTiming::spell_character(uint32_t pattern, bool keyed, std::string& text) {
    const std::string character = decode_pattern(pattern);
    presence.write(character, text);
    // A pattern no character has is what noise keys, not traffic.
    const bool known = character.front() != '[';
    const auto elements = static_cast<uint32_t>(std::bit_width(pattern)) - 1;
    presence.note_character(known ? elements : 0, keyed, text);
}

void AdaptiveTiming::hold_first_mark(bool dash, bool character_before, bool word_before,
                                     std::string& text) {
    first_words.marks[first_words.count++] = {space_len,        last_mark_level, dash,
                                              character_before, word_before,     marks_keyed()};
    if (word_before) ++first_words.words;
    // Full inside a character (noise keys them that long): the character goes on as read.
    if (first_words.count == FirstWords::kMarks) write_first_words(0.0f, false, text);
}

// Once a bug's steady gap classes tell its letter gaps, the words held are read again with
// them; a signal that shows none by a few words is written as it was read.
void AdaptiveTiming::end_held_character(std::string& text) {
    const float boundary = release_boundary();
    const bool usual_dashes = classes_split && dash_center < kLongDashRatio * dot_center;
    if (boundary > 0.0f || usual_dashes || first_words.words >= FirstWords::kWords ||
        first_words.count >= FirstWords::kMarksBeforeFull)
        write_first_words(boundary, true, text);
}

float AdaptiveTiming::release_boundary() const {
    return steady_boundary_in_force() ? character_boundary(dot_samples()) : 0.0f;
}

// The word boundary, in samples, that the held gaps between characters show once
// `boundary` tells them from the gaps inside characters.
float AdaptiveTiming::held_word_boundary(float boundary) const {
    const float unit = dot_samples();
    std::array<float, kGapHistory> character_gaps{};
    size_t count = 0;
    for (size_t i = 1; i < first_words.count && count < kGapHistory; ++i) {
        const auto gap = static_cast<float>(first_words.marks[i].gap_before);
        if (gap >= boundary && gap <= kLongPauseDots * unit) character_gaps[count++] = gap / unit;
    }
    return word_gap_boundary(std::span(character_gaps.data(), count)) * unit;
}

void AdaptiveTiming::write_first_words(float boundary, bool trailing, std::string& text) {
    first_words.holding = false;
    const float word_boundary = boundary > 0.0f ? held_word_boundary(boundary) : 0.0f;
    uint32_t pattern = 1;
    bool keyed = false;
    for (size_t i = 0; i < first_words.count; ++i) {
        const HeldMark& mark = first_words.marks[i];
        const auto gap = static_cast<float>(mark.gap_before);
        // A word space the first gaps hid (the first after a one-letter word raises the
        // boundary) stands out among the letter gaps the boundary now tells.
        const bool word_before =
            mark.word_before || (i > 0 && boundary > 0.0f && gap >= word_boundary);
        const bool character_before =
            boundary > 0.0f ? word_before || gap >= boundary : mark.character_before;
        if (character_before && pattern != 1) {
            spell_character(pattern, keyed, text);
            pattern = 1;
        }
        presence.note_mark(mark.level, text);
        if (word_before) presence.write(" ", text);
        pattern = with_element(pattern, mark.dash);
        keyed = mark.keyed;
    }
    if (trailing && pattern != 1) spell_character(pattern, keyed, text);
    first_words.count = 0;
}

// Keying's marks fall into dots and dashes about 1:3 apart (a bug's up to 1:4.5); noise keys
// marks of any length, mostly near the matched filter's.
bool AdaptiveTiming::marks_keyed() const {
    if (mark_count < kMarksForKeying) return false;
    const float ratio = split_two_classes(std::span(marks.data(), mark_count)).ratio();
    return ratio >= kMinDashRatio && ratio <= kMostKeyedDashRatio;
}

void KeyingPresence::write(std::string_view written, std::string& text) {
    if (present) {
        text += written;
        return;
    }
    // Full: the oldest text goes, the newest is what a signal that follows would need.
    if (written.size() > held.size()) written = written.substr(written.size() - held.size());
    if (held_length + written.size() > held.size()) {
        const size_t dropped = held_length + written.size() - held.size();
        std::copy(held.begin() + static_cast<std::ptrdiff_t>(dropped),
                  held.begin() + static_cast<std::ptrdiff_t>(held_length), held.begin());
        held_length -= dropped;
    }
    std::copy(written.begin(), written.end(),
              held.begin() + static_cast<std::ptrdiff_t>(held_length));
    held_length += written.size();
    last_held_start = held_total;
    held_total += written.size();
}

void KeyingPresence::drop_held_noise() {
    if (element_sum < kPresentElements * static_cast<float>(count) || count == 0) held_length = 0;
}

void KeyingPresence::note_character(uint32_t element_count, bool marks_keyed, std::string& text) {
    if (count == kCharacters) element_sum -= elements[next];
    elements[next] = static_cast<uint8_t>(std::min(element_count, kMostElementsCounted));
    element_sum += elements[next];
    character_starts[next] = last_held_start;
    next = (next + 1) % kCharacters;
    count = std::min(count + 1, kCharacters);
    if (count < kCharactersBeforeJudged) return;
    const float mean = static_cast<float>(element_sum) / static_cast<float>(count);
    if (present && clear_marks < kClearMarks && (mean < kAbsentElements || !marks_keyed))
        present = false;
    if (!present && mean >= kPresentElements && marks_keyed)
        judge_present(text, character_starts[(next + kCharacters - count) % kCharacters]);
}

void KeyingPresence::note_mark(float level, std::string& text) {
    clear_marks = level >= kClearSignal ? std::min(clear_marks + 1, kClearMarks) : 0;
    if (!present && clear_marks == kClearMarks) judge_present(text);
}

void KeyingPresence::judge_present(std::string& text, size_t held_from) {
    present = true;
    const size_t oldest_held = held_total - held_length;
    const size_t skipped = std::min(held_from, held_total) - std::min(held_from, oldest_held);
    text.append(held.data() + skipped, held_length - skipped);
    held_length = 0;
}

void AdaptiveTiming::end_mark(std::string& text) {
    const float length = static_cast<float>(mark_len);
    was_down = false;
    const bool click = length < kClickShare * dot_samples() && word_done && element_bits == 1;
    // Much shorter than any dot: a burst of noise or a crackle, not an element.
    const bool glitch = length < kGlitchShare * dot_center;
    if (click || glitch) {
        space_len += mark_len;
        mark_len = 0;
        return;
    }
    // The space before this mark is judged now, against classes that already include it,
    // in a unit halfway between the speed before it and this mark's own: after a change of
    // speed the gaps on either side of it are then measured in the speed they were sent at.
    if (!first_words.holding) presence.note_mark(last_mark_level, text);
    const float unit_before = dot_samples();
    // The gap before a mark inside a character is one unit: a dash stands three times as long.
    // Only clear of the noise: there noise breaks gaps into short pieces beside any dot.
    const bool after_element_gap =
        any_mark && !char_done && last_mark_level >= KeyingPresence::kClearSignal;
    const bool dash = learn_mark(length, after_element_gap ? static_cast<float>(space_len) : 0.0f);
    const float local_unit = 0.5f * (unit_before + (dash ? length / 3.0f : length));
    if (any_mark) learn_space(space_len, local_unit);
    any_mark = true;
    const bool word_before =
        !word_done && static_cast<float>(space_len) >= word_boundary_dots * local_unit;
    if (word_before) {
        if (!first_words.holding) presence.write(" ", text);
        word_done = true;
    }
    if (first_words.holding) hold_first_mark(dash, char_done, word_before, text);
    mark_len = 0;
    space_len = 1;
    silence_dots = 0.0f;
    char_done = false;
    add_element(dash);
}

float AdaptiveTiming::letter_dots(float element_gap_dots) const {
    return std::max(
        {letter_gap_dots, element_gap_dots + kMinLetterGapAboveElement, kMinLetterGapDots});
}

// Between the element and the letter gaps, never above a dot beyond the element gap, where
// stretched (Farnsworth) letter gaps would put it.
float AdaptiveTiming::character_boundary(float unit) const {
    const float boundary = usual_character_boundary(unit);
    if (steady_boundary_in_force()) return std::min(boundary, steady_boundary_dots * dot_center);
    return boundary;
}

// A bug's steady element gaps tell its letter gaps however short they are; its dots are as
// steady (a hand's are not). Only on marks clear of the noise: in a fade's trough the gaps
// stretch and shrink with the level.
bool AdaptiveTiming::steady_boundary_in_force() const {
    return steady_dots && steady_boundary_dots > 0.0f &&
           last_mark_level >= KeyingPresence::kClearSignal;
}

float AdaptiveTiming::usual_character_boundary(float unit) const {
    // The element gap as learned at another speed (the first marks may be noise) is held to
    // this one's, or a boundary below the element gaps would never let it learn again.
    const float element =
        std::clamp(element_gap, kMinElementGapDots * unit, kMaxElementGapDots * unit);
    const float letter_gap = letter_dots(element / unit) * unit;
    if (letter_gaps_learned >= kLetterGapsBeforeMiddle)
        return std::min(element + unit, middle_gap(element, letter_gap));
    // Until a few letter gaps have been measured the speed itself may still be wrong: a dot
    // beyond the element gap splits no slow character while the unit is learned. Only the
    // short letter gaps of a bug, standing clearly apart from its steady element gaps, are
    // told at once. Gaps the noise broke into pieces are no element gaps: the class must
    // match the dots.
    // A bug's dot is its true unit: its long dashes stretch the one the marks show.
    const float dot_unit = std::min(unit, dot_center);
    if (early.element < kMinSteadyElementGapDots * dot_unit ||
        early.element > kMaxSteadyElementGapDots * unit)
        return element + unit;
    // Letter gaps stand as far above the element gaps as the learned ones are held: a fade
    // that stretches some element gaps and shortens others makes two classes nearer than that.
    const float lowest_letter = early.element + kMinLetterGapAboveElement * dot_unit;
    const float boundary = early.letter >= lowest_letter
                               ? early.letter_boundary
                               : std::max(early.letter_boundary, lowest_letter);
    return std::min(element + unit, boundary);
}

void AdaptiveTiming::note_early_gap(float length, float unit) {
    if (letter_gaps_learned >= kLetterGapsBeforeMiddle) return;
    if (length >= kUsualWordBoundary * unit) return;
    early_gaps[early_gap_next] = length;
    early_gap_next = (early_gap_next + 1) % kEarlyGapHistory;
    early_gap_count = std::min(early_gap_count + 1, kEarlyGapHistory);
    early = early_letter_boundary(std::span(early_gaps.data(), early_gap_count));
}

void AdaptiveTiming::take_gap_history(const AdaptiveTiming& from) {
    early_gaps = from.early_gaps;
    early_gap_count = from.early_gap_count;
    early_gap_next = from.early_gap_next;
    early = from.early;
    steady_gaps = from.steady_gaps;
    steady_gap_count = from.steady_gap_count;
    steady_gap_next = from.steady_gap_next;
    steady_boundary_dots = from.steady_boundary_dots;
}

void AdaptiveTiming::note_steady_gap(float length, float unit) {
    // Word spaces stay out even where the learned boundary, in units a bug's long dashes
    // stretch, lies above them.
    if (length >= word_boundary_dots * unit || length >= kLongestSteadyGapDots * dot_center) return;
    steady_gaps[steady_gap_next] = length;
    steady_gap_next = (steady_gap_next + 1) % kSteadyGapHistory;
    steady_gap_count = std::min(steady_gap_count + 1, kSteadyGapHistory);
    // In the dot as it is now, which the first marks may still have been learning. Gaps of
    // another speed spread the classes beyond steady ones.
    std::array<float, kSteadyGapHistory> in_dots{};
    for (size_t i = 0; i < steady_gap_count; ++i) in_dots[i] = steady_gaps[i] / dot_center;
    steady_boundary_dots =
        steady_letter_boundary(std::span(in_dots.data(), steady_gap_count),
                               static_cast<float>(key_step_samples) / dot_center);
}

void AdaptiveTiming::learn_space(int32_t space, float unit) {
    const float length = static_cast<float>(space);
    note_early_gap(length, unit);
    note_steady_gap(length, unit);
    const bool inside_character = length < character_boundary(unit);
    // Gaps near one dot are element gaps even where a boundary learned from a broken-up start
    // has sunk below them: otherwise they would be read as letter gaps for good.
    if (inside_character || length < kElementGapReachDots * unit) {
        element_gap += kLearnRate * (length - element_gap);
        element_gap = std::clamp(element_gap, kMinElementGapDots * unit, kMaxElementGapDots * unit);
    }
    if (inside_character) return;
    if (length > kLongPauseDots * unit) return;
    if (length < word_boundary_dots * unit) {
        letter_gap_dots += kLearnRate * (length / unit - letter_gap_dots);
        letter_gaps_learned = std::min(letter_gaps_learned + 1, kLetterGapsBeforeMiddle);
        letter_gap_dots = letter_dots(element_gap / unit);
    }
    gaps[gap_next] = length / unit;
    gap_next = (gap_next + 1) % kGapHistory;
    gap_count = std::min(gap_count + 1, kGapHistory);
    word_boundary_dots = word_gap_boundary(std::span(gaps.data(), gap_count));
}

// The classes of the recent marks give the centres when they are about 1:3 apart, which
// also carries a jump in speed over at once. While the recent marks are all of one kind,
// the new mark moves the nearer centre only.
bool AdaptiveTiming::learn_mark(float length, float element_gap_before) {
    marks[mark_next] = length;
    mark_next = (mark_next + 1) % kMarkHistory;
    mark_count = std::min(mark_count + 1, kMarkHistory);
    const TwoClasses classes = split_two_classes(std::span(marks.data(), mark_count));
    const bool split = mark_count >= kMinMarksForSplit && classes.ratio() >= kMinDashRatio;
    // Two or three dots agree by chance, a hand's too: with fewer dots among the recent marks
    // (a run of dashes) the judgement they last gave holds.
    if (!split)
        steady_dots = false;
    else if (classes.low_count >= kMinSteadyDots)
        steady_dots = steady_class(classes.low_shortest, classes.low_longest,
                                   static_cast<float>(key_step_samples));
    // Nearer class on a log scale: the boundary is the geometric mean of the two centres.
    // Until the marks have once split into two classes, a mark far longer than the element
    // gap before it is a dash whatever the classes say: a start of dashes only ("O", "M")
    // faster than the starting speed would otherwise pass for dots, and the window grown to
    // them would merge the elements after.
    const bool before_classes = element_gap_before > 0.0f && !classes_split;
    const bool as_dash = length * length > dot_center * dash_center ||
                         (before_classes && length > kDashOverElementGap * element_gap_before);
    classes_split = classes_split || split;
    if (split) {
        dot_center = classes.low;
        dash_center = classes.high;
        marks_since_dash = marks_since_dot = 0;
    } else if (as_dash) {
        dash_center += kLearnRate * (length - dash_center);
        dot_center =
            std::clamp(dot_center, dash_center / kMaxDashRatio, dash_center / kMinDashRatio);
        marks_since_dash = 0;
        ++marks_since_dot;
    } else {
        dot_center += kLearnRate * (length - dot_center);
        dash_center =
            std::clamp(dash_center, kMinDashRatio * dot_center, kMaxDashRatio * dot_center);
        marks_since_dot = 0;
        ++marks_since_dash;
    }
    // A class that none of the recent marks fell into follows the other at 1:3: a run of
    // dots, as in "5" or "H", says nothing about the dashes.
    if (marks_since_dash >= kMarkHistory) dash_center = 3.0f * dot_center;
    if (marks_since_dot >= kMarkHistory) dot_center = dash_center / 3.0f;
    keep_within_lock();
    return split ? length * length > dot_center * dash_center : as_dash;
}

void AdaptiveTiming::keep_within_lock() {
    dot_center = std::clamp(dot_center, 30.0f, 8000.0f);
    dash_center = std::clamp(dash_center, 90.0f, 24000.0f);
    if (!speed_lock) return;
    const float shortest = static_cast<float>(speed_lock->shortest_dot);
    const float longest =
        static_cast<float>(std::max(speed_lock->longest_dot, speed_lock->shortest_dot));
    dot_center = std::clamp(dot_center, shortest, longest);
    dash_center = std::clamp(dash_center, 3.0f * shortest, 3.0f * longest);
}

void AdaptiveTiming::continue_space(std::string& text) {
    const float unit = dot_samples();
    if (static_cast<float>(space_len) <= kLongPauseDots * unit) ++space_len;
    count_silence(unit);

    const float length = static_cast<float>(space_len);
    if (!char_done && length >= character_boundary(unit)) {
        const uint32_t pattern = end_character();
        if (first_words.holding)
            end_held_character(text);
        else if (pattern != 1)
            spell_character(pattern, marks_keyed(), text);
        if (char_count >= 5) wpm = kDotSamplesAtOneWpm / unit;
        return;
    }
    // Without a next mark the last word of a transmission still gets its blank.
    const float final_space_dots =
        std::max(kFinalSpaceFactor * word_boundary_dots, kFinalSpaceMinDots);
    // A pause ends the held first words well before the word's own blank: the silence run
    // through after a recording (2 s) brings them out even at 10 WPM.
    if (first_words.holding && first_words.count > 0 && char_done &&
        length >= kHeldPauseDots * unit)
        write_first_words(release_boundary(), true, text);
    if (!word_done && length >= final_space_dots * unit) {
        presence.write(" ", text);
        word_done = true;
    }
}

} // namespace velkor
