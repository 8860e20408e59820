// Keeps, for each callsign heard, the radio frequency of its last hearing while a dial was known.
#include "station/heard_radio.h"

namespace velkor {

void note_heard_radio_frequencies(const HeardList& heard, const std::optional<RigDial>& dial,
                                  HeardRadioFrequencies& noted) {
    std::erase_if(noted, [&heard](const auto& entry) { return !heard.contains(entry.first); });
    for (const HeardStation& station : heard) {
        const std::string& call = station.call;
        const auto found = noted.find(call);
        if (found != noted.end() && found->second.count == station.count) continue;
        if (dial)
            noted[call] = {station.count, rf_frequency_hz(*dial, station.frequency_hz)};
        else if (found != noted.end())
            noted.erase(found);
    }
}

} // namespace velkor
