// One spot as DX clusters and skimmer networks send it to logging programs: fixed columns,
// so that loggers which cut the line at known positions read it as well as those that parse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "morse/callsign.h"

namespace velkor {

// "CQ", "BEACON" or "DX", as the comment of a spot line says it.
std::string_view spot_type_name(SpotType type);

struct Spot {
    std::string spotter;        // the operator's callsign; empty gives kUnknownSpotter
    double frequency_khz = 0.0; // radio frequency with a rig, else the audio frequency
    std::string call;           // the station heard
    float snr_db = 0.0f;
    float wpm = 0.0f;         // 0 while unknown
    uint64_t utc_seconds = 0; // when it was heard
    SpotType type = SpotType::Dx;
};

// Shown as the spotter while the operator has not entered a callsign.
constexpr std::string_view kUnknownSpotter = "NOCALL";

// The callsign as it may appear on a spot line: upper case, only letters, digits and "/"
// (a typed space or control character must not break a client's line), at most 12 bytes.
std::string spot_callsign(std::string_view text);

// "DX de SPOTTER-#:  FREQ  CALL  CW  SNR dB  WPM WPM  TYPE  HHMMZ" and CR LF; the speed is left
// out (blank) while it is unknown.
std::string spot_line(const Spot& spot);

} // namespace velkor
