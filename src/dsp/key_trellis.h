// The key state as the most likely run of marks and spaces: a two-state Viterbi over short
// steps, with a cost for every change, decided a fixed number of steps late. A dip inside a
// mark or a crest inside a gap costs two changes, so it is kept only when its evidence,
// summed over its length, outweighs them: the longer and the deeper, the likelier it is real.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velkor {

struct KeyTrellis {
    // Steps between a step's evidence and its decision: later evidence can still overturn it.
    static constexpr size_t kLagSteps = 64;
    // Cost of a change of key, in the units of the log-likelihood ratios: low enough that a
    // weak dot in a fade's trough, a few times the noise, outweighs the two changes around it.
    static constexpr float kChangeCost = 0.35f;

    float space_score = 0.0f;
    float mark_score = 0.0f;
    // For each step, whether the best path into its space and into its mark came from a mark;
    // a ring of the last kLagSteps + 1 steps.
    std::array<std::array<bool, 2>, kLagSteps + 1> from_mark{};
    size_t newest = 0;
    size_t steps = 0; // counted up to the lag

    // Takes one step's log-likelihood ratio of mark over space and returns the key decided
    // for the step kLagSteps before it (key-up until that many steps have been seen).
    bool push(float mark_log_ratio);
};

} // namespace velkor
