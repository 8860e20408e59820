// Writes one spot in the fixed columns of a DX-cluster line.
#include "station/spot_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velkor {

namespace {

// The columns loggers expect: the frequency ends in column 24, the call starts in column 27,
// the comment in column 40 and the time in column 71.
constexpr size_t kFrequencyEnd = 24;
constexpr size_t kCallWidth = 13;
constexpr size_t kCommentWidth = 30;
constexpr size_t kMaxCallBytes = 12;

bool is_call_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
}

// Pads `text` with spaces to `width`, always leaving at least one.
void append_padded(std::string& line, std::string_view text, size_t width) {
    line += text;
    line.append(text.size() < width ? width - text.size() : 1, ' ');
}

// The clamp keeps the cast in range and the text to at most four characters.
int rounded(float value) {
    return static_cast<int>(std::lround(std::clamp(value, -999.0f, 9999.0f)));
}

} // namespace

std::string_view spot_type_name(SpotType type) {
    switch (type) {
    case SpotType::Cq:
        return "CQ";
    case SpotType::Beacon:
        return "BEACON";
    case SpotType::Dx:
        return "DX";
    }
    return "DX";
}

// Unwanted characters are skipped, not treated as an end: "dl1 abc" gives "DL1ABC". Text with
// nothing usable gives an empty string.
std::string spot_callsign(std::string_view text) {
    std::string call;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (is_call_character(c) && call.size() < kMaxCallBytes) call += c;
    }
    return call;
}

std::string spot_line(const Spot& spot) {
    std::string spotter = spot_callsign(spot.spotter);
    if (spotter.empty()) spotter = kUnknownSpotter;
    std::string line = "DX de " + spotter + "-#:";

    char number[32];
    std::snprintf(number, sizeof number, "%.1f", spot.frequency_khz);
    const size_t frequency_size = std::string_view(number).size();
    const size_t used = line.size() + frequency_size;
    line.append(used < kFrequencyEnd ? kFrequencyEnd - used : 1, ' ');
    line += number;
    line += "  ";
    append_padded(line, spot_callsign(spot.call), kCallWidth);

    // A speed not yet measured is left blank rather than said to be 0, in its own width so
    // that "CQ" and the time keep their columns.
    char speed[16] = "       ";
    if (rounded(spot.wpm) > 0) std::snprintf(speed, sizeof speed, "%3d WPM", rounded(spot.wpm));
    char comment[64];
    std::snprintf(comment, sizeof comment, "CW %5d dB %s  %s", rounded(spot.snr_db), speed,
                  spot_type_name(spot.type).data());
    append_padded(line, comment, kCommentWidth + 1);

    const uint64_t minute_of_day = spot.utc_seconds % 86400 / 60;
    std::snprintf(number, sizeof number, "%02u%02uZ\r\n", static_cast<unsigned>(minute_of_day / 60),
                  static_cast<unsigned>(minute_of_day % 60));
    line += number;
    return line;
}

} // namespace velkor
