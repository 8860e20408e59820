// The log written out for other programs: ADIF (ADI text form) and semicolon-separated CSV,
// both UTF-8 with CR LF line ends.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "store/settings.h"

namespace velkor {

// The whole ADIF file: the 64-byte header, then one record per entry in list order, each
// with the operator's own callsign when `station_call` holds one. Text goes out in ASCII
// (accents dropped, "?" for what has none), which every reader counts alike.
std::string adif_export(std::span<const LogEntry> log, std::string_view station_call = {});

// The whole CSV file: the header line, then one line per entry in list order; a field holding
// ";", a quotation mark or a line break is quoted as RFC 4180 does, any other is written as is.
std::string csv_export(std::span<const LogEntry> log);

} // namespace velkor
