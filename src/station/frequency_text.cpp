// Radio frequencies written in kHz or MHz with a fixed number of decimals.
#include "station/frequency_text.h"

#include <cstdio>

namespace velkor {

std::string khz_text(double hz, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, hz / 1e3);
    return text;
}

std::string mhz_text(double hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", hz / 1e6);
    return text;
}

} // namespace velkor
