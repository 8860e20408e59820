// What names and opens a software-defined radio: plain records shared by the device layer
// that opens one, the window that offers a choice of them and the command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velkor {

struct SdrSettings {
    std::string arguments; // the library's device arguments, e.g. "driver=rtlsdr,direct_samp=2"
    double center_hz = 0.0;
    double rate_hz = 48000.0;
    std::optional<double> gain_db; // the device's automatic gain when unset
};

struct SdrDeviceInfo {
    std::string label;     // the device's own name, e.g. "Monitor of IQ_Test_Sink"
    std::string arguments; // what opens it, e.g. "device_id=5,driver=audio"
    // The sample rates the device offers, lowest first; empty where it gives no list (or
    // could not be asked, being in use).
    std::vector<double> rates_hz;
};

} // namespace velkor
