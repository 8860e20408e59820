// Scoring a recording's spots against who was really on the air: precision (spots whose call
// was on the air at that frequency), recall (stations 6 dB or more over the noise that were
// spotted) and the share of true spots whose type is what the station was doing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "dsp/decoder_params.h"
#include "engine/band_skim.h"
#include "skim_band.h"

namespace velkor::simulator {

// Stations at least this far over the noise count for recall.
constexpr float kRecallSnrDb = 6.0f;
// A spot is of a station when its call is the station's and its frequency this close.
constexpr float kSpotMatchHz = 30.0f;

struct SpotScore {
    size_t spots = 0;       // rows spotted
    size_t true_spots = 0;  // whose call was on the air there and then
    size_t right_types = 0; // of the true spots, typed as their station was
    size_t strong_stations = 0;
    size_t strong_spotted = 0;
    size_t bust_spots = 0; // of a call only ever sent busted
    // One line each, for reading what went wrong.
    std::vector<std::string> false_spots;
    std::vector<std::string> wrong_types;
    std::vector<std::string> missed;

    void add(const SpotScore& other);
    double precision() const;
    double recall() const;
    double types_right() const;
};

// `spots` are a skim's rows of the band's audio (engine-rate sample times).
SpotScore score_spots(const SpotBand& band, const HeardList& spots);

// One call as a channel decoded it, judged or not, for reading why a station was missed.
struct HeardCall {
    std::string call;
    std::string words_before;
    double time_s = 0.0;
    float frequency_hz = 0.0f;
    bool spotted = false;
};

struct SpotBandSkim {
    HeardList spots;
    std::vector<SkimLine> lines;  // what each channel decoded, for reading a fault
    std::vector<HeardCall> heard; // every call decoded, in the order heard
};

// For each station missed: what was sent at its frequency around its time (by it and by whom
// it worked) and which calls the channels decoded there, with the words before each.
std::vector<std::string> explain_missed(const SpotBand& band, const SpotBandSkim& skim);

// The band simulated, written as a 16-bit WAV file in `dir` and skimmed from it the way
// `velkor-cli skim --spots [--decoder ...]` does, with the spot server's rules and no list of
// known calls.
Result<SpotBandSkim> skim_spot_band(const SpotBand& band, const std::filesystem::path& dir,
                                    DecoderKind decoder = DecoderKind::Classic);

} // namespace velkor::simulator
