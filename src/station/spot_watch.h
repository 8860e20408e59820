// Which callsigns heard become spots. The list of callsigns heard is watched for
// entries heard again or for the first time, and each hearing is checked (spot_rules.h);
// like skimmer networks, the same call is spotted again only after ten minutes, or sooner
// when it turns up on another frequency. A spot needs the radio frequency: audio tones alone
// mean nothing to a logger.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outputs/heard_list.h"
#include "station/rf_frequency.h"
#include "station/spot_line.h"
#include "station/spot_rules.h"

namespace velkor {

constexpr uint64_t kSpotRepeatSeconds = 600;
// A move further than this on the band is a new spot.
constexpr double kRfSpotShiftKhz = 1.0;

// What the watch remembers of one call.
struct SpotMemory {
    uint64_t last_seen = 0; // the heard entry as last looked at
    uint32_t count = 0;
    std::optional<uint64_t> spotted_at; // UTC seconds of the last spot
    double spotted_khz = 0.0;
    bool checked = false; // passed the check at some hearing
};

struct SpotWatch {
    std::map<std::string, SpotMemory, std::less<>> calls; // ordered like the heard map
    CallCheck check;
};

// Where spots come from and which are wanted: the operator's call, the radio's dial (from
// the rig or the setting for radios without one; without it nothing is spotted), the user's
// list of known calls, if any, and whether only stations calling CQ are spotted.
struct SpotOrigin {
    std::string spotter;
    std::optional<RigDial> dial;
    SpotRules rules;
};

// The dial spots are made with: the rig's, else the one the user entered in kHz (0: none),
// on the upper side as a radio in USB hears CW.
std::optional<RigDial> spot_dial(const std::optional<RigDial>& rig, double dial_khz);

// Takes in every entry of the map as already seen, so only later hearings are judged and
// spotted: what is heard while the spots come from elsewhere (an I/Q band) is not spotted
// later at the radio's dial.
void pass_over_heard(SpotWatch& watch, const HeardList& heard);

// Passes over the entries heard so far and forgets the spots made so far: a logger has not
// seen them.
void start_watch(SpotWatch& watch, const HeardList& heard);

// How far a signal at an audio frequency stands above the noise floor, in dB.
using SnrAt = std::function<float(float frequency_hz)>;

// Checks the hearings since the last look, and returns the spots for them that the repeat
// rule lets through (none without the dial).
std::vector<Spot> new_spots(SpotWatch& watch, const HeardList& heard, const SnrAt& snr_db_at,
                            const SpotOrigin& origin);

// Whether a spot of a call at `khz` and `secs` is due by the repeat rule; when it is, the
// memory keeps it as the call's last spot.
bool take_spot_turn(SpotMemory& memory, uint64_t secs, double khz);

// Whether a call heard has passed the check (heard twice or on the list).
bool is_checked(const SpotWatch& watch, std::string_view call);

} // namespace velkor
