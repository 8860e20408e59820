// A busy band for whole-band skimming: twenty stations on their own tones and speeds, some
// coming and going during the recording, two of them 40 Hz apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "band.h"
#include "morse/callsign.h"

namespace velkor::simulator {

constexpr size_t kSkimBandStations = 20;

// `duration_s` of band; the weakest station stands `snr_db` above the noise, the others up
// to 6 dB more. Stations 5 and 19 are 40 Hz apart, 19 coming on while 5 is still sending.
BandSetup skim_band(double duration_s, float snr_db, float sample_rate, uint32_t seed);

} // namespace velkor::simulator

namespace velkor::simulator {

// A station of a spot-quality band as it really was: the truth its spots are scored against.
struct OnAirStation {
    std::string call;
    float frequency_hz = 0.0f;
    float snr_db = 0.0f;          // over the noise, as band.h defines it
    double start_s = 0.0;         // its first transmission begins
    double end_s = 0.0;           // its last one ends
    SpotType type = SpotType::Dx; // calling CQ, a beacon, or answering
};

struct SpotBand {
    BandSetup band;
    std::vector<OnAirStation> on_air;
    std::vector<std::string> busts; // calls sent once with one character changed: not on the air
};

// `duration_s` of a band at 350-2750 Hz for scoring spots: contest stations running
// ("CQ TEST", exchanges with serial numbers) and the stations answering them a few hertz off
// their tone, CQ calls answered by long exchanges (names, locators, rig models), and beacons
// ("VVV ... DE"). Now and then a call is sent once busted. Stations stand 3-24 dB over the
// noise, so some are too weak to count.
SpotBand spot_band(double duration_s, float sample_rate, uint32_t seed);

} // namespace velkor::simulator
