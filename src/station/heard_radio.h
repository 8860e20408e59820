// The radio frequency of each callsign heard, fixed at the moment it was heard: the dial may
// move later, and the list must still say where the station was.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/outputs/heard_list.h"
#include "station/rf_frequency.h"

namespace velkor {

struct HeardRadioFrequency {
    uint32_t count = 0; // the hearing it belongs to
    double rf_hz = 0.0;
};

using HeardRadioFrequencies = std::map<std::string, HeardRadioFrequency>;

// Notes the radio frequency of every callsign heard (again) since the last call, with the
// dial of now; a callsign heard without a radio loses its old frequency, and callsigns gone
// from the list are forgotten.
void note_heard_radio_frequencies(const HeardList& heard, const std::optional<RigDial>& dial,
                                  HeardRadioFrequencies& noted);

} // namespace velkor
