// The logbook's rules outside the toolkit: turning the QSO form into a log entry, resetting
// the form and the date-and-time column of the log table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/settings.h"

namespace velkor {

// The bands offered by the form's drop-down list, in list order.
inline constexpr std::array<std::string_view, 12> kBands = {
    "160m", "80m", "60m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m", "2m"};

// The report both report fields hold after a reset.
inline constexpr std::string_view kDefaultReport = "599";

// The text without the white space at its ends.
std::string_view trim_spaces(std::string_view text);

enum class CallsignProblem {
    None,
    Empty,       // nothing but white space
    SpaceInside, // two words, as "IZ0 XYZ": no callsign, and no ADIF reader would take it
};

// What keeps the form's callsign from being logged; its ends do not count, they are trimmed.
CallsignProblem callsign_problem(std::string_view call);

// "+ Add QSO" is enabled only while the callsign has no problem.
bool can_add_contact(std::string_view call);

// The log entry for a contact added at `utc_seconds` (seconds since 1970): the UTC date as
// YYYY-MM-DD and time as HH:MM of that instant, the callsign trimmed and upper-cased, the
// other fields copied unchanged. The form's own date and time are not used.
LogEntry make_log_entry(const LogEntry& form, uint64_t utc_seconds);

// Empties every field but the band, then puts the default report into both report fields.
void reset_qso_form(LogEntry& form);

// The first column of the log table: date and time joined by a space, the year left out of a
// date longer than nine characters ("2026-12-13", "08:15" -> "12-13 08:15").
std::string log_row_when(const LogEntry& entry);

} // namespace velkor
