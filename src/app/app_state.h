// The application object: owns settings, engine, source and the state of the views, and
// runs one frame of the program at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/scope_trace.h"
#include "app/settings_mapping.h"
#include "app/source.h"
#include "app/strings.h"
#include "base/utc_time.h"
#include "engine/decoder_kinds.h"
#include "engine/engine.h"
#include "platform/file_dialog.h"
#include "station/heard_radio.h"
#include "station/rig_link.h"
#include "station/spot_feed.h"
#include "store/image.h"
#include "store/settings.h"

namespace velkor {

// The QSO form holds the fields of the log entry being prepared.
using QsoForm = LogEntry;

struct StatusMessage {
    std::string text;
    SteadyTime set_at;
    uint64_t utc_seconds = 0; // when it was set, for the history
};

// How many messages the status line's history keeps.
constexpr size_t kStatusHistoryLength = 50;

// The names of the capture and playback devices, as the settings window lists them.
struct DeviceLists {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

// What the settings window asks the frame to do after it has been drawn.
struct SettingsRequests {
    bool restart_input = false;
    bool reopen_output = false;
    bool save = false;
    bool settings_changed = false;
    bool rig_changed = false;        // the radio was switched or its address edited
    bool spot_place_changed = false; // the spot server's address or port was edited
    bool call_list_changed = false;  // another known-calls file was confirmed
};

// What a file asked for in a dialog is for.
enum class FileChoice {
    Recording,
    CaptureFile,
    SavedText,
    AdifExport,
    CsvExport,
    WavToDecode,
    IqToSkim
};

// The one file dialog that may be open; the frame acts on its answer when it comes.
struct OpenFileDialog {
    FileChoice choice;
    std::unique_ptr<ShownDialog> dialog;
};

// What the application needs from the window and renderer around it. Tests give it a
// headless stand-in; the real window gives OpenGL and GLFW.
struct AppServices {
    std::function<SteadyTime()> now = [] { return std::chrono::steady_clock::now(); };
    std::function<uint64_t()> utc_now = [] { return utc_seconds_now(); };
    TextureUploads textures;
    std::function<void()> request_screenshot = [] {};
    std::function<void()> request_close = [] {};
    std::function<void(bool)> set_always_on_top = [](bool) {};
    // The system's file dialogs; none means the commands that need one say so.
    std::shared_ptr<FileDialogs> dialogs;
    // Sound devices. Without a device layer there is no card and no output.
    std::function<DeviceLists()> list_devices = [] { return DeviceLists{}; };
    std::function<Result<LiveSource>(const std::string&, uint8_t)> open_input =
        [](const std::string&, uint8_t) {
            return Result<LiveSource>::failure(ErrorKind::NoInputDevice);
        };
    std::function<Result<std::unique_ptr<OutputSink>>(const std::string&)> open_output =
        [](const std::string&) {
            return Result<std::unique_ptr<OutputSink>>::failure(ErrorKind::NoOutputDevice);
        };
    // SDRs. Without a device layer none is found and none opens. The search may take a
    // while (network modules listen for their servers): the window runs it on a thread.
    std::function<std::vector<SdrDeviceInfo>()> find_sdr_devices = [] {
        return std::vector<SdrDeviceInfo>{};
    };
    std::function<Result<std::unique_ptr<IqSource>>(const SdrSettings&)> open_sdr =
        [](const SdrSettings& settings) {
            return Result<std::unique_ptr<IqSource>>::failure(
                ErrorKind::SdrDevice, "no device matches \"" + settings.arguments + "\"");
        };
};

// Mutex around the image the renderer captured for screenshot mode.
struct ScreenshotSlot {
    std::mutex mutex;
    std::optional<RgbaImage> image;
};

struct AppState {
    AppServices services;
    Settings settings;
    std::unique_ptr<Engine> engine;
    Source source;
    // The device or file being read; empty for the generators and no source, which are
    // named in the language of the moment (shown_source_label).
    std::string source_label;
    QsoForm qso_form;
    PacingClock pacing;

    std::optional<StatusMessage> status_message;
    std::deque<StatusMessage> status_history; // the last messages, oldest first
    std::optional<OpenFileDialog> file_dialog;
    std::filesystem::path dialog_folder; // of the last file chosen; empty: the home folder
    // Shown in a notice until the user closes it.
    std::optional<UnreadableSettings> unreadable_settings; // found at start
    std::optional<DefaultedSettings> defaulted_settings;   // values that took defaults at start
    std::optional<Error> failed_save;                      // why the last save failed
    ScopeTrace scope_trace;         // the main decoder's decisions, for the oscillogram
    std::optional<float> tx_marker; // transmit marker, Hz; never saved
    SteadyTime autosave_time;

    std::optional<std::string> screenshot_path;
    std::shared_ptr<ScreenshotSlot> screenshot_slot;
    uint32_t frame_count = 0;
    bool screenshot_requested = false;

    // The radio's daemon: the link exists once the radio was first wanted; `rig` is this
    // frame's copy of what it read.
    std::unique_ptr<RigLink> rig_link;
    RigSnapshot rig;
    HeardRadioFrequencies heard_radio_frequencies;
    std::string rig_band; // the dial's band when the form last took it

    SpotFeed spot_feed;               // the spot server for loggers, while the settings ask for it
    std::vector<float> frame_samples; // this frame's input, reused
    uint64_t settings_syncs = 0;      // how often the settings were handed to the engine
};

std::unique_ptr<AppState> make_app_state(const StartupOptions& options, AppServices services);

// The receive part of a frame: takes the samples due from the source and runs the engine
// over them (or, while paused, throws a card's input away).
void take_input(AppState& app);
// Opens or closes the spot server as the settings say, serves its clients and spots the
// callsigns heard in this frame.
void serve_spots(AppState& app);
// In screenshot mode: asks for the capture at the right frame and writes it once it came.
void handle_screenshot(AppState& app);
// Saves the settings every 30 s (never in screenshot mode).
void autosave(AppState& app);
void on_exit(AppState& app);

// Saves the settings file. A failure shows in the status line and in the lasting notice;
// the record stays as it is, so the next save tries again. True when the file was written.
bool save_settings_now(AppState& app);
// "Save failed: " and the system's text, in the interface's language.
std::string save_failure_text(const AppState& app, const Error& error);

void sync_settings(AppState& app);
// The source as the status line names it.
const char* shown_source_label(const AppState& app);
void set_status(AppState& app, std::string text);
// An error in the interface's language.
std::string error_text(const AppState& app, const Error& error);
void set_status(AppState& app, const Error& error);
// The Italian or English form of a text, by the language setting.
const char* tr(const AppState& app, Text id);
// The same for a decoder's texts, which come with its row in the table of decoder kinds.
const char* tr(const AppState& app, const DecoderText& text);

void open_wav_file(AppState& app, const std::string& path);
// Skims an I/Q recording in real time: every signal of its band on a channel of its own.
void open_iq_file(AppState& app, const std::string& path);
void start_demo(AppState& app);
void start_card(AppState& app);
void start_practice(AppState& app);
// Opens the sound output when the monitor or a replay needs it and none is open.
void open_output_if_needed(AppState& app);
// Keys a text with the practice generator (started if needed) and listens on its tone.
void send_practice_text(AppState& app, std::string_view text);
void pump_source(AppState& app);
// The main decoder's share of an I/Q band's frame: the audio of the channel it listens to.
void hear_main_channel(AppState& app, const IqReception& reception);
// The band ended or its device was lost: the main decoder's last character and word come out.
void finish_main_channel(AppState& app, const IqReception& reception);

} // namespace velkor
