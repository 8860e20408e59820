// Feeding the searches one step of evidence at a time, and choosing among them.
#include "engine/weak_signal_decoder.h"

#include <algorithm>
#include <cmath>

#include "base/sample_rate.h"

namespace velkor {

namespace {

// While the speed is open the local level is measured over a middling unit.
constexpr float kChoosingUnit = 8.0f;
// Text held while choosing is bounded: a few lines of noise at most.
constexpr size_t kMostHeldText = 400;
// A pause is where ending the path there costs no more than this.
constexpr double kPauseMargin = 1.0;
// A transmission of at least this many marks followed by a pause this long (0.6 s after
// its last mark was decided) is written even before kMarksToChoose.
constexpr uint32_t kFewestMarks = 3;
constexpr uint64_t kPauseAfterShortSteps = 100;

} // namespace

WeakSignalDecoder::WeakSignalDecoder(const DecoderParams&)
    : mark_log_ratios_(static_cast<size_t>(std::ceil(6.0f * MorseSearch::kLongestUnit)) + 2, 0.0f) {
    searches_.reserve(kStartUnits.size());
    for (const float unit : kStartUnits) searches_.emplace_back(unit);
    for (std::string& held : held_) held.reserve(kMostHeldText + 16);
    squelched_.reserve(kMostHeldText + 16);
}

void WeakSignalDecoder::reset() {
    evidence_ = KeyingEvidence{};
    start_search();
    decision_ = {};
    carried_pause_dots_ = 0.0f;
}

void WeakSignalDecoder::start_search() {
    for (size_t i = 0; i < kStartUnits.size(); ++i) {
        searches_[i].reset(kStartUnits[i]);
        held_[i].clear();
    }
    choosing_ = true;
}

void WeakSignalDecoder::compute_evidence(uint64_t end, int32_t longest) {
    longest = std::min<int32_t>(longest, static_cast<int32_t>(std::min<uint64_t>(end, 1000)));
    for (int32_t length = 1; length <= longest; ++length)
        mark_log_ratios_[static_cast<size_t>(length)] = evidence_.mark_log_ratio(end, length);
}

void WeakSignalDecoder::choose_speed(std::string& text) {
    // Chosen in a pause of the best, where its path has ended its last character and the
    // words behind it are settled.
    size_t best = 0;
    for (size_t i = 1; i < kStartUnits.size(); ++i)
        if (searches_[i].best_score() > searches_[best].best_score()) best = i;
    // A short transmission is chosen in the pause after it.
    const MorseSearch& leader = searches_[best];
    const bool short_one =
        leader.marks_decided() >= kFewestMarks && leader.steps_since_mark() > kPauseAfterShortSteps;
    if (leader.marks_decided() < kMarksToChoose && !short_one) return;
    if (searches_[best].pause_score() < searches_[best].best_score() - kPauseMargin) return;
    chosen_ = best;
    choosing_ = false;
    text += held_[best];
}

KeyingDecision WeakSignalDecoder::process(ComplexSample baseband, const DecoderParams&,
                                          bool squelch_open, std::string& text) {
    return evidence_.push(baseband) ? decide_step(squelch_open, text) : decision_;
}

KeyingDecision WeakSignalDecoder::flush(ComplexSample baseband, const DecoderParams&,
                                        bool squelch_open, std::string& text) {
    return evidence_.push_after_input(baseband) ? decide_step(squelch_open, text) : decision_;
}

KeyingDecision WeakSignalDecoder::decide_step(bool squelch_open, std::string& text) {
    // A sine of amplitude a reads a, as the other decoders' levels do: the mixer halves it
    // and a step sums kStepSamples of it.
    const float to_envelope = 2.0f / static_cast<float>(KeyingEvidence::kStepSamples);
    decision_.level = to_envelope * std::sqrt(evidence_.last_step_power());
    decision_.threshold =
        to_envelope * 0.5f *
        (std::sqrt(evidence_.noise_power()) + std::sqrt(evidence_.signal_power()));
    decision_.key = decision_.level > decision_.threshold;
    if (squelch_open) {
        run_step(text);
    } else {
        run_step(squelched_);
        squelched_.clear();
    }
    return decision_;
}

void WeakSignalDecoder::run_step(std::string& text) {
    const uint64_t steps = evidence_.steps();
    if (steps <= static_cast<uint64_t>(KeyingEvidence::kAheadSteps)) return;
    const uint64_t end = steps - KeyingEvidence::kAheadSteps;
    if (choosing_) {
        evidence_.set_unit_steps(kChoosingUnit, 1 << 20);
        evidence_.prepare(end);
        int32_t longest = 1;
        for (const MorseSearch& search : searches_)
            longest = std::max(longest, search.longest_mark());
        compute_evidence(end, longest);
        for (size_t i = 0; i < kStartUnits.size(); ++i) {
            searches_[i].advance(mark_log_ratios_, held_[i]);
            if (held_[i].size() > kMostHeldText) held_[i].erase(0, held_[i].size() / 2);
        }
        choose_speed(text);
        return;
    }
    MorseSearch& search = searches_[chosen_];
    evidence_.set_unit_steps(search.unit_steps(), 1 << 20);
    evidence_.prepare(end);
    compute_evidence(end, search.longest_mark());
    search.advance(mark_log_ratios_, text);
    if (search.steps_since_mark() > kSilenceBeforeNewSearch) start_search();
}

float WeakSignalDecoder::wpm() const {
    const MorseSearch& search = searches_[choosing_ ? kStartUnits.size() / 2 : chosen_];
    const float dot_samples = search.unit_steps() * KeyingEvidence::kStepSamples;
    return kDotSamplesPerLpm / 5.0f / dot_samples;
}

float WeakSignalDecoder::silence_dots() const {
    const MorseSearch& search = searches_[choosing_ ? kStartUnits.size() / 2 : chosen_];
    const float dots = static_cast<float>(search.steps_since_mark()) / search.unit_steps();
    return search.marks_decided() == 0 ? carried_pause_dots_ + dots : dots;
}

} // namespace velkor
