// Reproducible random numbers for simulated signals: the same seed gives the same audio on
// every machine and library version, so only our own generator and transforms are used.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/xorshift.h"

namespace velkor::sim {

struct SimRandom {
    Xorshift32 bits;
    // Box-Muller yields two values per draw; the second is kept for the next call.
    double spare_gaussian = 0.0;
    bool has_spare = false;

    // Any seed works, 0 included: it is mixed first, and a zero state is never kept.
    explicit SimRandom(uint32_t seed) {
        uint32_t mixed = seed * 0x9E3779B9u + 0x7F4A7C15u;
        mixed ^= mixed >> 16;
        mixed *= 0x85EBCA6Bu;
        mixed ^= mixed >> 13;
        bits.state = mixed != 0 ? mixed : 1u;
    }

    // Uniform in (0, 1): never 0, so the logarithm below is finite.
    double uniform() { return (static_cast<double>(bits.next()) + 0.5) / 4294967296.0; }

    double uniform(double low, double high) { return low + (high - low) * uniform(); }

    uint32_t below(uint32_t choices) { return bits.next_below(choices); }

    // Standard normal.
    double gaussian() {
        if (has_spare) {
            has_spare = false;
            return spare_gaussian;
        }
        const double radius = std::sqrt(-2.0 * std::log(uniform()));
        const double angle = 2.0 * M_PI * uniform();
        spare_gaussian = radius * std::sin(angle);
        has_spare = true;
        return radius * std::cos(angle);
    }

    // A seed for an independent sub-sequence (a station's keying, the noise).
    uint32_t fork() { return bits.next() ^ 0xA5A5A5A5u; }
};

} // namespace velkor::sim
