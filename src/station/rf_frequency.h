// From the radio's dial to the frequencies an operator and a logger use: a tone heard in the
// audio is a signal on the band at the dial frequency plus (or minus) its audio offset. In
// the CW modes the radio puts a signal that sits exactly on the dial at its CW pitch, so the
// offset is counted from the pitch.
#pragma once

#include <cstdint>
#include <string_view>

namespace velkor {

// What the radio reports: its dial frequency, whether it receives on the lower side of it
// (LSB, CW-R), where a higher tone is a lower radio frequency, and the tone at which a
// signal on the dial is heard (the CW pitch in the CW modes, 0 in the others).
struct RigDial {
    double dial_hz = 0.0;
    bool lower_sideband = false;
    double pitch_hz = 0.0;
};

// Every radio's pitch control lies within this; a daemon's answer outside it (a dummy radio
// answers 0) is no pitch.
inline constexpr uint32_t kLowestCwPitchHz = 100;
inline constexpr uint32_t kHighestCwPitchHz = 3000;

bool is_cw_pitch(double hz);

// Whether a mode name as the radio's daemon reports it ("USB", "CW", "CWR", "LSB", "PKTLSB",
// "RTTYR", ...) receives on the lower side of the dial.
bool mode_is_lower_sideband(std::string_view mode);

// "CW" and "CWR": the modes that hear a signal on the dial at the CW pitch.
bool mode_is_cw(std::string_view mode);

// The dial of a radio receiving in `mode` (the daemon's name of it), with `cw_pitch_hz`
// applied in the CW modes.
RigDial dial_in_mode(double dial_hz, std::string_view mode, double cw_pitch_hz);

// The radio frequency of a tone heard at `audio_hz`.
double rf_frequency_hz(const RigDial& dial, double audio_hz);

// The dial at which a signal on `rf_hz` is heard at `audio_hz`, in the mode (side and pitch)
// of `dial`: what rf_frequency_hz undoes.
double dial_for_tone(const RigDial& dial, double rf_hz, double audio_hz);

// The logbook band (one of kBands) that holds a radio frequency, or "" outside them all.
std::string_view band_of(double rf_hz);

} // namespace velkor
