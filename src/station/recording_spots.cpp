#include "station/recording_spots.h"

#include <string>

namespace velkor {

Hearing recorded_hearing(const std::optional<RigDial>& dial, const SkimHearing& hearing) {
    const double hz = dial ? rf_frequency_hz(*dial, hearing.frequency_hz) : hearing.frequency_hz;
    return {std::string(hearing.call), hz, hearing.sample / kSampleRateHz};
}

} // namespace velkor
