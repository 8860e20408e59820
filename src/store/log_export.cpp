// The ADIF records and CSV lines of the log, built in memory.
#include "store/log_export.h"

#include <algorithm>
#include <string_view>

#include "base/utf8.h"
#include "store/logbook.h"

namespace velkor {

namespace {

// Builds each export as one string in memory: a fixed header, then one record appended per log
// entry. The ADIF side writes tagged fields that carry their own length and drops empty ones,
// while the CSV side depends on position and so keeps a place for every column.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kAdifHeader = "VELKOR log export\r\n"
                                         "<ADIF_VER:5>3.1.4 <PROGRAMID:6>VELKOR <EOH>\r\n";
constexpr std::string_view kCsvHeader = "date;time;call;rst_sent;rst_rcvd;name;qth;band;note\r\n";

// Removes every occurrence, so "2026-12-13" without hyphens is "20261213".
std::string without_char(std::string_view text, char removed) {
    std::string out(text);
    std::erase(out, removed);
    return out;
}

// "<NAME:length>value " with the value in ASCII, where bytes and characters are one; nothing
// for an empty value.
void append_adif_field(std::string& out, std::string_view name, std::string_view value) {
    if (value.empty()) return;
    const std::string ascii = utf8_to_ascii(value);
    out += '<';
    out += name;
    out += ':';
    out += std::to_string(ascii.size());
    out += '>';
    out += ascii;
    out += ' ';
}

void append_adif_record(std::string& out, const LogEntry& entry, std::string_view station_call) {
    append_adif_field(out, "CALL", entry.call);
    append_adif_field(out, "QSO_DATE", without_char(entry.date, '-'));
    append_adif_field(out, "TIME_ON", without_char(entry.time, ':'));
    append_adif_field(out, "MODE", "CW");
    append_adif_field(out, "BAND", entry.band);
    append_adif_field(out, "FREQ", entry.freq);
    append_adif_field(out, "RST_SENT", entry.rst_s);
    append_adif_field(out, "RST_RCVD", entry.rst_r);
    append_adif_field(out, "NAME", entry.name);
    append_adif_field(out, "QTH", entry.qth);
    append_adif_field(out, "COMMENT", entry.note);
    append_adif_field(out, "STATION_CALLSIGN", station_call);
    out += "<EOR>";
    out += kLineEnd;
}

// A field holding the separator, a quotation mark or a line break goes in quotation marks,
// its own marks doubled; any other field is written as it stands, as older files have it.
void append_csv_field(std::string& out, std::string_view value) {
    if (value.find_first_of(";\"\r\n") == std::string_view::npos) {
        out += value;
        return;
    }
    out += '"';
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void append_csv_line(std::string& out, const LogEntry& entry) {
    const char* separator = "";
    for (const std::string* value :
         {&entry.date, &entry.time, &entry.call, &entry.rst_s, &entry.rst_r, &entry.name,
          &entry.qth, &entry.band, &entry.note}) {
        out += separator;
        append_csv_field(out, *value);
        separator = ";";
    }
    out += kLineEnd;
}

} // namespace

std::string adif_export(std::span<const LogEntry> log, std::string_view station_call) {
    std::string out(kAdifHeader);
    const std::string station = utf8_to_upper(trim_spaces(station_call));
    for (const LogEntry& entry : log) append_adif_record(out, entry, station);
    return out;
}

std::string csv_export(std::span<const LogEntry> log) {
    std::string out(kCsvHeader);
    for (const LogEntry& entry : log) append_csv_line(out, entry);
    return out;
}

} // namespace velkor
