// Finding a hearing's row, the rule for one signal heard by two decoders, and counting.
#include "engine/outputs/heard_list.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/sample_rate.h"

namespace velkor {

namespace {

// Two hearings this close are one signal: the skimmer channels' crowding distance.
constexpr float kSameSignalHz = 40.0f;

// The other kind of decoder heard the call just now on the same signal: both decoders
// copy the same transmission when a skimmer channel sits on the receive frequency. Within
// the channels' crowding distance and a second, well below the time a call takes to send.
bool repeats_last_hearing(const HeardStation& station, const HeardCall& heard) {
    constexpr uint64_t kSameHearingSamples = kSampleRateHz;
    return station.last_hearer != heard.hearer &&
           std::fabs(station.frequency_hz - heard.frequency_hz) <= kSameSignalHz &&
           heard.sample - station.last_sample <= kSameHearingSamples;
}

HeardStation new_station(const HeardCall& heard) {
    HeardStation station;
    station.call = std::string(heard.call);
    station.first_seen = heard.utc_seconds;
    station.first_sample = heard.sample;
    station.wpm = heard.wpm;
    return station;
}

} // namespace

HeardStation* HeardList::row_of(const HeardCall& heard, bool& made) {
    made = false;
    if (rows_ == Rows::PerCallAndSignal) {
        const auto same =
            std::find_if(stations_.begin(), stations_.end(), [&](const HeardStation& s) {
                return s.call == heard.call &&
                       std::abs(s.frequency_hz - heard.frequency_hz) <= kSameSignalHz;
            });
        if (same != stations_.end()) return &*same;
        made = true;
        return &stations_.emplace_back(new_station(heard));
    }
    const auto place = std::lower_bound(
        stations_.begin(), stations_.end(), heard.call,
        [](const HeardStation& s, std::string_view call) { return s.call < call; });
    if (place != stations_.end() && place->call == heard.call) return &*place;
    made = true;
    return &*stations_.insert(place, new_station(heard));
}

HeardStation* HeardList::note(const HeardCall& heard) {
    bool made = false;
    HeardStation* station = row_of(heard, made);
    if (!made && repeats_last_hearing(*station, heard)) return nullptr;
    station->last_seen = heard.utc_seconds;
    station->last_sample = heard.sample;
    station->last_hearer = heard.hearer;
    ++station->count;
    station->frequency_hz = heard.frequency_hz;
    if (heard.wpm > 0.0f) station->wpm = heard.wpm;
    station->words_before = heard.words_before;
    station->snr_db = heard.snr_db;
    return station;
}

const HeardStation* HeardList::find(std::string_view call) const {
    const auto found = std::find_if(stations_.begin(), stations_.end(),
                                    [&](const HeardStation& s) { return s.call == call; });
    return found == stations_.end() ? nullptr : &*found;
}

const HeardStation& HeardList::at(std::string_view call) const {
    const HeardStation* station = find(call);
    if (station == nullptr) throw std::out_of_range("no such call heard");
    return *station;
}

void HeardList::put(const HeardStation& station) {
    bool made = false;
    *row_of(HeardCall{station.call}, made) = station;
}

} // namespace velkor
