// A skim's hearings as the spot rules take them: the recording's own time and, when the
// radio's dial is known, its frequencies on the band, so a recording's spots are those the
// spot server would have sent live. The command line's skims and the window's I/Q band judge
// their calls by `judge_skim_hearing` alone, so both spot the same calls as the same types.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/band_skim.h"
#include "station/rf_frequency.h"
#include "station/spot_line.h"
#include "station/spot_rules.h"

namespace velkor {

// Without a dial the audio frequencies stand in for the band's: the rules only compare them.
Hearing recorded_hearing(const std::optional<RigDial>& dial, const SkimHearing& hearing);

// What the rules make of a hearing, and the spot a logger gets of it: only a spotted call on
// a known band (a spot needs the radio frequency).
struct SkimVerdict {
    Judgement judgement;
    std::optional<Spot> spot;
};

// Judges a hearing of a skim against `check` and the user's `rules`; the spot is dated
// `start_utc` plus the hearing's time in the recording, or now while the start is unknown
// (a live band's hearings are heard now), and sent by `spotter`.
SkimVerdict judge_skim_hearing(CallCheck& check, const SpotRules& rules,
                               const std::optional<RigDial>& dial, const SkimHearing& hearing,
                               std::string_view spotter, std::optional<uint64_t> start_utc);

} // namespace velkor
