// Log entries made from the QSO form: the callsign trimmed and upper-cased, UTC date and time.
#include "store/logbook.h"

#include <algorithm>
#include <cstdio>

#include "base/utc_time.h"
#include "base/utf8.h"

namespace velkor {

namespace {

bool is_ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Dates longer than this, in characters, have the stored YYYY-MM-DD form, whose year the
// table leaves out.
constexpr size_t kLongestShownDate = 9;
constexpr size_t kYearAndHyphen = 5;

} // namespace

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
    return text;
}

CallsignProblem callsign_problem(std::string_view call) {
    const std::string_view trimmed = trim_spaces(call);
    if (trimmed.empty()) return CallsignProblem::Empty;
    if (std::ranges::any_of(trimmed, is_ascii_space)) return CallsignProblem::SpaceInside;
    return CallsignProblem::None;
}

bool can_add_contact(std::string_view call) {
    return callsign_problem(call) == CallsignProblem::None;
}

LogEntry make_log_entry(const LogEntry& form, uint64_t utc_seconds) {
    const UtcDateTime when = utc_date_time(utc_seconds);
    char date[24];
    char time[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", when.year, when.month, when.day);
    std::snprintf(time, sizeof time, "%02u:%02u", when.hour, when.minute);
    LogEntry entry = form;
    entry.date = date;
    entry.time = time;
    entry.call = utf8_to_upper(trim_spaces(form.call));
    return entry;
}

void reset_qso_form(LogEntry& form) {
    std::string band = std::move(form.band);
    form = LogEntry{};
    form.band = std::move(band);
    form.rst_s = kDefaultReport;
    form.rst_r = kDefaultReport;
}

std::string log_row_when(const LogEntry& entry) {
    const std::string_view date = entry.date;
    // Counted in characters, so a hand-edited date is never cut inside one.
    size_t characters = 0;
    size_t after_year = date.size();
    for (size_t pos = 0; pos < date.size(); pos += utf8_sequence_length(date, pos)) {
        if (characters == kYearAndHyphen) after_year = pos;
        ++characters;
    }
    std::string when(characters > kLongestShownDate ? date.substr(after_year) : date);
    when += ' ';
    when += entry.time;
    return when;
}

} // namespace velkor
