// The Viterbi recursion and its fixed-lag trace-back.
#include "dsp/key_trellis.h"

#include <algorithm>

namespace velkor {

bool KeyTrellis::push(float mark_log_ratio) {
    newest = (newest + 1) % from_mark.size();
    std::array<bool, 2>& from = from_mark[newest];
    const float space_from_mark = mark_score - kChangeCost;
    const float mark_from_space = space_score - kChangeCost;
    // On a tie each state keeps its own past, so a change is recorded only when it scores better.
    from[0] = space_from_mark > space_score;
    from[1] = mark_score >= mark_from_space;
    const float space = std::max(space_score, space_from_mark);
    const float mark = std::max(mark_score, mark_from_space) + mark_log_ratio;
    // Only the difference matters: kept near zero.
    const float best = std::max(space, mark);
    space_score = space - best;
    mark_score = mark - best;
    // The better score is now exactly 0, so the trace starts in mark when mark leads or ties.
    bool state = mark_score == 0.0f;
    if (steps < kLagSteps) {
        ++steps;
        return false;
    }
    // Each link leads one step back, so 64 links from the newest state reach the step being
    // decided.
    for (size_t back = 0; back < kLagSteps; ++back)
        state = from_mark[(newest + from_mark.size() - back) % from_mark.size()][state ? 1 : 0];
    return state;
}

} // namespace velkor
