// Twenty stations calling CQ and working each other across 300 to 2800 Hz.
#include "skim_band.h"

#include <algorithm>
#include <string>

#include "qso_text.h"
#include "random.h"

namespace velkor::simulator {

BandSetup skim_band(double duration_s, float snr_db, float sample_rate, uint32_t seed) {
    SeededRandom random(seed);
    BandSetup band;
    band.snr_db = snr_db;
    band.sample_rate = sample_rate;
    band.duration_s = duration_s;
    band.noise_seed = random.fork();
    constexpr size_t kSpread = kSkimBandStations - 1; // one tone is shared by the close pair
    for (size_t i = 0; i < kSkimBandStations; ++i) {
        StationSetup station;
        const size_t slot = i < kSpread ? i : 5;
        station.frequency_hz = 300.0f + 2500.0f * static_cast<float>(slot) / (kSpread - 1);
        station.keying.wpm = 14.0f + 21.0f * static_cast<float>((i * 7) % kSpread) / (kSpread - 1);
        station.level_db = static_cast<float>(random.uniform(0.0, 6.0));
        station.start_s = random.uniform(0.0, 5.0);
        station.max_seconds = duration_s - station.start_s - 2.0;
        station.seed = random.fork();
        // Some come on the air late, some leave early.
        if (i % 6 == 2) station.start_s = duration_s / 3.0;
        if (i % 6 == 4) station.max_seconds = duration_s * 2.0 / 3.0;
        if (i == kSpread) {
            // 40 Hz above station 5, coming on while it is still sending and staying after
            // it has gone; 6 dB weaker, so it shows as station 5's neighbour, not a peak.
            station.frequency_hz += 40.0f;
            band.stations[5].level_db = 6.0f;
            station.level_db = 0.0f;
            band.stations[5].max_seconds = duration_s * 0.5;
            station.start_s = duration_s * 0.4;
        }
        station.max_seconds = std::min(station.max_seconds, duration_s - station.start_s - 2.0);
        const auto chars = static_cast<size_t>(station.max_seconds * station.keying.wpm + 200.0);
        station.text = calling_text(random_callsign(random), random, chars);
        band.stations.push_back(station);
    }
    return band;
}

} // namespace velkor::simulator
