// The order of one frame: input and engine first, so every view draws this frame's state.
#include "ui/frame.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "ui/input.h"
#include "ui/panels.h"
#include "ui/ui_state.h"
#include "ui/windows/windows.h"

namespace velkor {

void update(AppState& app, UiState& ui) {
    take_input(app);
    follow_file_dialog(app);
    handle_screenshot(app);
    const ShortcutKeys keys = read_shortcuts(ui.queued_presses);
    const bool setting_changed = apply_shortcuts(app, keys);
    if (keys.save_text) save_received_text(app);
    if (keys.toggle_capture) toggle_capture(app);
    if (keys.toggle_recording) toggle_recording(app);
    if (setting_changed) sync_settings(app);
    show_panels(app, ui);
    show_secondary_windows(app, ui.fonts);
    autosave(app);
}

void update_unseen(AppState& app) {
    take_input(app);
    follow_file_dialog(app);
    autosave(app);
}

} // namespace velkor
