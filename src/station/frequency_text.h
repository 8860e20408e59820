// Radio frequencies as the interface, the log and the command line write them.
#pragma once

#include <string>

namespace velkor {

// In kHz with `decimals` digits after the point: "14025.7", "14025.000".
std::string khz_text(double hz, int decimals);

// In MHz to the hertz, as logbooks keep it: "14.025700".
std::string mhz_text(double hz);

} // namespace velkor
