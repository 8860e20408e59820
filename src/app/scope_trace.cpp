// The oscillogram's trace: one point of the decoder's decisions every 111 samples.
#include "app/scope_trace.h"

namespace velkor {

void ScopeTrace::record(std::span<const KeyingDecision> decisions) {
    for (const KeyingDecision& decision : decisions) {
        if (++samples_since_point_ < kSpacingSamples) continue;
        samples_since_point_ = 0;
        push_back(decision);
    }
}

void ScopeTrace::push_back(const ScopePoint& point) {
    points_[next_] = point;
    points_[next_ + kCapacity] = point;
    next_ = (next_ + 1) % kCapacity;
    if (count_ < kCapacity) ++count_;
}

} // namespace velkor
