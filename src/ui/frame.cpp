// The order of one frame: input and engine first, so every view draws this frame's state.
#include "ui/frame.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "ui/input.h"
#include "ui/panels.h"
#include "ui/windows/windows.h"

namespace velkor {

void update(AppState& app) {
    take_input(app);
    handle_screenshot(app);
    const ShortcutKeys keys = read_shortcuts();
    const bool setting_changed = apply_shortcuts(app, keys);
    if (keys.save_text) save_received_text(app);
    if (keys.toggle_capture) toggle_capture(app);
    if (keys.toggle_recording) toggle_recording(app);
    if (setting_changed) sync_settings(app);
    show_panels(app);
    show_secondary_windows(app);
    autosave(app);
}

} // namespace velkor
