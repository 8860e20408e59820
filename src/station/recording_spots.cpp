// A skim's hearing as the spot rules take it, at the recording's time and the dial's frequency.
#include "station/recording_spots.h"

#include <string>

namespace velkor {

Hearing recorded_hearing(const std::optional<RigDial>& dial, const SkimHearing& hearing) {
    const double hz = dial ? rf_frequency_hz(*dial, hearing.frequency_hz) : hearing.frequency_hz;
    return {std::string(hearing.call), hz, hearing.sample / kSampleRateHz};
}

} // namespace velkor
