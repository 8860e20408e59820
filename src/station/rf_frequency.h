// From the radio's dial to the frequencies an operator and a logger use: a tone heard in the
// audio is a signal on the band at the dial frequency plus (or minus) its audio offset.
#pragma once

#include <string_view>

namespace velkor {

// What the radio reports: its dial frequency and whether it receives on the lower side of it
// (LSB, CW-R), where a higher tone is a lower radio frequency.
struct RigDial {
    double dial_hz = 0.0;
    bool lower_sideband = false;
};

// Whether a mode name as the radio's daemon reports it ("USB", "CW", "CWR", "LSB", "PKTLSB",
// "RTTYR", ...) receives on the lower side of the dial.
bool mode_is_lower_sideband(std::string_view mode);

// The radio frequency of a tone heard at `audio_hz`.
double rf_frequency_hz(const RigDial& dial, double audio_hz);

// The logbook band (one of kBands) that holds a radio frequency, or "" outside them all.
std::string_view band_of(double rf_hz);

} // namespace velkor
