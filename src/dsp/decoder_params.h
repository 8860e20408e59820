// The decoder settings every channel decoder is run with; filled from the settings.
#pragma once

#include <cstdint>
#include <optional>

namespace velkor {

// Which chain turns a channel's audio into text: the fixed-timing one every settings file
// has always meant, the one that follows the signal's speed and levels, or the search over
// keying and characters for signals near the noise (main channel only: it is too costly
// for many channels at once).
enum class DecoderKind : uint8_t { Classic, Adaptive, WeakSignal };

struct DecoderParams {
    DecoderKind decoder = DecoderKind::Classic;
    std::optional<float> noise_limit; // lower limit of the noise estimate, when on
    bool lock = false;                // speed lock
    uint32_t lock_min_lpm = 60;       // slowest speed the lock allows
    uint32_t lock_max_lpm = 200;      // fastest speed the lock allows
    float bandwidth_hz = 140.0f;      // main filter
    uint32_t burst_lpm = 200;         // burst filter speed, letters per minute
    float manual_threshold = 0.02f;   // used when the automatic threshold is off
    bool auto_threshold = true;
    bool operator==(const DecoderParams&) const = default;
};

// The skimmer's channels run the adaptive decoder where the main one runs the weak-signal
// search.
inline DecoderParams skimmer_params(DecoderParams params) {
    if (params.decoder == DecoderKind::WeakSignal) params.decoder = DecoderKind::Adaptive;
    return params;
}

} // namespace velkor
