// The order of one frame: input and engine first, so every view draws this frame's state.
#include "ui/frame.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "app/logo.h"
#include "store/image.h"
#include "ui/input.h"
#include "ui/panels.h"
#include "ui/ui_state.h"
#include "ui/windows/windows.h"

namespace velkor {

namespace {

// The logo goes to the renderer once, in the first frame, before the views make theirs.
void load_logo(UiState& ui, const TextureUploads& textures) {
    if (ui.logo) return;
    const std::optional<RgbaImage> logo = decode_png(logo_png());
    ui.logo = logo ? textures.upload(0, resize_lanczos3(*logo, 256, 256)) : TextureId{0};
}

} // namespace

void update(AppState& app, UiState& ui) {
    load_logo(ui, app.services.textures);
    take_input(app);
    follow_file_dialog(app);
    handle_screenshot(app);
    const ShortcutKeys keys = read_shortcuts(ui.queued_presses);
    const bool setting_changed = apply_shortcuts(app, ui.windows, keys);
    if (keys.save_text) save_received_text(app);
    if (keys.toggle_capture) toggle_capture(app);
    if (keys.toggle_recording) toggle_recording(app);
    if (setting_changed) sync_settings(app);
    show_panels(app, ui);
    show_secondary_windows(app, ui.windows, ui.logo.value_or(0), ui.fonts);
    autosave(app);
}

void update_unseen(AppState& app) {
    take_input(app);
    follow_file_dialog(app);
    autosave(app);
}

} // namespace velkor
