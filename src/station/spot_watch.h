// Which callsigns heard become spots. The engine's map of callsigns heard is watched for
// entries heard again or for the first time; like skimmer networks, the same call is spotted
// again only after ten minutes, or sooner when it turns up on another frequency.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "station/rf_frequency.h"
#include "station/spot_line.h"

namespace velkor {

constexpr uint64_t kSpotRepeatSeconds = 600;
// A move further than this is a new spot: 1 kHz on the band, 50 Hz in the audio without a rig.
constexpr double kRfSpotShiftKhz = 1.0;
constexpr double kAudioSpotShiftKhz = 0.05;

// What the watch remembers of one call.
struct SpotMemory {
    uint64_t last_seen = 0; // the heard entry as last looked at
    uint32_t count = 0;
    std::optional<uint64_t> spotted_at; // UTC seconds of the last spot
    double spotted_khz = 0.0;
};

struct SpotWatch {
    std::map<std::string, SpotMemory, std::less<>> calls; // ordered like the heard map
};

// Where spots come from: the operator's call and, with a rig, the radio's dial.
struct SpotOrigin {
    std::string spotter;
    std::optional<RigDial> dial;
};

// The spot frequency of a tone: the radio frequency with a dial, else the audio frequency.
double spot_frequency_khz(const std::optional<RigDial>& dial, float audio_hz);

// Takes in every entry of the map as already seen, so only later hearings are spotted.
void start_watch(SpotWatch& watch, const std::map<std::string, HeardStation>& heard);

// The spots for the hearings since the last look that the repeat rule lets through.
std::vector<Spot> new_spots(SpotWatch& watch, const Engine& engine, const SpotOrigin& origin);

// A skimmer channel's ratio for a call it heard, else the spectrum's peak over the noise
// floor at the frequency, which is how the main decoder's signal stands out.
float heard_snr_db(const Engine& engine, float freq_hz);

} // namespace velkor
