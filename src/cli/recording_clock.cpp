// Recording times from a file name's stamp or from the start of the file.
#include "cli/recording_clock.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/sample_rate.h"
#include "base/utc_time.h"

namespace velkor::cli {

namespace {

// Works out the times of a recording: recording_clock looks for a date and time stamp in the file
// name, and RecordingClock::text turns a sample number into UTC or into a time from the start.
// Without a usable stamp start_utc stays empty, and that alone picks the form. digits_at relies on
// stamp_of having checked the characters, since std::stoul throws when it finds no digits.
unsigned digits_at(const std::string& text, size_t at, size_t count) {
    return static_cast<unsigned>(std::stoul(text.substr(at, count)));
}

std::optional<uint64_t> stamp_of(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    // A match without a valid stamp does not end the search: in "cw_test_cw_20240131_120000.wav"
    // the second "cw_" gives the time.
    for (size_t at = name.find("cw_"); at != std::string::npos; at = name.find("cw_", at + 1)) {
        const std::string stamp = name.substr(at + 3, 15); // YYYYMMDD_HHMMSS
        if (stamp.size() < 15 || stamp[8] != '_' ||
            !std::all_of(stamp.begin(), stamp.begin() + 8, is_digit) ||
            !std::all_of(stamp.begin() + 9, stamp.end(), is_digit))
            continue;
        const UtcDateTime t{static_cast<int>(digits_at(stamp, 0, 4)),
                            digits_at(stamp, 4, 2),
                            digits_at(stamp, 6, 2),
                            digits_at(stamp, 9, 2),
                            digits_at(stamp, 11, 2),
                            digits_at(stamp, 13, 2)};
        if (const std::optional<uint64_t> secs = utc_seconds_of(t)) return secs;
    }
    return std::nullopt;
}

} // namespace

std::string RecordingClock::text(uint64_t sample) const {
    // Whole seconds, rounded down. Without a stamp 3723 seconds give "01:02:03"; hours do not wrap
    // at a day, so 90000 seconds give "25:00:00".
    const uint64_t seconds = sample / kSampleRateHz;
    if (start_utc) return utc_iso_text(*start_utc + seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

RecordingClock recording_clock(const std::string& path) {
    return {stamp_of(path)};
}

} // namespace velkor::cli
