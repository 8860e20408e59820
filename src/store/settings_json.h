// The settings record as JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/settings.h"

namespace velkor {

// nullopt when the text is not a valid settings file; missing keys take their defaults.
std::optional<Settings> parse_settings(std::string_view json);

// Every key in record order, one per line; no line feed after the closing brace.
std::string write_settings_json(const Settings& settings);

} // namespace velkor
