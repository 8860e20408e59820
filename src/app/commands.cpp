// Commands that act on the engine and settings directly: lock limits, replay, last minute.
#include "app/commands.h"

#include <algorithm>
#include <chrono>

#include "app/app_state.h"
#include "audio/wav_writer.h"

namespace velkor {

// The lower limit gives way to the upper one, except at its floor of 10, where the upper one is
// raised instead. Limits of 100 and 60 become 55 and 60; an upper limit of 3 gives 10 and 15. The
// subtraction is signed 64-bit because 3 - 5 would wrap in the unsigned type.
void keep_lock_limits_apart(Settings& settings) {
    const int64_t lowest =
        std::min<int64_t>(settings.lock_min_lpm, int64_t{settings.lock_max_lpm} - 5);
    settings.lock_min_lpm = static_cast<uint32_t>(std::max<int64_t>(10, lowest));
    settings.lock_max_lpm = std::max(settings.lock_max_lpm, settings.lock_min_lpm + 5);
}

// One WPM counts as 5 LPM, so 20 WPM centres the range on 100, and limits of 60 and 120 become 70
// and 130.
void center_lock_limits(Settings& settings, float wpm) {
    const auto centre = static_cast<int64_t>(std::max(5.0f * wpm, 20.0f));
    const int64_t half = (static_cast<int64_t>(settings.lock_max_lpm) - settings.lock_min_lpm) / 2;
    settings.lock_min_lpm =
        static_cast<uint32_t>(std::max<int64_t>(10, std::max<int64_t>(centre - half, 0)));
    settings.lock_max_lpm = static_cast<uint32_t>(centre + half);
}

void replay_last_ten_seconds(AppState& app) {
    app.engine->replay_last(10.0f);
    open_output_if_needed(app);
}

void save_last_minute(AppState& app) {
    const std::filesystem::path path =
        settings_dir() / "Waves" / last_minute_file_name(std::chrono::system_clock::now());
    // A failed write ends the command with the error as status, so the path is announced only for
    // a file that was written.
    if (const ErrorText error = write_wav_file(path, app.engine->last_seconds(60.0f)))
        return set_status(app, *error);
    set_status(app, std::string(tr(app, Text::LastMinuteSavedTo)) + " " + path.string());
}

} // namespace velkor
