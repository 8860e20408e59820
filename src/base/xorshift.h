// A small, fast, reproducible random sequence for test signals and practice material.
#pragma once

#include <cstdint>

namespace velkor {

// Marsaglia's 32-bit xorshift (shifts 13, 17, 5). The state must never be 0: a zero state
// stays zero for ever.
struct Xorshift32 {
    uint32_t state = 1;

    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // One step taken modulo `choices`: a pick among that many.
    uint32_t next_below(uint32_t choices) { return next() % choices; }
};

} // namespace velkor
