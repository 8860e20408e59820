// Turns the matched filter's envelope into a key state: per step of a fraction of a dot, the
// log-likelihood ratio of mark over space from the tracked signal and noise levels, and the
// most likely run of marks and spaces through them (a trellis decided a few dots late).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/sample_rate.h"

#include "dsp/decoder_params.h"
#include "dsp/key_trellis.h"
#include "dsp/keying_detector.h"
#include "dsp/level_tracker.h"

namespace velkor {

// The threshold's place between the noise and the signal level. Halfway, where the matched
// filter's ramps cross it one half window after each edge, while the signal stands well
// clear of the noise; lower as the two close in, since the learned signal level, taken from
// what crossed the threshold, then lies above the weak marks it has to find (in the trough of
// a fade most of all).
constexpr float kLowThresholdShare = 0.35f;
constexpr float kLowShareSeparation = 6.0f;   // signal over noise, amplitudes
constexpr float kHalfShareSeparation = 24.0f; // from here on, halfway
float threshold_share(float separation);

class AdaptiveSlicer {
public:
    // The envelope is compared this late (0.18 s, a power of two for the ring: 186 ms), so
    // the levels have seen each mark's full height before its delayed start is judged. The
    // delay is fixed: changing it would judge some samples twice or never.
    static constexpr size_t kDelaySamples = std::bit_ceil(size_t{kSampleRateHz} * 18 / 100);
    // The threshold never drops below this many times the noise's root mean square (marks
    // 2.5 to 3 times the noise are told from it best near 1.5 to 1.8 times); before the first
    // mark, while a crest of noise would teach a wrong level and speed, higher.
    static constexpr float kNoiseFloorFactor = 1.6f;
    static constexpr float kFirstNoiseFloorFactor = 2.3f;
    // The trellis's steps: a tenth of a dot at 40 WPM, finer at slower speeds; fixed, so its
    // lag is a fixed delay (0.19 s; the key comes out 0.37 s after the envelope went in). The
    // tenth of a 30 ms dot is rounded down to a power of two (32 samples).
    static constexpr int32_t kStepSamples =
        static_cast<int32_t>(std::bit_floor(kSampleRateHz * 3 / 1000));
    static constexpr size_t kDecisionDelay =
        kDelaySamples + (KeyTrellis::kLagSteps + 1) * kStepSamples;
    // Envelopes kept: the look-ahead delay, then the trellis's lag, in a power-of-two ring.
    static constexpr size_t kHistorySamples = std::bit_ceil(kDecisionDelay);

    // The marks' height near the sample judged: the largest envelope within the delay either
    // side of it, kept as maxima of blocks. In a fade the marks sink below the learned signal
    // level faster than whole marks can teach it; while they stand clear of the noise, the
    // threshold is set from their height instead.
    static constexpr size_t kPeakBlockSamples = kDelaySamples / 8; // 23 ms, 256 samples
    static constexpr size_t kPeakBlocks = 2 * kDelaySamples / kPeakBlockSamples;
    // Noise alone seldom reaches 3 times its root mean square within the window.
    static constexpr float kClearOfNoise = 3.0f;
    static constexpr float kDeepestFade = 0.25f;
    // The largest envelope is a mark's height plus the noise's highest crest on it: about one
    // root mean square of the noise at the window's few independent samples, which in the
    // trough (peaks up to 5 times the noise) would lift the threshold above the weaker marks.
    static constexpr float kNoiseCrestOnPeak = 1.0f;
    static constexpr float kTroughPeak = 5.0f;
    // Longer than a word space at 12 WPM, shorter than the tail of a neighbour's keying.
    static constexpr float kFadeHoldSamples = kSampleRate; // a second
    // What the channel holds while our station's key is up (a neighbour's skirt, or noise
    // alone) is its background: the largest envelope in the spaces, a matched filter's length
    // clear of the marks' ramps, forgotten over a few seconds. Marks standing twice as high
    // as it are a station of their own: after ours stops (a caller, then a weaker runner) the
    // threshold is set from them at once, while a skirt, there in our spaces all along, never
    // passes for one.
    static constexpr float kOverBackground = 2.0f;
    static constexpr float kBackgroundMemorySamples = 3.0f * kSampleRate;
    static constexpr float kBackgroundDecay =
        1.0f - LevelTracker::kSamplesPerUpdate / kBackgroundMemorySamples;
    // Spaces measured, in matched-filter lengths, before the background is trusted.
    static constexpr uint32_t kBackgroundBlocksNeeded = 4;
    // Such marks stand half the learned level or lower, five times over the noise, and fill
    // blocks of the window for three matched-filter lengths (up to 8 blocks, 186 ms): a crash
    // or a crest of the noise, through the filter, fills about one.
    static constexpr float kStrangerShare = 0.5f;
    static constexpr uint32_t kStrangerMarkElements = 3;
    static constexpr uint32_t kStrangerMostBlocks = 8;
    static constexpr float kStrangerOverNoise = 5.0f;

    // The trellis's steps follow the matched filter: a fraction of its length.
    void set_element_samples(int32_t samples);

    KeyingDecision process(float envelope, const DecoderParams& params, bool squelch_open);
    // Forgets the levels, the history and the key; the step length stays.
    void reset();

    const LevelTracker& levels() const { return levels_; }
    bool key() const { return key_; }
    float threshold() const { return threshold_; }

private:
    LevelTracker levels_;
    std::array<float, kPeakBlocks> block_peaks{};
    // The noise level as each block began: marks must stand clear of the highest of them, or
    // the old noise still in the window would pass for marks after the noise has dropped.
    std::array<float, kPeakBlocks> block_noise{};
    float nearby_noise = 0.0f;
    size_t peak_block = 0;
    uint32_t peak_phase = 0;
    float nearby_peak = 0.0f;
    KeyTrellis trellis;
    // Neighbouring steps see mostly the same noise through the window: each counts for its
    // share of the window.
    float evidence_per_step = 1.0f;
    uint32_t element_samples = 1; // the matched filter's length
    float background_peak = 0.0f;
    uint32_t background_blocks = 0; // measured so far, up to kBackgroundBlocksNeeded
    bool stranger_marks = false;    // the window holds marks of another station than ours
    uint32_t space_samples = 0;     // since the decided key went up
    float space_block_peak = 0.0f;  // the block being measured
    float last_block_peak = 0.0f;   // the one before: kept once this one ends clear of a mark
    int32_t step_phase = 0;
    double step_sum = 0.0; // envelope summed over the current step
    bool key_ = false;
    float threshold_ = 0.0f;
    float share_separation = -1.0f; // the separation `share` was computed for
    float share = 0.0f;
    uint32_t level_phase = 0; // samples since the levels last learned
    std::array<float, kHistorySamples> history{};
    size_t history_index = 0; // the slot the next envelope goes to
    double mark_sum = 0.0;    // envelope summed over the current key-down
    uint32_t mark_samples = 0;

    void track_nearby_peak(float envelope);
    void track_background(float decided);
    bool marks_of_a_stranger() const;
    // The signal level the threshold is set from: the learned one, or the nearby marks'
    // height where a fade has taken them below it.
    float signal_in_fade(float learned, float noise) const;
    float envelope_before(size_t samples) const;
    // One step's evidence: how far above the threshold its mean envelope lies, scaled by what
    // the levels say a unit of envelope is worth.
    float mark_log_ratio(float step_mean, float signal, float noise) const;
};

} // namespace velkor
