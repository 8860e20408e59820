// Audio tone to radio frequency and back by the radio's mode and pitch; the band of a dial.
#include "station/rf_frequency.h"

#include <array>

#include "store/logbook.h"

namespace velkor {
namespace {

struct BandEdges {
    std::string_view band;
    double low_hz;
    double high_hz;
};

// The amateur bands' edges as logging programs exchange them, for the bands the form offers.
constexpr std::array<BandEdges, kBands.size()> kBandEdges = {{
    {"160m", 1.8e6, 2.0e6},
    {"80m", 3.5e6, 4.0e6},
    {"60m", 5.06e6, 5.45e6},
    {"40m", 7.0e6, 7.3e6},
    {"30m", 10.1e6, 10.15e6},
    {"20m", 14.0e6, 14.35e6},
    {"17m", 18.068e6, 18.168e6},
    {"15m", 21.0e6, 21.45e6},
    {"12m", 24.89e6, 24.99e6},
    {"10m", 28.0e6, 29.7e6},
    {"6m", 50.0e6, 54.0e6},
    {"2m", 144.0e6, 148.0e6},
}};

} // namespace

// The match is exact and case-sensitive; names not listed count as upper side.
bool mode_is_lower_sideband(std::string_view mode) {
    return mode == "LSB" || mode == "CWR" || mode == "RTTYR" || mode == "PKTLSB" ||
           mode == "ECSSLSB";
}

bool is_cw_pitch(double hz) {
    return hz >= kLowestCwPitchHz && hz <= kHighestCwPitchHz;
}

bool mode_is_cw(std::string_view mode) {
    return mode == "CW" || mode == "CWR";
}

RigDial dial_in_mode(double dial_hz, std::string_view mode, double cw_pitch_hz) {
    return RigDial{dial_hz, mode_is_lower_sideband(mode), mode_is_cw(mode) ? cw_pitch_hz : 0.0};
}

double rf_frequency_hz(const RigDial& dial, double audio_hz) {
    const double offset_hz = audio_hz - dial.pitch_hz;
    return dial.lower_sideband ? dial.dial_hz - offset_hz : dial.dial_hz + offset_hz;
}

double dial_for_tone(const RigDial& dial, double rf_hz, double audio_hz) {
    const double offset_hz = audio_hz - dial.pitch_hz;
    return dial.lower_sideband ? rf_hz + offset_hz : rf_hz - offset_hz;
}

std::string_view band_of(double rf_hz) {
    // Both edges belong to the band: 14350000 Hz is "20m", 14350001 Hz is in none.
    for (const BandEdges& edges : kBandEdges)
        if (rf_hz >= edges.low_hz && rf_hz <= edges.high_hz) return edges.band;
    return {};
}

} // namespace velkor
