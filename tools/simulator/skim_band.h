// A busy band for whole-band skimming: twenty stations on their own tones and speeds, some
// coming and going during the recording, two of them 40 Hz apart.
#pragma once

#include <cstdint>

#include "band.h"

namespace velkor::simulator {

constexpr size_t kSkimBandStations = 20;

// `duration_s` of band; the weakest station stands `snr_db` above the noise, the others up
// to 6 dB more. Stations 5 and 19 are 40 Hz apart, 19 coming on while 5 is still sending.
BandSetup skim_band(double duration_s, float snr_db, float sample_rate, uint32_t seed);

} // namespace velkor::simulator
