// The settings file: the defaults and log entries written exactly, every field read back, old
// and partial forms read, faults of form reported.
#include "app/settings_mapping.h"
#include "store/settings.h"
#include "store/settings_json.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "test_support.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

// With VELKOR_SETTINGS_CORPUS_DIR set, every fixture becomes a seed for the fuzzer.
void add_to_corpus(const std::string& name, const std::string& json) {
    // The tables below put "valid ", "invalid " or "defaulted " before the case name, so a seed's
    // name tells which outcome its test expects.
    test::write_fuzz_seed("VELKOR_SETTINGS_CORPUS_DIR", name, "json", json);
}

// Binary mode keeps the bytes as given on every platform. The stream is a temporary, closed at the
// end of the statement, so the file is complete when the caller goes on to load it.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// This text is written by hand, so key order, indentation and number forms are all part of the
// check. Tests below cut spans out of it by searching for key names: moving a key changes what
// they remove, and "log" has to stay last with an empty array.
const std::string kDefaultsJson = R"({
  "lang_en": false,
  "rx_freq": 700.0,
  "bandwidth": 140.0,
  "burst_lpm": 200,
  "afc": false,
  "afc_local": 30.0,
  "afc_global": 150.0,
  "afc_at_click": true,
  "autogtm": false,
  "auto_threshold": true,
  "manual_threshold": 0.02,
  "noise_limit_on": false,
  "noise_limit": 0.005,
  "squelch_on": false,
  "squelch_db": -55.0,
  "lock": false,
  "lock_min": 60,
  "lock_max": 200,
  "skimmer": true,
  "skim_snr": 14.0,
  "font_size": 20.0,
  "palette": 0,
  "zoom": 1,
  "wf_min_db": -95.0,
  "wf_range_db": 60.0,
  "input_device": "",
  "input_channel": 0,
  "output_device": "",
  "sound": "Off",
  "volume": 1.0,
  "always_on_top": false,
  "wheel_tuning": true,
  "time_marks": true,
  "show_side": true,
  "show_osc": true,
  "contest_mode": false,
  "copy_to_clipboard": true,
  "practice_wpm": 20.0,
  "practice_tone": 700.0,
  "start_source": 0,
  "decoder": "classic",
  "rig": false,
  "rig_host": "localhost",
  "rig_port": 4532,
  "cw_pitch": 600,
  "spot_server": false,
  "spot_address": "127.0.0.1",
  "spot_port": 7300,
  "station_call": "",
  "call_list": "",
  "spot_cq_only": false,
  "dial_khz": 0.0,
  "sdr_device": "",
  "sdr_center_khz": 7030.0,
  "sdr_rate": 48000,
  "sdr_gain": 20.0,
  "sdr_auto_gain": true,
  "log": []
})";

// Every field away from its default and from every other field, so a key read into or
// written from the wrong field cannot go unnoticed.
Settings every_field_changed() {
    Settings s;
    s.lang_en = true;
    s.rx_freq_hz = 1234.5f;
    s.bandwidth_hz = 95.25f;
    s.burst_lpm = 333;
    s.afc = true;
    s.afc_local_hz = 31.5f;
    s.afc_global_hz = 151.5f;
    s.afc_at_click = false;
    s.autogtm = true;
    s.auto_threshold = false;
    s.manual_threshold = 0.125f;
    s.noise_limit_on = true;
    s.noise_limit = 0.0075f;
    s.squelch_on = true;
    s.squelch_db = -42.5f;
    s.lock = true;
    s.lock_min_lpm = 61;
    s.lock_max_lpm = 201;
    s.skimmer = false;
    s.skim_snr_db = 9.75f;
    s.font_size_pt = 22.0f;
    // The largest 64-bit value: a reader that went through a double would round it to 2^64. In the
    // same way zoom and input_channel hold the largest 32-bit and 8-bit values, to show up any
    // narrower step on the way.
    s.palette = 18446744073709551615u;
    s.zoom = 4294967295u;
    s.wf_min_db = -101.0f;
    // This value and the volume of 1e20f are written with an exponent, so that form takes part in
    // the round trip too.
    s.wf_range_db = 1e-7f;
    s.input_device = "Line In (USB Audio)";
    s.input_channel = 255;
    // The quotation marks check that escaping also works outside the log.
    s.output_device = "Speakers \"2\"";
    s.sound = SoundMode::Filtered;
    s.volume = 1e20f;
    s.always_on_top = true;
    s.wheel_tuning = false;
    s.time_marks = false;
    s.show_side = false;
    s.show_osc = false;
    s.contest_mode = true;
    s.copy_to_clipboard = false;
    s.practice_wpm = 27.5f;
    s.practice_tone_hz = 650.0f;
    s.start_source = 1;
    s.decoder = DecoderKind::Adaptive;
    s.rig = true;
    s.rig_host = "radio.lan";
    s.rig_port = 65535;
    s.cw_pitch_hz = 777;
    s.spot_server = true;
    s.spot_address = "0.0.0.0";
    s.spot_port = 65535;
    s.station_call = "IZ0ABC/P";
    s.call_list = "/home/op/MASTER.SCP";
    s.spot_cq_only = true;
    s.dial_khz = 7025.5f;
    s.sdr_device = "driver=rtlsdr,direct_samp=2";
    s.sdr_center_khz = 14025.25f;
    s.sdr_rate_hz = 192000;
    s.sdr_gain_db = 33.5f;
    s.sdr_auto_gain = false;
    // The first entry fills all ten fields and mixes short escapes, control characters and text
    // beyond ASCII. The space after \x01 ends that escape, which would otherwise take in any hex
    // digits that follow. The second entry leaves out its last value, so freq stays empty.
    s.log = {{"2024-03-09", "18:42", "IK2ABC", "599", "5\"7\"9", "Mário \\ Ñoño", "Bolzano/Bozen",
              "40m", "line1\nline2\ttab\x01 \x1f \b\f\r € 😀", "7.012345"},
             {"", "", "DL1XYZ", "", "", "", "", "", ""}};
    return s;
}

TEST(Settings, WritesTheDefaultsExactly) {
    EXPECT_EQ(write_settings_json(Settings{}), kDefaultsJson);
    add_to_corpus("defaults", kDefaultsJson);
}

TEST(Settings, WritesLogEntriesExactly) {
    Settings settings;
    // Only the log is taken over, so all before it in the output must still match kDefaultsJson.
    settings.log = every_field_changed().log;
    const std::string expected_log = R"("log": [
    {
      "date": "2024-03-09",
      "time": "18:42",
      "call": "IK2ABC",
      "rst_s": "599",
      "rst_r": "5\"7\"9",
      "name": "Mário \\ Ñoño",
      "qth": "Bolzano/Bozen",
      "band": "40m",
      "note": "line1\nline2\ttab\u0001 \u001f \b\f\r € 😀",
      "freq": "7.012345"
    },
    {
      "date": "",
      "time": "",
      "call": "DL1XYZ",
      "rst_s": "",
      "rst_r": "",
      "name": "",
      "qth": "",
      "band": "",
      "note": "",
      "freq": ""
    }
  ]
})";
    std::string expected = kDefaultsJson;
    // The replacement runs to the end of the text, which is why expected_log carries the record's
    // closing brace as well.
    expected.replace(expected.find(R"("log": [])"), std::string::npos, expected_log);
    EXPECT_EQ(write_settings_json(settings), expected);
    add_to_corpus("log_entries", expected);
}

// A key misspelt alike in the writer and the reader would survive this round trip; the exact texts
// in the two tests above catch that.
TEST(Settings, EveryFieldSurvivesWritingAndReading) {
    const Settings settings = every_field_changed();
    const std::string json = write_settings_json(settings);
    // The result is an optional compared with a plain value, so a failed parse counts as unequal
    // and fails here too.
    EXPECT_EQ(parse_settings(json), settings);
    add_to_corpus("every_field_changed", json);
}

// Every key's value in record order, as an older version wrote the file.
const std::string kArrayFormValues =
    R"(false, 700, 140, 200, false, 30, 150, true, false, true, 0.02, false, 0.005, false,
       -55, false, 60, 200, true, 14, 20, 0, 1, -95, 60, "", 0, "", "Off", 1.0, false,
       true, true, true, true, false, true, 20, 700, 1, [{"call": "F5XYZ"}])";

// expected_changes edits a default record, so a row states only what its text sets and everything
// else is checked to be at its default.
struct ReadCase {
    std::string name;
    std::string json;
    std::function<void(Settings&)> expected_changes;
};

// Keys may come in any order and be missing, and unknown ones are skipped with all they contain,
// even a key repeated inside them. The array form goes by position: "[true, 800, 150]" fills the
// first three fields and leaves the rest at their defaults.
TEST(Settings, ReadsPartialReorderedAndOlderForms) {
    const ReadCase cases[] = {
        {"some keys", R"({"zoom": 4, "lang_en": true})",
         [](Settings& s) { s.zoom = 4, s.lang_en = true; }},
        {"empty object", "{}", [](Settings&) {}},
        {"whitespace around", " \t\r\n{\"afc\": true}\n\r\t ", [](Settings& s) { s.afc = true; }},
        {"unknown key with nested value",
         R"({"future": {"a": [1, {"b": null}], "a": "repeated inside"}, "skimmer": false})",
         [](Settings& s) { s.skimmer = false; }},
        {"integer for a float", R"({"rx_freq": 800})", [](Settings& s) { s.rx_freq_hz = 800.0f; }},
        {"exponent for a float", R"({"volume": 25e-2})", [](Settings& s) { s.volume = 0.25f; }},
        {"float too small to keep", R"({"noise_limit": 1e-50})",
         [](Settings& s) { s.noise_limit = 0.0f; }},
        {"largest integers", R"({"input_channel": 255, "palette": 18446744073709551615})",
         [](Settings& s) { s.input_channel = 255, s.palette = 18446744073709551615u; }},
        {"sound", R"({"sound": "Raw"})", [](Settings& s) { s.sound = SoundMode::Raw; }},
        {"escaped key", R"({"\u007a\u006fom": 2})", [](Settings& s) { s.zoom = 2; }},
        {"log entry missing note and with an unknown key",
         R"({"log": [{"call": "OK1AB", "band": "20m", "rig": "home-made"}]})",
         [](Settings& s) {
             // The nine values run from date to note. The missing note reads as empty, and the
             // entry's unknown "rig" key is dropped without costing the entry.
             s.log = {{"", "", "OK1AB", "", "", "", "", "20m", ""}};
         }},
        {"short array", R"([true, 800, 150])",
         [](Settings& s) { s.lang_en = true, s.rx_freq_hz = 800.0f, s.bandwidth_hz = 150.0f; }},
        {"empty array", "[]", [](Settings&) {}},
        {"full array", "[" + kArrayFormValues + "]",
         [](Settings& s) {
             // In the array form the log comes right after start_source; the keys that stand
             // between them in the object form have no position there. All other values in the
             // list are defaults, so these two changes are the whole difference.
             s.start_source = 1;
             s.log = {{"", "", "F5XYZ", "", "", "", "", "", ""}};
         }},
    };
    for (const ReadCase& c : cases) {
        Settings expected;
        c.expected_changes(expected);
        EXPECT_EQ(parse_settings(c.json), expected) << c.name;
        add_to_corpus("valid " + c.name, c.json);
    }
}

// A file written before the choice of decoder existed keeps its meaning; a new one says it.
TEST(Settings, DecoderKeyRoundTripsAndDefaultsToClassic) {
    std::string old_file = kDefaultsJson;
    // The search text begins with the line's indentation, and the extra 1 takes its line feed, so
    // the whole line goes and the JSON stays valid.
    old_file.erase(old_file.find(R"(  "decoder")"),
                   std::string(R"(  "decoder": "classic",)").size() + 1);
    // Without this check, a change in the key's spelling could leave it in the text, and the test
    // would pass without ever reading a file that lacks it.
    ASSERT_EQ(old_file.find("decoder"), std::string::npos);
    const std::optional<Settings> old_read = parse_settings(old_file);
    ASSERT_TRUE(old_read);
    EXPECT_EQ(*old_read, Settings{});

    Settings adaptive;
    adaptive.decoder = DecoderKind::Adaptive;
    const std::string written = write_settings_json(adaptive);
    // The searched text runs from the key before to the key after, so it fixes the position of the
    // new key as well as its lower-case value.
    EXPECT_NE(written.find("  \"start_source\": 0,\n  \"decoder\": \"adaptive\",\n  \"rig\""),
              std::string::npos)
        << written;
    EXPECT_EQ(parse_settings(written), adaptive);
    EXPECT_EQ(parse_settings(R"({"decoder": "classic"})"), Settings{});
    add_to_corpus("decoder adaptive", written);
}

// A file from before the spot server reads as it did, and the new keys round-trip.
TEST(Settings, SpotServerKeysRoundTripAndDefaultWhenAbsent) {
    std::string old_file = kDefaultsJson;
    const size_t first = old_file.find(R"(  "spot_server")"); // and the keys after it
    // The count is the distance between the two keys, worked out before anything is erased. The
    // span also holds dial_khz and the sdr_ keys, so their defaults are checked along with those
    // of the spot server.
    old_file.erase(first, old_file.find(R"(  "log")") - first);
    // One search for "spot" covers the four keys that begin with it.
    ASSERT_EQ(old_file.find("spot"), std::string::npos);
    EXPECT_EQ(parse_settings(old_file), Settings{});

    Settings spots;
    spots.spot_server = true;
    spots.spot_address = "192.168.1.20";
    spots.spot_port = 7373;
    spots.station_call = "IZ0ABC";
    spots.call_list = "calls.scp";
    spots.spot_cq_only = true;
    spots.dial_khz = 14025.5f;
    const std::string written = write_settings_json(spots);
    // The neighbours cw_pitch and sdr_device are part of the searched text, so the seven keys
    // between them are held to this order with nothing else among them.
    EXPECT_NE(written.find("  \"cw_pitch\": 600,\n  \"spot_server\": true,\n  "
                           "\"spot_address\": \"192.168.1.20\",\n  \"spot_port\": 7373,\n  "
                           "\"station_call\": \"IZ0ABC\",\n  \"call_list\": \"calls.scp\",\n  "
                           "\"spot_cq_only\": true,\n  \"dial_khz\": 14025.5,\n  \"sdr_device\""),
              std::string::npos)
        << written;
    EXPECT_EQ(parse_settings(written), spots);
    add_to_corpus("spot server on", written);
}

// Files written before the radio could be read have neither its keys nor the QSOs' frequency.
TEST(Settings, RadioKeysAndTheQsoFrequencyRoundTripAndDefault) {
    std::string old_file = kDefaultsJson;
    const size_t rig_keys = old_file.find(R"(  "rig")");
    // The cut runs from "rig" up to the log, so the spot server and sdr_ keys go too and must all
    // come back as defaults.
    old_file.erase(rig_keys, old_file.find(R"(  "log")") - rig_keys);
    // The log's value is the only "[]" in the defaults, so the search cannot land on another key.
    old_file.replace(old_file.find("[]"), 2, R"([{"call": "IK2ABC", "band": "20m"}])");
    ASSERT_EQ(old_file.find("rig"), std::string::npos);
    Settings old_record;
    // The tenth value is freq: an entry whose file has no such key reads with an empty text there,
    // which adif_export can tell from a frequency.
    old_record.log = {{"", "", "IK2ABC", "", "", "", "", "20m", "", ""}};
    EXPECT_EQ(parse_settings(old_file), old_record);

    Settings radio;
    radio.rig = true;
    radio.rig_host = "192.168.1.20";
    radio.rig_port = 4533;
    radio.cw_pitch_hz = 700;
    radio.log = {{"2026-12-15", "00:30", "IK2ABC", "599", "599", "", "", "20m", "", "14.025700"}};
    const std::string written = write_settings_json(radio);
    EXPECT_NE(written.find("  \"decoder\": \"classic\",\n  \"rig\": true,\n  \"rig_host\": "
                           "\"192.168.1.20\",\n  \"rig_port\": 4533,\n  \"cw_pitch\": 700,\n  "
                           "\"spot_server\""),
              std::string::npos)
        << written;
    EXPECT_EQ(parse_settings(written), radio);
    add_to_corpus("radio", written);

    // Written after the radio came, before its CW pitch did.
    std::string without_pitch = written;
    without_pitch.erase(without_pitch.find("  \"cw_pitch\": 700,\n"), 21);
    ASSERT_EQ(without_pitch.find("cw_pitch"), std::string::npos);
    // The other radio keys are still in the file and keep their values, while the pitch falls back
    // to 600 and not to the 700 that was set. Defaults are thus filled in key by key, not for the
    // radio as a group.
    Settings read_back = radio;
    read_back.cw_pitch_hz = 600;
    EXPECT_EQ(parse_settings(without_pitch), read_back);
}

// A file that is no settings record at all gives the defaults; the loader keeps it aside.
TEST(Settings, AFaultOfFormMakesTheWholeFileInvalid) {
    // Some rows are not JSON at all; others are valid JSON that cannot be a record, such as a bare
    // number or an array with one element too many. A repeated key counts as such a fault even
    // when both values agree, when the key is unknown or when it sits in a log entry. parse_json
    // accepts repeats, so that refusal comes from the layer above it.
    const std::pair<std::string, std::string> cases[] = {
        {"repeated key", R"({"zoom": 2, "zoom": 2})"},
        {"repeated unknown key", R"({"x": 1, "x": 1})"},
        {"trailing garbage", R"({"zoom": 2} x)"},
        {"two values", R"({} {})"},
        {"empty file", ""},
        {"only whitespace", " \n\t\r "},
        {"top-level number", "42"},
        {"top-level string", R"("settings")"},
        {"top-level null", "null"},
        {"array longer than the record", "[" + kArrayFormValues + ", 0]"},
        {"log entry repeated key", R"({"log": [{"call": "A", "call": "B"}]})"},
    };
    for (const auto& [name, json] : cases) {
        EXPECT_FALSE(parse_settings(json)) << name;
        add_to_corpus("invalid " + name, json);
    }
}

// defaulted_keys is compared in order, and the order is that of the file: the row with two faults
// expects zoom before afc, although the record has afc first.
struct DefaultedCase {
    std::string name;
    std::string json;
    std::vector<std::string> defaulted_keys;
    std::function<void(Settings&)> expected_changes;
};

// One value of the wrong type or out of range must not cost the rest of the file, the log
// above all: that key takes its default and is named, everything else is read as usual.
TEST(Settings, AValueThatDoesNotFitTakesItsDefaultAndIsNamed) {
    // Rows share these three changes. zoom_4 and log_of_a serve where a good value stands beside
    // the bad one, to show that reading goes on after the fault.
    const auto nothing_else = [](Settings&) {};
    const auto zoom_4 = [](Settings& s) { s.zoom = 4; };
    const auto log_of_a = [](Settings& s) { s.log = {{"", "", "A", "", "", "", "", "", ""}}; };
    // Ranges follow the width of the field: 256 is too much for start_source, 65536 for a port and
    // 4294967296 for lock_max. Integer fields also refuse 2.0, 2e0 and -0, as unsigned_from_json
    // does. Log entries are named by their place in the file, counted from 1, with the field added
    // when only that field is bad.
    const DefaultedCase cases[] = {
        {"bool as number", R"({"afc": 1, "zoom": 4})", {"afc"}, zoom_4},
        {"string for a float", R"({"rx_freq": "700"})", {"rx_freq"}, nothing_else},
        {"null for a float", R"({"rx_freq": null})", {"rx_freq"}, nothing_else},
        {"number for a text", R"({"input_device": 3})", {"input_device"}, nothing_else},
        {"sound in lower case", R"({"sound": "off"})", {"sound"}, nothing_else},
        {"sound as index", R"({"sound": 1})", {"sound"}, nothing_else},
        {"decoder capitalised", R"({"decoder": "Adaptive"})", {"decoder"}, nothing_else},
        {"decoder unknown", R"({"decoder": "fast"})", {"decoder"}, nothing_else},
        {"decoder as index", R"({"decoder": 1})", {"decoder"}, nothing_else},
        {"rig as text", R"({"rig": "yes"})", {"rig"}, nothing_else},
        {"rig_host as number", R"({"rig_host": 4532})", {"rig_host"}, nothing_else},
        {"rig_port beyond 65535", R"({"rig_port": 70000, "zoom": 4})", {"rig_port"}, zoom_4},
        {"rig_port negative", R"({"rig_port": -1})", {"rig_port"}, nothing_else},
        {"cw_pitch negative", R"({"cw_pitch": -600})", {"cw_pitch"}, nothing_else},
        {"cw_pitch fractional", R"({"cw_pitch": 600.5})", {"cw_pitch"}, nothing_else},
        {"cw_pitch as text", R"({"cw_pitch": "600"})", {"cw_pitch"}, nothing_else},
        {"spot_port beyond 65535", R"({"spot_port": 65536})", {"spot_port"}, nothing_else},
        {"fractional port", R"({"spot_port": 7300.5})", {"spot_port"}, nothing_else},
        {"port as text", R"({"spot_port": "7300"})", {"spot_port"}, nothing_else},
        {"server as text", R"({"spot_server": "yes"})", {"spot_server"}, nothing_else},
        {"address as number", R"({"spot_address": 127})", {"spot_address"}, nothing_else},
        {"call as null", R"({"station_call": null})", {"station_call"}, nothing_else},
        {"call list as number", R"({"call_list": 1})", {"call_list"}, nothing_else},
        {"cq only as number", R"({"spot_cq_only": 1})", {"spot_cq_only"}, nothing_else},
        {"dial as text", R"({"dial_khz": "7025"})", {"dial_khz"}, nothing_else},
        {"fraction in an integer field", R"({"zoom": 2.0})", {"zoom"}, nothing_else},
        {"exponent in an integer field", R"({"zoom": 2e0})", {"zoom"}, nothing_else},
        {"300 in a u8 field", R"({"input_channel": 300})", {"input_channel"}, nothing_else},
        {"256 in a u8 field", R"({"start_source": 256})", {"start_source"}, nothing_else},
        {"u32 overflow", R"({"lock_max": 4294967296})", {"lock_max"}, nothing_else},
        {"u64 overflow", R"({"palette": 18446744073709551616})", {"palette"}, nothing_else},
        {"negative integer", R"({"lock_min": -1})", {"lock_min"}, nothing_else},
        {"minus zero integer", R"({"zoom": -0})", {"zoom"}, nothing_else},
        {"float beyond f32", R"({"volume": 1e39})", {"volume"}, nothing_else},
        {"two faults",
         R"({"zoom": "4", "lang_en": true, "afc": 0})",
         {"zoom", "afc"},
         [](Settings& s) { s.lang_en = true; }},
        {"array element of the wrong type",
         R"([true, "700", 150])",
         {"rx_freq"},
         [](Settings& s) { s.lang_en = true, s.bandwidth_hz = 150.0f; }},
        {"log not an array", R"({"log": {}, "zoom": 4})", {"log"}, zoom_4},
        {"log entry not an object", R"({"log": ["IK2ABC", {"call": "A"}]})", {"log 1"}, log_of_a},
        {"log entry as array", R"({"log": [["2024-03-09"]]})", {"log 1"}, nothing_else},
        {"log entry with a number",
         R"({"log": [{"call": "IK2ABC", "rst_s": 599}]})",
         {"log 1: rst_s"},
         [](Settings& s) {
             // The entry is kept and only its bad field is emptied. An element that is not an
             // object is left out altogether: in ["IK2ABC", {"call": "A"}] the second element
             // becomes the only entry, and "log 1" names the one dropped.
             s.log = {{"", "", "IK2ABC", "", "", "", "", "", ""}};
         }},
        {"log entry with null",
         R"({"log": [{"note": null}]})",
         {"log 1: note"},
         [](Settings& s) { s.log = {LogEntry{}}; }},
        {"log entry freq as number",
         R"({"log": [{"call": "A", "freq": 14.0257}]})",
         {"log 1: freq"},
         log_of_a},
        {"valid record then a broken log entry",
         R"({"zoom": 4, "log": [{"call": "A"}, 1]})",
         {"log 2"},
         [&](Settings& s) { zoom_4(s), log_of_a(s); }},
    };
    for (const DefaultedCase& c : cases) {
        Settings expected;
        c.expected_changes(expected);
        const std::optional<ParsedSettings> parsed = read_settings_json(c.json);
        // A value that does not fit still gives a result; an empty one would mean a fault of form,
        // as in the test above.
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->settings, expected) << c.name;
        EXPECT_EQ(parsed->defaulted_keys, c.defaulted_keys) << c.name;
        // parse_settings must give the same record as read_settings_json, only without the names
        // of the defaulted keys.
        EXPECT_EQ(parse_settings(c.json), expected) << c.name;
        add_to_corpus("defaulted " + c.name, c.json);
    }
}

TEST(Settings, MapsTheDecoderAndEngineFields) {
    // The values differ from the defaults, so a field the mapping forgot would still hold its
    // default and fail its line below.
    const Settings settings = every_field_changed();
    const EngineSettings engine = engine_settings_from(settings);
    // The record has a switch and a value for the noise limit, while the engine takes one
    // optional: the value when the switch is on, nothing when it is off.
    EXPECT_EQ(engine.params.noise_limit, std::optional(0.0075f));
    EXPECT_TRUE(engine.params.lock);
    EXPECT_EQ(engine.params.lock_min_lpm, 61u);
    EXPECT_EQ(engine.params.lock_max_lpm, 201u);
    EXPECT_EQ(engine.params.bandwidth_hz, 95.25f);
    EXPECT_EQ(engine.params.burst_lpm, 333u);
    EXPECT_EQ(engine.params.manual_threshold, 0.125f);
    EXPECT_FALSE(engine.params.auto_threshold);
    EXPECT_EQ(engine.afc_local_hz, 31.5f);
    EXPECT_EQ(engine.afc_global_hz, 151.5f);
    EXPECT_EQ(engine.squelch_db, -42.5f);
    EXPECT_EQ(engine.skim_snr_db, 9.75f);
    EXPECT_EQ(engine.volume, 1e20f);
    EXPECT_TRUE(engine.afc);
    EXPECT_TRUE(engine.autogtm);
    EXPECT_TRUE(engine.squelch_on);
    EXPECT_FALSE(engine.skimmer);
    EXPECT_FALSE(engine.time_marks);
    EXPECT_EQ(engine.sound, SoundMode::Filtered);
    EXPECT_EQ(engine.params.decoder, DecoderKind::Adaptive);

    // Only the switch changes, and noise_limit keeps its 0.0075f, so this shows that the switch
    // alone decides.
    Settings limit_off = settings;
    limit_off.noise_limit_on = false;
    EXPECT_EQ(engine_settings_from(limit_off).params.noise_limit, std::nullopt);
    EngineSettings from_defaults = engine_settings_from(Settings{});
    EXPECT_EQ(from_defaults.squelch_db, -55.0f);
    // The default record holds a limit of 0.005 with the switch off, so the engine must get none.
    EXPECT_EQ(from_defaults.params.noise_limit, std::nullopt);
}

// The window, the command line and a bare engine all start from the record's defaults.
TEST(Settings, EveryEngineStartsFromTheRecordDefaults) {
    const Settings record;
    const Engine engine(DecoderParams{}, 700.0f);
    // This covers the path through the mapping. The loop below covers the two that bypass it, a
    // constructed engine's own settings and a bare EngineSettings, so a default changed in one
    // place only is caught.
    EXPECT_EQ(engine_settings_from(record), EngineSettings{});
    for (const EngineSettings& settings : {engine.settings(), EngineSettings{}}) {
        EXPECT_EQ(settings.squelch_db, record.squelch_db);
        EXPECT_EQ(settings.squelch_on, record.squelch_on);
        EXPECT_EQ(settings.afc_local_hz, record.afc_local_hz);
        EXPECT_EQ(settings.afc_global_hz, record.afc_global_hz);
        EXPECT_EQ(settings.skim_snr_db, record.skim_snr_db);
        EXPECT_EQ(settings.volume, record.volume);
        EXPECT_EQ(settings.skimmer, record.skimmer);
        EXPECT_EQ(settings.time_marks, record.time_marks);
        EXPECT_EQ(settings.params.bandwidth_hz, record.bandwidth_hz);
        EXPECT_EQ(settings.params.burst_lpm, record.burst_lpm);
        EXPECT_EQ(settings.params.lock_min_lpm, record.lock_min_lpm);
        EXPECT_EQ(settings.params.lock_max_lpm, record.lock_max_lpm);
        EXPECT_EQ(settings.params.manual_threshold, record.manual_threshold);
        EXPECT_EQ(settings.params.auto_threshold, record.auto_threshold);
        EXPECT_EQ(settings.params.decoder, record.decoder);
    }
}

class SettingsFile : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each has its own folder. dir must stay
    // declared before file, whose initializer uses it.
    test::TempDir dir;
    fs::path file = dir / "settings.json";

    // Only names with "unreadable-" count; the "before-defaults-" copies do not. Directory order
    // is unspecified, so callers take front() only once they know there is a single match.
    std::vector<fs::path> backups() const {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path))
            if (entry.path().filename().string().starts_with("settings.json.unreadable-"))
                found.push_back(entry.path());
        return found;
    }
};

// Loading accepts a path whose folders do not exist; the save has to create both levels, "a" and
// "VELKOR". The last check shows that a successful save leaves no temporary file behind.
TEST_F(SettingsFile, MissingFolderGivesDefaultsAndTheFirstSaveCreatesIt) {
    const fs::path nested = dir / "a" / "VELKOR" / "settings.json";
    EXPECT_EQ(load_settings_from(nested).settings, Settings{});
    const Settings settings = every_field_changed();
    EXPECT_EQ(save_settings_to(settings, nested), std::nullopt);
    EXPECT_EQ(test::read_text_file(nested), write_settings_json(settings));
    EXPECT_EQ(load_settings_from(nested).settings, settings);
    EXPECT_FALSE(fs::exists(dir / "a" / "VELKOR" / "settings.json.tmp"));
}

TEST_F(SettingsFile, InvalidFileGivesDefaultsAndIsKeptAsABackupOnce) {
    // The text is valid JSON but repeats "zoom", so the whole record is refused, log included. The
    // backup is then the only place where that QSO survives.
    const std::string broken =
        R"({"zoom": 2, "zoom": 3, "log": [{"call": "IK2ABC", "note": "first QSO"}]})";
    write_file(file, broken);
    EXPECT_EQ(load_settings_from(file).settings, Settings{});

    Settings settings;
    settings.zoom = 6;
    ASSERT_EQ(save_settings_to(settings, file), std::nullopt);
    settings.zoom = 10;
    // The first save left a valid file, so the second has nothing to set aside and the count below
    // must still be one.
    ASSERT_EQ(save_settings_to(settings, file), std::nullopt);

    const std::vector<fs::path> kept = backups();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(test::read_text_file(kept.front()), broken);
    // settings.json.unreadable-YYYYMMDD-HHMMSS
    const std::string suffix = kept.front().filename().string().substr(25);
    ASSERT_EQ(suffix.size(), 15u) << suffix;
    EXPECT_EQ(suffix[8], '-');
    EXPECT_EQ(load_settings_from(file).settings, settings);

    // A second broken file within the same second must not overwrite the first backup.
    write_file(file, "not json");
    // No load comes between the broken text and this save, so the save itself must keep the
    // unreadable file before writing over its path.
    ASSERT_EQ(save_settings_to(settings, file), std::nullopt);
    EXPECT_EQ(backups().size(), 2u);
}

// The fault met in use: a port out of range used to hide the whole log and the language.
TEST_F(SettingsFile, AValueOutOfRangeCostsOnlyThatKeyAndTheFileIsCopiedFirst) {
    // rig_port is left at its default, so once the bad port has fallen back to it, the loaded
    // settings must equal this record exactly.
    Settings record;
    record.lang_en = true;
    record.log = {{"2026-12-13", "08:15", "IK2ABC", "599", "579", "Mario", "", "40m", ""},
                  {"2026-12-14", "09:00", "OK1AB", "599", "599", "", "", "20m", ""}};
    std::string json = write_settings_json(record);
    const std::string port = "\"rig_port\": 4532";
    // If the writer's form of this line changed, find would return npos and replace would throw,
    // so the test cannot go on with an unspoiled file.
    json.replace(json.find(port), port.size(), "\"rig_port\": 70000");
    write_file(file, json);

    const LoadedSettings loaded = load_settings_from(file);
    EXPECT_EQ(loaded.settings, record);
    // The two reports are separate: unreadable is for a file refused as a whole, defaulted for one
    // that was read with some keys replaced.
    EXPECT_EQ(loaded.unreadable, std::nullopt);
    ASSERT_TRUE(loaded.defaulted);
    EXPECT_EQ(loaded.defaulted->file, file);
    EXPECT_EQ(loaded.defaulted->keys, std::vector<std::string>{"rig_port"});
    EXPECT_TRUE(loaded.defaulted->kept_copy.filename().string().starts_with(
        "settings.json.before-defaults-"))
        << loaded.defaulted->kept_copy;
    // The copy holds the original bytes, 70000 included, so the refused value can still be looked
    // up after a save has replaced it.
    EXPECT_EQ(test::read_text_file(loaded.defaulted->kept_copy), json);
    EXPECT_EQ(test::read_text_file(file), json); // read in place, not moved aside

    // The next save writes the default in place of the value that did not fit.
    ASSERT_EQ(save_settings_to(loaded.settings, file), std::nullopt);
    const LoadedSettings again = load_settings_from(file);
    EXPECT_EQ(again.settings, record);
    // The file now holds 4532, so a second load has nothing to report.
    EXPECT_EQ(again.defaulted, std::nullopt);
    // The copy made by the first load carries the other name, so backups() finds nothing here.
    EXPECT_TRUE(backups().empty());
}

TEST_F(SettingsFile, LoadingMovesAnUnusableFileAsideAndSaysWhere) {
    // One QSO's name with two bytes that are not UTF-8: the whole file is invalid.
    const std::string bad_name = "{\"zoom\": 4, \"log\": [{\"call\": \"IK2ABC\", \"name\": "
                                 "\"Mario \xC3\x28\"}]}";
    // 0xC3 opens a two-byte sequence, but 0x28 is "(" and cannot continue it. The JSON reader
    // therefore refuses the text, although the fault lies in a single name.
    write_file(file, bad_name);
    const LoadedSettings invalid = load_settings_from(file);
    EXPECT_EQ(invalid.settings, Settings{});
    ASSERT_TRUE(invalid.unreadable);
    EXPECT_EQ(invalid.unreadable->file, file);
    EXPECT_EQ(invalid.unreadable->reason.kind, ErrorKind::InvalidSettings);
    EXPECT_EQ(invalid.unreadable->move_error, std::nullopt);
    // Comparing the whole list shows both that there is exactly one backup and that the reported
    // path is the real one.
    ASSERT_EQ(backups(), std::vector<fs::path>{invalid.unreadable->kept_copy});
    EXPECT_EQ(test::read_text_file(invalid.unreadable->kept_copy), bad_name);
    EXPECT_FALSE(fs::exists(file));
    // Now there is no file: nothing more to report.
    EXPECT_EQ(load_settings_from(file).unreadable, std::nullopt);

    // A folder in place of the file cannot be read, even with every right.
    fs::create_directory(file);
    const LoadedSettings folder = load_settings_from(file);
    EXPECT_EQ(folder.settings, Settings{});
    ASSERT_TRUE(folder.unreadable);
    EXPECT_EQ(folder.unreadable->reason, system_error(EISDIR));
    // The folder is moved aside as a folder, which frees the path so that the save below can
    // create an ordinary file there.
    EXPECT_TRUE(fs::is_directory(folder.unreadable->kept_copy));
    // Both backups may carry the same second in their names, and neither may replace the other.
    EXPECT_EQ(backups().size(), 2u);

    ASSERT_EQ(save_settings_to(every_field_changed(), file), std::nullopt);
    const LoadedSettings valid = load_settings_from(file);
    EXPECT_EQ(valid.settings, every_field_changed());
    EXPECT_EQ(valid.unreadable, std::nullopt);
    EXPECT_EQ(backups().size(), 2u);
}

#ifndef _WIN32
// Without read permission the file cannot be read, but it can still be moved aside.
TEST_F(SettingsFile, UnreadableFileIsKeptAsABackup) {
    write_file(file, kDefaultsJson);
    fs::permissions(file, fs::perms::none);
    // A privileged user can read a file whatever its mode. The case then cannot be set up, so the
    // test is skipped rather than failed.
    if (read_whole_file(file).ok()) GTEST_SKIP() << "running with rights that ignore permissions";
    // Renaming needs rights on the folder, not on the file, so loading can still set the file
    // aside.
    EXPECT_EQ(load_settings_from(file).settings, Settings{});
    ASSERT_EQ(save_settings_to(Settings{}, file), std::nullopt);
    ASSERT_EQ(backups().size(), 1u);
    // The backup kept the mode without any rights, so reading is allowed again before its content
    // is compared.
    fs::permissions(backups().front(), fs::perms::owner_read);
    EXPECT_EQ(test::read_text_file(backups().front()), kDefaultsJson);
}

// Cuts every write short past `limit` bytes, as a full disk would.
struct FileSizeLimit {
    // The limit and the signal handler belong to the whole process, so the old ones are stored
    // here and put back by the destructor, also when a test returns early.
    rlimit previous{};
    void (*previous_handler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &previous);
        // By default SIGXFSZ ends the process. With the signal ignored, the write that crosses the
        // limit fails with EFBIG, which the save can report.
        previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit goes down. The hard limit keeps its value, because an unprivileged
        // process could not raise it again and the destructor could then not restore the old
        // state.
        const rlimit limited{limit, previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the handler comes back, so no write can meet the small limit
        // while the signal has its old effect again.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previous_handler);
    }
};

TEST_F(SettingsFile, SaveCutShortLeavesThePreviousFileWhole) {
    Settings old_settings;
    old_settings.log = every_field_changed().log;
    ASSERT_EQ(save_settings_to(old_settings, file), std::nullopt);
    const std::string old_bytes = test::read_text_file(file);

    Settings bigger = old_settings;
    // The log grows from 2 entries to 200, with copies of the first filling the new places, so the
    // text is far longer than the limit set below.
    bigger.log.resize(200, old_settings.log.front());
    // The error is declared outside the block so that the checks run once the limit is gone; any
    // output from the test framework would fall under it too.
    ErrorText error;
    {
        // The limit is 100 bytes above the size of the old file, so the write gets under way and
        // breaks off partway instead of failing at its start.
        const FileSizeLimit limit(old_bytes.size() + 100);
        error = save_settings_to(bigger, file);
    }
    EXPECT_EQ(error, system_error(EFBIG));
    EXPECT_EQ(test::read_text_file(file), old_bytes);
    // The half-written temporary file must be removed by the failed save itself.
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    EXPECT_TRUE(backups().empty());

    EXPECT_EQ(save_settings_to(bigger, file), std::nullopt); // the next save succeeds
    EXPECT_EQ(load_settings_from(file).settings, bigger);
}
#endif

TEST_F(SettingsFile, TemporaryFileThatCannotBeMadeLeavesThePreviousFileWhole) {
    ASSERT_EQ(save_settings_to(Settings{}, file), std::nullopt);
    // A folder under the temporary file's name makes opening that file fail, so the save ends
    // before it has touched settings.json.
    fs::create_directory(dir / "settings.json.tmp");
    EXPECT_EQ(save_settings_to(every_field_changed(), file), system_error(EISDIR));
    EXPECT_EQ(test::read_text_file(file), kDefaultsJson);
    // The failed save must not clear away something it did not create.
    EXPECT_TRUE(fs::is_directory(dir / "settings.json.tmp"));
}

#ifndef _WIN32
// A settings.json that links to a file elsewhere (kept in a synced folder, say) stays a link:
// the file it points to gets the new content, its temporary file beside it.
TEST_F(SettingsFile, SymlinkedFileStaysALinkAndItsTargetIsReplaced) {
    const fs::path elsewhere = dir / "synced";
    fs::create_directories(elsewhere / "sub");
    ASSERT_EQ(save_settings_to(Settings{}, elsewhere / "sub" / "real.json"), std::nullopt);
    // A chain of two links, the first relative, the second absolute.
    fs::create_symlink(elsewhere / "sub" / "real.json", elsewhere / "link.json");
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory, so this one leads to synced/link.json inside dir.
    fs::create_symlink(fs::path("synced") / "link.json", file);

    const Settings changed = every_field_changed();
    ASSERT_EQ(save_settings_to(changed, file), std::nullopt);
    // Renaming a new file over this path would replace the link itself, so the save has to follow
    // both links first and do its renaming at the end of the chain.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_TRUE(fs::is_symlink(elsewhere / "link.json"));
    EXPECT_EQ(test::read_text_file(elsewhere / "sub" / "real.json"), write_settings_json(changed));
    EXPECT_EQ(load_settings_from(file).settings, changed);
    // The temporary file may be left neither beside the link nor beside the target.
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    EXPECT_FALSE(fs::exists(elsewhere / "sub" / "real.json.tmp"));
}
#endif

TEST_F(SettingsFile, SaveFailureGivesTheSystemText) {
    write_file(dir / "occupied", "a file where the folder should be");
    // "occupied" is an ordinary file, so the folder cannot be created under it, and the caller
    // gets the system's own error.
    EXPECT_EQ(save_settings_to(Settings{}, dir / "occupied" / "settings.json"),
              system_error(ENOTDIR));
}

// Sets environment variables for one test and puts the previous values back.
class ScopedEnvironment {
public:
    // All listed variables are cleared, so a test sees only what it sets itself. Each old value is
    // copied into a string before unsetenv, which may invalidate the pointer that getenv gave.
    ScopedEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // An empty optional means the variable was not set, which differs from set but empty;
            // the destructor needs this to choose between setenv and unsetenv.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        // saved_ is filled in the order of kNames, so the same index joins a name to its old
        // value.
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    // Only names listed in kNames are put back, so a test that needs another variable must add it
    // there first.
    void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

private:
    static constexpr const char* kNames[] = {"APPDATA", "XDG_DATA_HOME", "HOME", "LC_ALL"};
    std::vector<std::optional<std::string>> saved_;
};

// The rows give the order of choice: APPDATA, then XDG_DATA_HOME if it is an absolute path, then
// .local/share under HOME, and at last a bare relative "VELKOR".
TEST(SettingsDir, FollowsTheEnvironment) {
    struct Case {
        std::string appdata, data_home, home;
        fs::path expected;
    };
    const Case cases[] = {
        {"/w/AppData/Roaming", "/x/data", "/h", "/w/AppData/Roaming/VELKOR"},
        {"", "/x/data", "/h", "/x/data/VELKOR"},
        {"", "relative/data", "/h", "/h/.local/share/VELKOR"},
        {"", "", "/h", "/h/.local/share/VELKOR"},
        {"", "", "", "VELKOR"},
    };
    for (const Case& c : cases) {
        // Created inside the loop, so each row starts with the variables cleared and nothing
        // carries over from the row before.
        ScopedEnvironment environment;
        // An empty string in a row means that the variable stays unset, not that it is set to
        // nothing.
        if (!c.appdata.empty()) environment.set("APPDATA", c.appdata);
        if (!c.data_home.empty()) environment.set("XDG_DATA_HOME", c.data_home);
        if (!c.home.empty()) environment.set("HOME", c.home);
        EXPECT_EQ(settings_dir(), c.expected) << c.appdata << "|" << c.data_home << "|" << c.home;
    }
}

TEST(SettingsDir, TakesOverAnEarlierInstallationOnce) {
    const test::TempDir appdata;
    ScopedEnvironment environment;
    environment.set("APPDATA", appdata.path.string());
    const fs::path earlier = appdata / "Ostrana" / "settings.json";
    fs::create_directories(earlier.parent_path());
    write_file(earlier, R"({"zoom": 4, "log": [{"call": "IK2ABC"}]})");

    // No file exists yet in the VELKOR folder, so this load takes the one from the earlier folder.
    // It also creates the new file, as the check for it comes before any save.
    const Settings loaded = load_settings().settings;
    EXPECT_EQ(loaded.zoom, 4u);
    ASSERT_EQ(loaded.log.size(), 1u);
    EXPECT_TRUE(fs::exists(appdata / "VELKOR" / "settings.json"));
    // The earlier file is copied, not moved, so the earlier installation keeps its own settings.
    EXPECT_TRUE(fs::exists(earlier));

    Settings changed = loaded;
    changed.zoom = 6;
    ASSERT_EQ(save_settings(changed), std::nullopt);
    // The earlier file now differs from the new one; a load that looked at it again would return a
    // zoom of 10 and lose the log.
    write_file(earlier, R"({"zoom": 10})");
    EXPECT_EQ(load_settings().settings, changed); // the copy is made only while there is no file
}

TEST(SettingsDir, WithoutAnyFileGivesDefaults) {
    const test::TempDir data_home;
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", data_home.path.string());
    // The record must come back with lang_en at its default, so load_settings itself does not
    // choose the language from the locale.
    environment.set("LC_ALL", "it_IT.UTF-8"); // the language of a first start
    EXPECT_EQ(load_settings().settings, Settings{});
    // Loading alone leaves no trace on disk; the folder appears only with the save that follows.
    EXPECT_FALSE(fs::exists(data_home / "VELKOR"));
    ASSERT_EQ(save_settings(Settings{}), std::nullopt);
    EXPECT_EQ(test::read_text_file(data_home / "VELKOR" / "settings.json"), kDefaultsJson);
}

} // namespace
} // namespace velkor
