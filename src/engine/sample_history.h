// The most recent input samples, in a ring sized once.
#pragma once

#include <cstddef>
#include <vector>

namespace velkor {

struct SampleHistory {
    std::vector<float> ring;
    size_t next = 0;  // slot the next sample goes to
    size_t count = 0; // samples held, at most ring.size()

    explicit SampleHistory(size_t capacity) : ring(capacity, 0.0f) {}

    void push(float sample) {
        ring[next] = sample;
        next = next + 1 == ring.size() ? 0 : next + 1;
        if (count < ring.size()) ++count;
    }

    // The last `wanted` samples (all of them if fewer are held), oldest first.
    std::vector<float> last(size_t wanted) const;
};

} // namespace velkor
