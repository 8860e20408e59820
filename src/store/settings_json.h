// The settings record as JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/settings.h"

namespace velkor {

struct ParsedSettings {
    Settings settings;
    // The keys whose values were of the wrong type or out of range, and took their defaults:
    // "rig_port", or "log 3: rst_s" for a field of the third log entry ("log 3" when that
    // entry is no object and was left out).
    std::vector<std::string> defaulted_keys;
};

// nullopt when the text is no settings file at all: not JSON, neither an object nor an array,
// a key written twice, or an array longer than the record. Missing keys take their defaults.
std::optional<ParsedSettings> read_settings_json(std::string_view json);

// The record alone.
std::optional<Settings> parse_settings(std::string_view json);

// Every key in record order, one per line; no line feed after the closing brace.
std::string write_settings_json(const Settings& settings);

} // namespace velkor
