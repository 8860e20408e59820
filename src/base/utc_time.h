// UTC calendar time for file names and time marks, without the C library's time zone state.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace velkor {

struct UtcDateTime {
    int year = 1970;
    unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Whole seconds since 1970-01-01 UTC; 0 for a clock set before 1970.
uint64_t utc_seconds(std::chrono::system_clock::time_point when);
uint64_t utc_seconds_now();

// Proleptic Gregorian date and time of day of a count of seconds since 1970.
UtcDateTime utc_date_time(uint64_t seconds);

// "2026-12-13T07:05:00Z".
std::string utc_iso_text(uint64_t seconds);

// The inverse: seconds since 1970 of a valid date and time from 1970 on; nothing otherwise.
std::optional<uint64_t> utc_seconds_of(const UtcDateTime& t);

} // namespace velkor
