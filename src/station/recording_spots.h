// A recording's hearings as the spot rules take them: the recording's own time and, when the
// radio's dial is known, its frequencies on the band, so a recording's spots are those the
// spot server would have sent live.
#pragma once

#include <optional>

#include "engine/band_skim.h"
#include "station/rf_frequency.h"
#include "station/spot_rules.h"

namespace velkor {

// Without a dial the audio frequencies stand in for the band's: the rules only compare them.
Hearing recorded_hearing(const std::optional<RigDial>& dial, const SkimHearing& hearing);

} // namespace velkor
