// AFC, the jump to the strongest signal and the snap to a nearby peak.
#include "dsp/frequency_control.h"

#include <algorithm>
#include <cstdint>

#include "dsp/spectrum_analyzer.h"

namespace velkor {

namespace {

// Widths may saturate, so the window edges are worked out in 64 bits.
BinWindow limited_window(int64_t lo, int64_t hi) {
    lo = std::max<int64_t>(lo, kFirstBin);
    hi = std::min<int64_t>(hi, kLastBin);
    // A window wholly above the band becomes kLastBin + 1 to kLastBin, one wholly below it
    // kFirstBin to kFirstBin - 1, so both count as empty and fit an int.
    return {static_cast<int>(std::min<int64_t>(lo, kLastBin + 1)),
            static_cast<int>(std::max<int64_t>(hi, kFirstBin - 1))};
}

} // namespace

std::optional<int> strongest_bin(std::span<const float> peak_hold, BinWindow window,
                                 int current_bin) {
    if (window.lo > window.hi) return std::nullopt;
    // The empty check has to come first, since clamp is undefined when lo exceeds hi.
    int best_bin = std::clamp(current_bin, window.lo, window.hi);
    float best = peak_hold[best_bin];
    for (int k = window.lo; k <= window.hi; ++k) {
        // Strictly greater settles the ties: with 5, 7, 7 in bins 10 to 12, a search starting at
        // 12 stays there and one starting at 10 ends at 11.
        if (peak_hold[k] > best) {
            best = peak_hold[k];
            best_bin = k;
        }
    }
    return best_bin;
}

BinWindow afc_window(float rx_freq_hz, float afc_center_hz, float local_hz, float global_hz) {
    const int64_t r = bin_of_frequency(rx_freq_hz);
    const int64_t c = bin_of_frequency(afc_center_hz);
    const int64_t local = bins_of_width(local_hz);
    const int64_t global = bins_of_width(global_hz);
    // The overlap of two ranges: with r 100, c 110, local 5 and global 8, 95 to 105 meets 102 to
    // 118 and leaves 102 to 105. With c at 120 nothing overlaps and lo ends above hi.
    return limited_window(std::max(r - local, c - global), std::min(r + local, c + global));
}

BinWindow pause_jump_window(float rx_freq_hz, float afc_center_hz, float global_hz) {
    const int64_t r = bin_of_frequency(rx_freq_hz);
    const int64_t c = bin_of_frequency(afc_center_hz);
    const int64_t global = bins_of_width(global_hz);
    return limited_window(std::max(r - global, c - global), std::min(r + global, c + global));
}

BinWindow whole_band() {
    return {kFirstBin, kLastBin};
}

} // namespace velkor
