// The settings record to and from JSON, one key a field; a value that does not fit its field
// leaves that field at its default.
#include "store/settings_json.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/decoder_kinds.h"
#include "store/json_reader.h"
#include "store/json_writer.h"

namespace velkor {

namespace {

using SettingsMember =
    std::variant<bool Settings::*, float Settings::*, uint8_t Settings::*, uint16_t Settings::*,
                 uint32_t Settings::*, uint64_t Settings::*, std::string Settings::*,
                 SoundMode Settings::*, DecoderKind Settings::*, std::vector<LogEntry> Settings::*>;
using LogEntryMember = std::string LogEntry::*;

// Ties a key in the file to a pointer to member. Reading and writing both walk tables of these, so
// a field is described once and the two directions cannot disagree about its name.
template <class Member> struct NamedField {
    std::string_view name;
    Member member;
};

// The keys of the file, in the order written and in the order of the array form.
constexpr std::array<NamedField<SettingsMember>, 58> kSettingsFields{{
    {"lang_en", &Settings::lang_en},
    {"rx_freq", &Settings::rx_freq_hz},
    {"bandwidth", &Settings::bandwidth_hz},
    {"burst_lpm", &Settings::burst_lpm},
    {"afc", &Settings::afc},
    {"afc_local", &Settings::afc_local_hz},
    {"afc_global", &Settings::afc_global_hz},
    {"afc_at_click", &Settings::afc_at_click},
    {"autogtm", &Settings::autogtm},
    {"auto_threshold", &Settings::auto_threshold},
    {"manual_threshold", &Settings::manual_threshold},
    {"noise_limit_on", &Settings::noise_limit_on},
    {"noise_limit", &Settings::noise_limit},
    {"squelch_on", &Settings::squelch_on},
    {"squelch_db", &Settings::squelch_db},
    {"lock", &Settings::lock},
    {"lock_min", &Settings::lock_min_lpm},
    {"lock_max", &Settings::lock_max_lpm},
    {"skimmer", &Settings::skimmer},
    {"skim_snr", &Settings::skim_snr_db},
    {"font_size", &Settings::font_size_pt},
    {"palette", &Settings::palette},
    {"zoom", &Settings::zoom},
    {"wf_min_db", &Settings::wf_min_db},
    {"wf_range_db", &Settings::wf_range_db},
    {"input_device", &Settings::input_device},
    {"input_channel", &Settings::input_channel},
    {"output_device", &Settings::output_device},
    {"sound", &Settings::sound},
    {"volume", &Settings::volume},
    {"always_on_top", &Settings::always_on_top},
    {"wheel_tuning", &Settings::wheel_tuning},
    {"time_marks", &Settings::time_marks},
    {"show_side", &Settings::show_side},
    {"show_osc", &Settings::show_osc},
    {"contest_mode", &Settings::contest_mode},
    {"copy_to_clipboard", &Settings::copy_to_clipboard},
    {"practice_wpm", &Settings::practice_wpm},
    {"practice_tone", &Settings::practice_tone_hz},
    {"start_source", &Settings::start_source},
    {"decoder", &Settings::decoder},
    {"rig", &Settings::rig},
    {"rig_host", &Settings::rig_host},
    {"rig_port", &Settings::rig_port},
    {"cw_pitch", &Settings::cw_pitch_hz},
    {"spot_server", &Settings::spot_server},
    {"spot_address", &Settings::spot_address},
    {"spot_port", &Settings::spot_port},
    {"station_call", &Settings::station_call},
    {"call_list", &Settings::call_list},
    {"spot_cq_only", &Settings::spot_cq_only},
    {"dial_khz", &Settings::dial_khz},
    {"sdr_device", &Settings::sdr_device},
    {"sdr_center_khz", &Settings::sdr_center_khz},
    {"sdr_rate", &Settings::sdr_rate_hz},
    {"sdr_gain", &Settings::sdr_gain_db},
    {"sdr_auto_gain", &Settings::sdr_auto_gain},
    {"log", &Settings::log},
}};

// The order sets how an entry's keys are written; reading goes by name. An entry saved without a
// key such as "freq" still loads, with that field left empty.
constexpr std::array<NamedField<LogEntryMember>, 10> kLogEntryFields{{
    {"date", &LogEntry::date},
    {"time", &LogEntry::time},
    {"call", &LogEntry::call},
    {"rst_s", &LogEntry::rst_s},
    {"rst_r", &LogEntry::rst_r},
    {"name", &LogEntry::name},
    {"qth", &LogEntry::qth},
    {"band", &LogEntry::band},
    {"note", &LogEntry::note},
    {"freq", &LogEntry::freq},
}};

// A forgotten entry would leave an empty name and a null member behind.
static_assert(std::ranges::none_of(kSettingsFields, [](const auto& f) { return f.name.empty(); }));

// The older array form was last written before the decoder could be chosen: its values
// follow the keys without these.
constexpr std::array<std::string_view, 17> kNewerThanArrayForm{
    "decoder",      "rig",          "rig_host",   "rig_port",       "cw_pitch",
    "spot_server",  "spot_address", "spot_port",  "station_call",   "call_list",
    "spot_cq_only", "dial_khz",     "sdr_device", "sdr_center_khz", "sdr_rate",
    "sdr_gain",     "sdr_auto_gain"};

constexpr std::array<std::string_view, 3> kSoundModeNames{"Off", "Raw", "Filtered"};

// The match is exact and case-sensitive: "Filtered" is found at index 2, "filtered" is refused.
// `out` changes only on success.
template <class Enum, size_t N>
bool read_name(const JsonValue& json, const std::array<std::string_view, N>& names, Enum& out) {
    const std::string* value = std::get_if<std::string>(&json.data);
    if (value == nullptr) return false;
    for (size_t i = 0; i < names.size(); ++i) {
        if (*value == names[i]) {
            out = static_cast<Enum>(i);
            return true;
        }
    }
    return false;
}

// Reading one value into its field: false when the JSON type or the range does not fit.

bool read_value(const JsonValue& json, bool& out) {
    const bool* value = std::get_if<bool>(&json.data);
    if (value == nullptr) return false;
    out = *value;
    return true;
}

// The number may be written with or without a fraction, so both 20 and 20.0 fit a float field.
bool read_value(const JsonValue& json, float& out) {
    const JsonNumber* number = std::get_if<JsonNumber>(&json.data);
    if (number == nullptr) return false;
    const std::optional<float> value = float_from_json(*number);
    if (!value) return false;
    out = *value;
    return true;
}

// Serves all unsigned widths. bool also counts as unsigned in C++, but its own non-template
// overload is preferred for an exact match.
template <class Unsigned>
requires std::is_unsigned_v<Unsigned>
bool read_value(const JsonValue& json, Unsigned& out) {
    const JsonNumber* number = std::get_if<JsonNumber>(&json.data);
    if (number == nullptr) return false;
    const std::optional<uint64_t> value = unsigned_from_json(*number);
    // The range is tested before the cast, which would otherwise wrap: 70000 for a 16-bit port is
    // refused instead of becoming 4464.
    if (!value || *value > std::numeric_limits<Unsigned>::max()) return false;
    out = static_cast<Unsigned>(*value);
    return true;
}

bool read_value(const JsonValue& json, std::string& out) {
    const std::string* value = std::get_if<std::string>(&json.data);
    if (value == nullptr) return false;
    out = *value;
    return true;
}

bool read_value(const JsonValue& json, SoundMode& out) {
    return read_name(json, kSoundModeNames, out);
}

bool read_value(const JsonValue& json, DecoderKind& out) {
    const std::string* value = std::get_if<std::string>(&json.data);
    const DecoderKindRow* row = value != nullptr ? decoder_kind_named(*value) : nullptr;
    if (row != nullptr) out = row->kind;
    return row != nullptr;
}

// The keys whose values did not fit and were left at their defaults, in the order met.
using DefaultedKeys = std::vector<std::string>;

bool read_entry_field(LogEntry& entry, LogEntryMember member, const JsonValue& json) {
    return read_value(json, entry.*member);
}

// Keys in any order; unknown keys are skipped; a value that does not fit leaves its field as
// it was and is named in `defaulted` after `prefix`. A repeated key spoils the whole record.
template <class Record, class Member, class ReadField>
bool read_members(const JsonObject& object, std::span<const NamedField<Member>> fields,
                  Record& record, std::string_view prefix, DefaultedKeys& defaulted,
                  ReadField read) {
    std::set<std::string_view> seen;
    for (const auto& [key, value] : object) {
        if (!seen.insert(key).second) return false;
        for (const NamedField<Member>& field : fields) {
            if (field.name == key && !read(record, field.member, value))
                defaulted.push_back(std::string(prefix) + std::string(key));
        }
    }
    return true;
}

// Entries that are no object are left out and fields that are no text stay empty, each named
// by its entry's number from 1 ("log 3" or "log 3: rst_s"); the rest of the log is read.
bool read_log(const JsonValue& json, std::vector<LogEntry>& out, DefaultedKeys& defaulted) {
    const JsonArray* entries = std::get_if<JsonArray>(&json.data);
    if (entries == nullptr) {
        defaulted.emplace_back("log");
        return true;
    }
    out.clear();
    for (size_t index = 0; index < entries->size(); ++index) {
        const std::string name = "log " + std::to_string(index + 1);
        const JsonObject* object = std::get_if<JsonObject>(&(*entries)[index].data);
        if (object == nullptr) {
            defaulted.push_back(name);
            continue;
        }
        LogEntry entry;
        if (!read_members<LogEntry, LogEntryMember>(*object, kLogEntryFields, entry, name + ": ",
                                                    defaulted, read_entry_field))
            return false;
        out.push_back(std::move(entry));
    }
    return true;
}

// One value of the record: false when it does not fit its field, which keeps its default.
// The log is read entry by entry; a repeated key inside it spoils the whole file, which
// `spoiled` then says.
struct SettingsFieldReader {
    DefaultedKeys& defaulted;
    bool& spoiled;
    bool operator()(Settings& settings, const SettingsMember& member, const JsonValue& json) const {
        return std::visit(
            [&](auto pointer) {
                if constexpr (std::is_same_v<decltype(pointer),
                                             std::vector<LogEntry> Settings::*>) {
                    if (!read_log(json, settings.*pointer, defaulted)) spoiled = true;
                    return true;
                } else {
                    return read_value(json, settings.*pointer);
                }
            },
            member);
    }
};

// The older form: values in key order without the keys; missing trailing values keep their
// defaults.
std::optional<ParsedSettings> settings_from_array(const JsonArray& values) {
    ParsedSettings parsed;
    bool spoiled = false;
    const SettingsFieldReader read{parsed.defaulted_keys, spoiled};
    size_t next = 0;
    for (const NamedField<SettingsMember>& field : kSettingsFields) {
        if (next == values.size()) break;
        if (std::ranges::find(kNewerThanArrayForm, field.name) != kNewerThanArrayForm.end())
            continue;
        if (!read(parsed.settings, field.member, values[next++]))
            parsed.defaulted_keys.emplace_back(field.name);
    }
    if (next < values.size() || spoiled) return std::nullopt;
    return parsed;
}

std::optional<ParsedSettings> settings_from_object(const JsonObject& object) {
    ParsedSettings parsed;
    bool spoiled = false;
    if (!read_members<Settings, SettingsMember>(
            object, kSettingsFields, parsed.settings, "", parsed.defaulted_keys,
            SettingsFieldReader{parsed.defaulted_keys, spoiled}) ||
        spoiled)
        return std::nullopt;
    return parsed;
}

// Writing: each field as JSON text; nested objects need the indentation of their level.

constexpr int kLogEntryIndent = 4;

std::string written_value(bool value) {
    return value ? "true" : "false";
}

std::string written_value(float value) {
    return json_float(value);
}

// Widening to 64 bits first sends every width through the same std::to_string overload, and a
// uint8_t comes out as a number, not a character.
template <class Unsigned>
requires std::is_unsigned_v<Unsigned> std::string written_value(Unsigned value) {
    return std::to_string(static_cast<uint64_t>(value));
}

std::string written_value(const std::string& value) {
    return json_string(value);
}

// The value indexes the name table unchecked, so it must be an enumerator that has a name there.
std::string written_value(SoundMode value) {
    return json_string(kSoundModeNames[static_cast<size_t>(value)]);
}

std::string written_value(DecoderKind value) {
    return json_string(decoder_kind(value).name);
}

// Every field is written, empty ones included. The members stand at six spaces and the closing
// brace at four, matching the column where the log array places its elements.
std::string written_value(const LogEntry& entry) {
    std::vector<JsonMember> members;
    for (const NamedField<LogEntryMember>& field : kLogEntryFields)
        members.emplace_back(field.name, json_string(entry.*field.member));
    return json_object_lines(members, kLogEntryIndent);
}

std::string written_value(const std::vector<LogEntry>& log) {
    std::vector<std::string> entries;
    for (const LogEntry& entry : log) entries.push_back(written_value(entry));
    // The array's own bracket closes at two spaces, the level of the settings members, and its
    // elements start two further in, at four. An empty log is written as "[]".
    return json_array_lines(entries, kLogEntryIndent - 2);
}

} // namespace

std::optional<ParsedSettings> read_settings_json(std::string_view json) {
    const std::optional<JsonValue> document = parse_json(json);
    if (!document) return std::nullopt;
    if (const JsonObject* object = std::get_if<JsonObject>(&document->data))
        return settings_from_object(*object);
    if (const JsonArray* values = std::get_if<JsonArray>(&document->data))
        return settings_from_array(*values);
    return std::nullopt;
}

std::optional<Settings> parse_settings(std::string_view json) {
    std::optional<ParsedSettings> parsed = read_settings_json(json);
    if (!parsed) return std::nullopt;
    return std::move(parsed->settings);
}

// Writes all the keys whatever their values, and always in the object form, so a record read from
// the older array is saved with its keys from then on.
std::string write_settings_json(const Settings& settings) {
    std::vector<JsonMember> members;
    for (const NamedField<SettingsMember>& field : kSettingsFields) {
        // The visit picks the written_value overload by field type, as reading does. The member
        // keeps only a view of the name, which lasts because the table's names are string
        // literals.
        members.emplace_back(
            field.name, std::visit([&](auto pointer) { return written_value(settings.*pointer); },
                                   field.member));
    }
    return json_object_lines(members, 0);
}

} // namespace velkor
