// Checking what a whole-band skim heard against the stations that were there: for the skim
// tests and benchmarks, audio and I/Q alike.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "band.h"
#include "engine/band_skim.h"
#include "qso_text.h"

namespace velkor::simulator {

// Whether the station's call was spotted within `tolerance_hz` of its frequency.
inline bool spotted_at(const HeardList& spots, const StationReference& station,
                       float tolerance_hz) {
    const std::string call = calling_call(station.text);
    return std::any_of(spots.begin(), spots.end(), [&](const HeardStation& spot) {
        return spot.call == call &&
               std::fabs(spot.frequency_hz - station.frequency_hz) <= tolerance_hz;
    });
}

// Every line heard within `tolerance_hz` of the station, in time order.
inline std::string text_heard(const std::vector<SkimLine>& lines, const StationReference& station,
                              float tolerance_hz) {
    std::string text;
    for (const SkimLine& line : lines)
        if (std::fabs(line.frequency_hz - station.frequency_hz) <= tolerance_hz)
            text += line.text + " ";
    return text;
}

} // namespace velkor::simulator
