// Shortcut keys: read from the toolkit and the window's queue, then applied to the settings.
#include "ui/input.h"

#include <array>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/app_state.h"

namespace velkor {

namespace {

// The modifiers must match exactly, so Ctrl+Alt+F is not taken for Ctrl+F. A press that sits in
// the queue and is also seen by the toolkit in this frame still gives a single true, so a toggle
// flips once.
bool pressed_now_or_queued(const std::vector<KeyPress>& queued_presses, int key, bool ctrl,
                           bool alt) {
    const ImGuiIO& io = ImGui::GetIO();
    for (const KeyPress& press : queued_presses)
        if (press.key == key && press.ctrl == ctrl && press.alt == alt) return true;
    // The last argument turns key repeat off: holding Alt+A switches the setting once instead of
    // flipping it back and forth.
    return io.KeyCtrl == ctrl && io.KeyAlt == alt && ImGui::IsKeyPressed(key, false);
}

// The index is the digit key less one: Alt+1 gives 1 and Alt+4 gives 6.
constexpr std::array<uint32_t, 5> kZoomKeys = {1, 2, 4, 6, 10};

} // namespace

void note_key_press(UiState& ui, KeyPress press) {
    ui.queued_presses.push_back(press);
}

ShortcutKeys read_shortcuts(std::vector<KeyPress>& queued_presses) {
    const auto pressed = [&](int key, bool ctrl, bool alt) {
        return pressed_now_or_queued(queued_presses, key, ctrl, alt);
    };
    ShortcutKeys keys;
    keys.toggle_afc = pressed('A', false, true);
    keys.toggle_auto_threshold = pressed('R', false, true);
    keys.toggle_lock = pressed('K', false, true);
    keys.toggle_filtered = pressed('F', true, false);
    keys.clear_text = pressed('D', false, true);
    keys.go_to_strongest = pressed('G', false, true);
    // When several digits are pressed in one frame, the highest one wins, since later passes
    // overwrite the zoom.
    for (size_t i = 0; i < kZoomKeys.size(); ++i)
        if (pressed('1' + static_cast<int>(i), false, true)) keys.zoom = kZoomKeys[i];
    keys.save_text = pressed('S', true, false);
    keys.toggle_capture = pressed('L', false, true);
    keys.toggle_recording = pressed('V', false, true);
    keys.open_guide = pressed(kKeyF1, false, false);
    keys.close_popups = pressed(kKeyEscape, false, false);
    // The queue may be emptied only after the last lookup. A press left in it would match again in
    // the next frame and undo its own toggle.
    queued_presses.clear();
    return keys;
}

// Saving text, capture and recording are not handled here: the caller reads those flags from the
// same keys.
bool apply_shortcuts(AppState& app, OpenWindows& windows, const ShortcutKeys& keys) {
    Settings& settings = app.settings;
    bool changed = false;
    const auto toggle = [&](bool pressed_now, bool& flag) {
        if (!pressed_now) return;
        flag = !flag;
        changed = true;
    };
    toggle(keys.toggle_afc, settings.afc);
    toggle(keys.toggle_auto_threshold, settings.auto_threshold);
    toggle(keys.toggle_lock, settings.lock);
    if (keys.toggle_filtered) {
        // Any sound goes to Off, Raw included, and only Off goes to Filtered. Raw therefore does
        // not come back with a second press.
        settings.sound = settings.sound == SoundMode::Off ? SoundMode::Filtered : SoundMode::Off;
        changed = true;
    }
    if (keys.clear_text) app.engine->clear_text();
    if (keys.go_to_strongest) app.engine->go_to_strongest();
    if (keys.zoom) settings.zoom = *keys.zoom;
    if (keys.open_guide) windows.guide = true;
    // Menus, drop-down lists and the word menu are all popups; the toolkit leaves Escape to
    // keyboard navigation, which is off.
    if (keys.close_popups && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        ImGui::ClosePopupToLevel(0, true);
    return changed;
}

} // namespace velkor
