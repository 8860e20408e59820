// The weak-signal decoder's chain after the channel filter: the stepped baseband's soft
// evidence, read a little late so the local signal level is known on both sides of each
// step, and the search over keying and characters that spells it. A new signal is searched
// at several speeds at once; the one whose keying explains the evidence best goes on alone,
// and its text from the start is written then.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dsp/decoder_params.h"
#include "dsp/keying_detector.h"
#include "dsp/keying_evidence.h"
#include "dsp/mixer.h"
#include "engine/decoder.h"
#include "morse/morse_search.h"

namespace velkor {

class WeakSignalDecoder {
public:
    // The search decides its path late, and reads the evidence ahead of that (1.9 s): the
    // letter and word gaps after the last mark are decided only that much after the others'.
    static constexpr size_t kDecisionDelaySamples =
        (MorseSearch::kLagSteps + KeyingEvidence::kAheadSteps) * KeyingEvidence::kStepSamples;
    static constexpr DecoderKindRow kRow{DecoderKind::WeakSignal,
                                         "weak",
                                         {"Segnale debole", "Weak signal"},
                                         {"Decoder: segnale debole", "Decoder: weak signal"},
                                         kDecoderFlushSamples + kDecisionDelaySamples};

    // The speeds a new signal is tried at, as units in steps (46, 30, 19, 12 and 8 WPM):
    // each search follows the speed from there, a third of the way either side at least.
    static constexpr std::array<float, 5> kStartUnits = {4.5f, 7.0f, 11.0f, 17.0f, 26.0f};
    // The searches run side by side until the best has decided this many marks.
    static constexpr uint32_t kMarksToChoose = 16;
    // After this long without a decided mark (steps, 6 s) the next signal is searched anew.
    static constexpr uint64_t kSilenceBeforeNewSearch = 1000;

    // The search learns the speed by itself: the burst filter speed and the speed lock do
    // not bound it.
    explicit WeakSignalDecoder(const DecoderParams& params);
    void apply_params(const DecoderParams&) {}
    // The decision returned is the step's level against a threshold halfway between the
    // noise and the local signal, for the oscillogram; the text comes from the search, about
    // two seconds later. While the squelch is closed nothing is written.
    KeyingDecision process(ComplexSample baseband, const DecoderParams& params, bool squelch_open,
                           std::string& text);
    // The same for the silence after the input has ended: the noise level stays as the input
    // left it, so the input's last noise is not spelled against a floor learned in silence.
    KeyingDecision flush(ComplexSample baseband, const DecoderParams& params, bool squelch_open,
                         std::string& text);
    void reset();

    float wpm() const;
    bool key() const { return decision_.key; }
    float threshold() const { return decision_.threshold; }
    // Dot lengths without a mark decided, for the pause jump.
    float silence_dots() const;
    void continue_pause(float silence_dots) { carried_pause_dots_ = silence_dots; }
    void clear_speed_lock() {}
    // The marks are summed coherently: the tone tracker is moved by the retune at once
    // instead of learning it again (with the AFC on, it would otherwise chase each step).
    void retuned_by(float shift_hz, float filter_delay_samples) {
        evidence_.retuned_by(shift_hz, filter_delay_samples);
    }

private:
    // The step the evidence has just completed: the oscillogram's decision, then the search.
    KeyingDecision decide_step(bool squelch_open, std::string& text);
    void run_step(std::string& text);
    void start_search();
    void choose_speed(std::string& text);
    void compute_evidence(uint64_t end, int32_t longest);

    KeyingEvidence evidence_;
    std::vector<MorseSearch> searches_; // kStartUnits.size() while choosing, [0] after
    std::array<std::string, kStartUnits.size()> held_;
    bool choosing_ = true;
    size_t chosen_ = 0;
    std::vector<float> mark_log_ratios_; // by mark length in steps; sized once
    std::string squelched_;              // text decided while the squelch was closed
    KeyingDecision decision_;
    float carried_pause_dots_ = 0.0f; // the pause before a reset, until a mark ends it
};

} // namespace velkor
