// The persisted configuration with the logbook, and its file in the per-user data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "dsp/decoder_params.h"
#include "engine/outputs/sound_mode.h"

namespace velkor {

// One logged contact; date and time are UTC.
struct LogEntry {
    std::string date; // YYYY-MM-DD
    std::string time; // HH:MM
    std::string call;
    std::string rst_s;
    std::string rst_r;
    std::string name;
    std::string qth;
    std::string band;
    std::string note;
    // MHz, e.g. "14.025700"; empty when logged without a radio. Initialised so the entries
    // written field by field before it existed stay complete.
    std::string freq = {};
    bool operator==(const LogEntry&) const = default;
};

// Field order is the order of the file; the file's keys (settings_json.cpp) name the fields
// without their units, as the first versions wrote them.
struct Settings {
    bool lang_en = false;
    float rx_freq_hz = 700.0f; // saved from the engine, which holds it while running
    float bandwidth_hz = 140.0f;
    uint32_t burst_lpm = 200;
    bool afc = false;
    float afc_local_hz = 30.0f;
    float afc_global_hz = 150.0f;
    bool afc_at_click = true;
    bool autogtm = false;
    bool auto_threshold = true;
    float manual_threshold = 0.02f; // linear envelope units
    bool noise_limit_on = false;
    float noise_limit = 0.005f; // linear envelope units
    bool squelch_on = false;
    float squelch_db = -55.0f;
    bool lock = false;
    uint32_t lock_min_lpm = 60;
    uint32_t lock_max_lpm = 200;
    bool skimmer = true;
    float skim_snr_db = 14.0f; // above the noise floor
    float font_size_pt = 20.0f;
    uint64_t palette = 0;
    uint32_t zoom = 1;
    float wf_min_db = -95.0f;
    float wf_range_db = 60.0f;
    std::string input_device;  // empty: the system default
    uint8_t input_channel = 0; // 0 mono, 1 left, 2 right
    std::string output_device; // empty: the system default
    SoundMode sound = SoundMode::Off;
    float volume = 1.0f;
    bool always_on_top = false;
    bool wheel_tuning = true;
    bool time_marks = true;
    bool show_side = true;
    bool show_osc = true;
    bool contest_mode = false;
    bool copy_to_clipboard = true;
    float practice_wpm = 20.0f;
    float practice_tone_hz = 700.0f;
    uint8_t start_source = 0; // 0 sound card, 1 demonstration generator, 2 the saved SDR
    DecoderKind decoder = DecoderKind::Classic;
    bool rig = false; // read the dial from the radio's daemon
    std::string rig_host = "localhost";
    uint16_t rig_port = 4532;
    uint32_t cw_pitch_hz = 600; // the tone of a signal on the dial in CW, unless the radio says
    bool spot_server = false;   // serve spots to loggers
    std::string spot_address = "127.0.0.1"; // this computer only, unless the user says else
    uint16_t spot_port = 7300;
    std::string station_call;  // the operator's callsign, the spotter of the spots
    std::string call_list;     // a file of known calls, one a line; empty: none
    bool spot_cq_only = false; // spot only stations calling CQ
    float dial_khz = 0.0f;     // the dial of a radio without CAT, in USB; 0: not known
    // The SDR the window last started: device arguments (empty: none chosen yet), the band's
    // centre, the sample rate, and the gain unless the device's automatic gain is chosen.
    std::string sdr_device;
    float sdr_center_khz = 7030.0f;
    uint32_t sdr_rate_hz = 48000;
    float sdr_gain_db = 20.0f;
    bool sdr_auto_gain = true;
    std::vector<LogEntry> log;
    bool operator==(const Settings&) const = default;
};

// The per-user data folder: $APPDATA/VELKOR; elsewhere $XDG_DATA_HOME/VELKOR, else
// ~/.local/share/VELKOR, else the relative folder VELKOR.
std::filesystem::path settings_dir();

// settings.json in settings_dir().
std::filesystem::path settings_file();

// A settings file that was there but could not be used. It is moved aside under a dated
// name beside it, so that the next save cannot replace the logbook it holds.
struct UnreadableSettings {
    std::filesystem::path file;      // where it was found (the file a link points to)
    Error reason;                    // the system's error, or InvalidSettings
    std::filesystem::path kept_copy; // its new name; empty when it could not be moved
    std::optional<Error> move_error; // why it could not be moved
    bool operator==(const UnreadableSettings&) const = default;
};

// A settings file that was read, but with values of the wrong type or out of range: those
// keys took their defaults and everything else was read. A copy of the file as it was is
// kept beside it, as the next save writes the defaults.
struct DefaultedSettings {
    std::filesystem::path file;
    std::vector<std::string> keys;   // as ParsedSettings names them
    std::filesystem::path kept_copy; // empty when it could not be made
    bool operator==(const DefaultedSettings&) const = default;
};

struct LoadedSettings {
    Settings settings; // the defaults when the file was absent or unreadable
    std::optional<UnreadableSettings> unreadable;
    std::optional<DefaultedSettings> defaulted;
};

// The settings file in settings_dir(), first copied over from an earlier installation's
// folder when there is none yet. Never fails: anything unreadable gives the defaults and
// says what became of the file.
LoadedSettings load_settings();
LoadedSettings load_settings_from(const std::filesystem::path& file);

// Writes the whole record, creating the folder when needed. An existing file that does not
// read as settings is first kept beside it under a dated name, so its logbook is never lost.
ErrorText save_settings(const Settings& settings);
ErrorText save_settings_to(const Settings& settings, const std::filesystem::path& file);

} // namespace velkor
