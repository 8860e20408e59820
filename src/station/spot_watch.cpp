// Turns new hearings of callsigns into spots: checks each, types it, finds its radio frequency
// and signal-to-noise ratio, and holds back repeats for ten minutes.
#include "station/spot_watch.h"

#include <cmath>

namespace velkor {

namespace {

// Whether a hearing at `khz` and `secs` repeats the last spot of the call too soon.
bool repeats_last_spot(const SpotMemory& memory, uint64_t secs, double khz, double shift_khz) {
    if (!memory.spotted_at) return false;
    return secs < *memory.spotted_at + kSpotRepeatSeconds &&
           std::abs(khz - memory.spotted_khz) <= shift_khz;
}

} // namespace

std::optional<RigDial> spot_dial(const std::optional<RigDial>& rig, double dial_khz) {
    if (rig) return rig;
    if (dial_khz > 0.0) return RigDial{dial_khz * 1000.0, false};
    return std::nullopt;
}

void pass_over_heard(SpotWatch& watch, const HeardList& heard) {
    for (const HeardStation& station : heard) {
        SpotMemory& memory = watch.calls[station.call];
        memory.last_seen = station.last_seen;
        memory.count = station.count;
    }
}

void start_watch(SpotWatch& watch, const HeardList& heard) {
    pass_over_heard(watch, heard);
    // What was spotted while no logger could hear it does not hold back the next spot.
    for (auto& [call, memory] : watch.calls) memory.spotted_at.reset();
}

bool take_spot_turn(SpotMemory& memory, uint64_t secs, double khz) {
    if (repeats_last_spot(memory, secs, khz, kRfSpotShiftKhz)) return false;
    memory.spotted_at = secs;
    memory.spotted_khz = khz;
    return true;
}

bool is_checked(const SpotWatch& watch, std::string_view call) {
    const auto memory = watch.calls.find(call);
    return memory != watch.calls.end() && memory->second.checked;
}

std::vector<Spot> new_spots(SpotWatch& watch, const HeardList& heard, const SnrAt& snr_db_at,
                            const SpotOrigin& origin) {
    std::vector<Spot> spots;
    // Both maps are ordered by call: one walk along them finds every change.
    auto memory_at = watch.calls.begin();
    for (const HeardStation& station : heard) {
        const std::string& call = station.call;
        while (memory_at != watch.calls.end() && memory_at->first < call) ++memory_at;
        if (memory_at == watch.calls.end() || memory_at->first != call)
            memory_at = watch.calls.emplace_hint(memory_at, call, SpotMemory{});
        SpotMemory& memory = memory_at->second;
        // A cleared list starts the count again, so any difference is a new hearing.
        if (memory.count == station.count && memory.last_seen == station.last_seen) continue;
        // Two hearings in one frame count twice; more need not be told apart.
        const uint32_t hearings = station.count > memory.count + 1 ? 2 : 1;
        memory.count = station.count;
        memory.last_seen = station.last_seen;
        // Without the dial the calls are still checked, for the list, on the audio frequency:
        // the distances are the same.
        const double hz = origin.dial ? rf_frequency_hz(*origin.dial, station.frequency_hz)
                                      : station.frequency_hz;
        const Judgement judgement =
            judge_hearing(watch.check, origin.rules, {call, hz, station.last_seen},
                          station.words_before, hearings);
        memory.checked |= judgement.checked;
        if (!origin.dial || !judgement.spotted) continue;
        const double khz = hz / 1000.0;
        if (!take_spot_turn(memory, station.last_seen, khz)) continue;
        spots.push_back({origin.spotter, khz, call, snr_db_at(station.frequency_hz), station.wpm,
                         station.last_seen, judgement.type});
    }
    return spots;
}

} // namespace velkor
