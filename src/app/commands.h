// The commands reached from the menus, the toolbar and the keyboard.
#pragma once

#include <cstdint>

namespace velkor {

struct AppState;
struct Settings;

// Keeps the speed-lock limits at least 5 LPM apart, the lower one at least 10.
void keep_lock_limits_apart(Settings& settings);
// Moves the lock range onto the current speed, keeping its width.
void center_lock_limits(Settings& settings, float wpm);

void replay_last_ten_seconds(AppState& app);
void save_last_minute(AppState& app);
void toggle_recording(AppState& app);
void toggle_capture(AppState& app);
void save_received_text(AppState& app);
void choose_iq_file(AppState& app);
void choose_wav_file(AppState& app);
enum class LogFormat { Adif, Csv };
void export_log(AppState& app, LogFormat format);
void open_data_folder(AppState& app);
// Acts on the answer of the open file dialog once the user has given it; called every frame.
void follow_file_dialog(AppState& app);

} // namespace velkor
