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
    points_[(oldest_ + count_) % kCapacity] = point;
    if (count_ < kCapacity)
        ++count_;
    else
        oldest_ = (oldest_ + 1) % kCapacity;
}

} // namespace velkor
