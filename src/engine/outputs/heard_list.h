// The callsigns heard: the window's list, a band skim's spots, and what the station layer
// turns into spots for loggers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morse/callsign.h"

namespace velkor {

// Which decoder heard a word: the one on the receive frequency or a skimmer channel.
enum class Hearer : uint8_t { MainDecoder, SkimmerChannel };

// One station heard: when, where, how fast and how often.
struct HeardStation {
    std::string call;
    uint64_t first_seen = 0; // UTC seconds since 1970
    uint64_t last_seen = 0;
    uint32_t count = 0;
    float frequency_hz = 0.0f; // of the decoder that heard it last
    float wpm = 0.0f;          // last known speed, 0 if never known
    // Where in the input it was heard: samples the engine had taken by then.
    uint64_t first_sample = 0;
    uint64_t last_sample = 0;
    Hearer last_hearer = Hearer::MainDecoder;
    // The words sent just before its last hearing ("CQ TEST", "VVV DE"): what the station
    // was doing.
    std::string words_before = {};
    float snr_db = 0.0f;               // above the noise floor at the last hearing, where known
    std::optional<SpotType> type = {}; // as first spotted; none while never spotted
};

// One decoder hearing a callsign.
struct HeardCall {
    std::string_view call;
    float frequency_hz = 0.0f;
    float wpm = 0.0f;
    uint64_t utc_seconds = 0;
    uint64_t sample = 0;
    Hearer hearer = Hearer::MainDecoder;
    std::string_view words_before = {};
    float snr_db = 0.0f;
};

class HeardList {
public:
    // The window keeps one row a call, in the byte order of the calls. A band skim keeps one
    // a call and signal, in the order first heard: the same call 40 Hz or more from its row
    // is another station (or the same one on another frequency), and a row of its own.
    enum class Rows { PerCall, PerCallAndSignal };
    explicit HeardList(Rows rows = Rows::PerCall) : rows_(rows) {}

    // Counts a hearing on its row (made when new) and returns the row; null when it only
    // repeats the last hearing: the other kind of decoder heard the same signal just now.
    HeardStation* note(const HeardCall& heard);

    const HeardStation* find(std::string_view call) const;
    bool contains(std::string_view call) const { return find(call) != nullptr; }
    // The row of a call that was heard (the first one heard, in a skim).
    const HeardStation& at(std::string_view call) const;
    void clear() { stations_.clear(); }
    // Puts a station in as it is, replacing the row of its call: for tests.
    void put(const HeardStation& station);

    size_t size() const { return stations_.size(); }
    bool empty() const { return stations_.empty(); }
    std::vector<HeardStation>::const_iterator begin() const { return stations_.begin(); }
    std::vector<HeardStation>::const_iterator end() const { return stations_.end(); }

private:
    HeardStation* row_of(const HeardCall& heard, bool& made);

    Rows rows_;
    std::vector<HeardStation> stations_;
};

} // namespace velkor
