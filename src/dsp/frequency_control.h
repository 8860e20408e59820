// Peak search over the peak-hold spectrum: AFC, pause jump, strongest signal, click snap.
#pragma once

#include <optional>
#include <span>

namespace velkor {

// Inclusive range of analysed bins; empty when lo > hi.
struct BinWindow {
    int lo = 0;
    int hi = -1;
};

// The strongest bin of the window; the current bin (limited to the window) wins ties,
// and among equally strong other bins the lowest. Nothing for an empty window.
std::optional<int> strongest_bin(std::span<const float> peak_hold, BinWindow window,
                                 int current_bin);

// AFC and click snap: within `local_hz` of the receive frequency and `global_hz` of the centre.
BinWindow afc_window(float rx_freq_hz, float afc_center_hz, float local_hz, float global_hz);

// Pause jump: within `global_hz` of both the centre and the receive frequency.
BinWindow pause_jump_window(float rx_freq_hz, float afc_center_hz, float global_hz);

// The whole analysed band.
BinWindow whole_band();

} // namespace velkor
