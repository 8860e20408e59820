// The quick guide with its table of keys, and the About window.
#include <algorithm>

#include "app/app_state.h"
#include "app/radio.h"
#include "base/version.h"

#include "ui/widgets/fonts.h"
#include "ui/widgets/widgets.h"
#include "ui/windows/windows.h"
#include <imgui.h>

namespace velkor {

namespace {

// Shows the secondary windows for one frame and carries out what was asked in them.
// show_secondary_windows passes a window's open flag and body to secondary_window, which draws
// nothing while the flag is off. The settings, SDR and practice bodies hand back requests, which
// are acted on after their window has ended; the guide and About bodies only draw.
struct ShortcutRow {
    const char* keys; // the same in both languages, unless `keys_in_words` names them
    Text action;
    std::optional<Text> keys_in_words = std::nullopt;
};

// A row with empty keys must name a text for them in its third field, since the guide shows that
// text instead; a row without one shows its keys untranslated.
constexpr ShortcutRow kShortcuts[] = {
    {"Alt+A", Text::ShortcutAfc},
    {"Alt+G", Text::ShortcutGoToStrongest},
    {"Alt+R", Text::ShortcutAutoThreshold},
    {"Alt+K", Text::ShortcutSpeedLock},
    {"Alt+D", Text::ShortcutClearText},
    {"Alt+L", Text::ShortcutCaptureFile},
    {"Alt+V", Text::ShortcutWavRecording},
    {"Alt+1…5", Text::ShortcutSpectrumZoom},
    {"Ctrl+F", Text::ShortcutFilteredOutput},
    {"Ctrl+S", Text::ShortcutSaveText},
    {"", Text::ShortcutTxMarker, Text::ShortcutKeysTxMarker},
    {"", Text::ShortcutSquelchLevel, Text::ShortcutKeysSquelchLevel},
};

void show_quick_guide(AppState& app) {
    ImGui::TextWrapped("%s", tr(app, Text::GuideStep1));
    ImGui::TextWrapped("%s", tr(app, Text::GuideStep2));
    ImGui::TextWrapped("%s", tr(app, Text::GuideStep3));
    ImGui::Separator();
    // EndTable may only follow a BeginTable that returned true, so a table that is clipped away
    // leaves early.
    if (!ImGui::BeginTable("keys", 2, ImGuiTableFlags_SizingFixedFit)) return;
    for (const ShortcutRow& row : kShortcuts) {
        ImGui::TableNextColumn();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x38BDF8)), "%s",
                           row.keys_in_words ? tr(app, *row.keys_in_words) : row.keys);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(tr(app, row.action));
    }
    ImGui::EndTable();
}

void show_about(const AppState& app, TextureId logo, const AppFonts& fonts) {
    if (logo != 0) {
        // Centres the 128-pixel logo: in a window 400 wide it starts at 136.
        ImGui::SetCursorPosX((ImGui::GetWindowWidth() - 128.0f) / 2.0f);
        ImGui::Image(reinterpret_cast<ImTextureID>(logo), ImVec2(128.0f, 128.0f));
    }
    ImGui::PushFont(fonts.bold);
    const std::string heading = "VELKOR " + std::string(program_version_major_minor());
    ImGui::TextUnformatted(heading.c_str());
    ImGui::PopFont();
    // This window takes its width from its content, so the text needs a wrap width of its own: 24
    // font heights, or 360 at a font size of 15.
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 24.0f);
    ImGui::TextWrapped("%s", tr(app, Text::AboutDescription));
    ImGui::PopTextWrapPos();
}

// A window the main window has become too small for is moved back inside it and, if need
// be, shrunk, so its title bar and its bottom stay in reach.
void keep_inside_display() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 size = ImGui::GetWindowSize();
    const ImVec2 pos = ImGui::GetWindowPos();
    // The size is fitted first, so the upper limit for the position cannot drop below zero. On a
    // display 800 wide, a window 470 wide at 500 moves to 330, and one 900 wide shrinks to 800 and
    // moves to 0.
    const ImVec2 fitted(std::min(size.x, display.x), std::min(size.y, display.y));
    const ImVec2 placed(std::clamp(pos.x, 0.0f, display.x - fitted.x),
                        std::clamp(pos.y, 0.0f, display.y - fitted.y));
    if (fitted.x != size.x || fitted.y != size.y) ImGui::SetWindowSize(fitted);
    if (placed.x != pos.x || placed.y != pos.y) ImGui::SetWindowPos(placed);
}

// A secondary window with a close button bound to its flag. The ### part keeps the
// window's identity when the language, and so its title, changes.
// A width of 0 lets the window size itself to its content, a height of 0 its height.
template <class Body>
void secondary_window(const char* title, const char* id, bool& open, ImVec2 size, Body body,
                      ImGuiWindowFlags extra_flags = 0) {
    if (!open) return;
    // Only the first showing takes this size, so the user's own resizing lasts.
    if (size.x > 0.0f) ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
    const std::string label = std::string(title) + "###" + id;
    const ImGuiWindowFlags flags =
        size.x > 0.0f ? ImGuiWindowFlags_NoSavedSettings : ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin(label.c_str(), &open, flags | extra_flags)) {
        keep_inside_display();
        body();
    }
    // End is due after Begin even when it returned false, as for a collapsed window, whose body is
    // skipped.
    ImGui::End();
}

// The settings window opens as tall as the main window allows, up to what its sections need.
ImVec2 settings_window_size() {
    // A display 800 high gives 680; one 1100 high would give 980 and is held to 900.
    return ImVec2(600.0f, std::min(900.0f, ImGui::GetIO().DisplaySize.y - 120.0f));
}

} // namespace

void apply_settings_requests(AppState& app, const SettingsRequests& requests) {
    if (requests.restart_input) start_card(app);
    if (requests.reopen_output) {
        app.engine->close_output();
        open_output_if_needed(app);
    }
    // The save runs first and its result decides: the status message is set only when it returned
    // true.
    if (requests.save && save_settings_now(app)) set_status(app, tr(app, Text::SettingsSaved));
    if (requests.settings_changed) sync_settings(app);
    if (requests.rig_changed) apply_rig_settings(app);
    if (requests.spot_place_changed) move_spot_server(app.spot_feed, app.settings);
    if (requests.call_list_changed) reload_call_list(app.spot_feed);
}

void show_secondary_windows(AppState& app, OpenWindows& windows, TextureId logo,
                            const AppFonts& fonts) {
    // Made anew for the frame, so a request acts once, and a closed or collapsed settings window
    // leaves the defaults to be applied.
    SettingsRequests settings_requests;
    secondary_window(
        tr(app, Text::Settings), "settings", windows.settings, settings_window_size(),
        [&] {
            // The devices are listed only while no list is held, not on every frame the window is
            // open.
            if (!windows.device_names) windows.device_names = app.services.list_devices();
            settings_requests = show_settings_window_body(app, *windows.device_names, fonts);
        },
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    apply_settings_requests(app, settings_requests);
    bool start_sdr_requested = false;
    secondary_window(tr(app, Text::SdrReceiverTitle), "sdr", windows.sdr, ImVec2(470.0f, 360.0f),
                     [&] { start_sdr_requested = show_sdr_window_body(app, windows.sdr_devices); });
    if (start_sdr_requested) {
        // The lookup can come back null; the receiver is then started with an empty label.
        const SdrDeviceInfo* device =
            sdr_device_named(windows.sdr_devices, app.settings.sdr_device);
        start_sdr(app, device ? device->label : std::string());
    }
    std::optional<std::string> pending_send;
    secondary_window(tr(app, Text::CwPractice), "practice", windows.practice, ImVec2(430.0f, 0.0f),
                     [&] { pending_send = show_practice_window_body(app, windows.practice_text); });
    if (pending_send) send_practice_text(app, *pending_send);
    secondary_window(tr(app, Text::QuickGuide), "guide", windows.guide, ImVec2(470.0f, 0.0f),
                     [&] { show_quick_guide(app); });
    secondary_window(tr(app, Text::About), "about", windows.about, ImVec2(0.0f, 0.0f),
                     [&] { show_about(app, logo, fonts); });
    secondary_window(tr(app, Text::StatusMessages), "messages", windows.status_history,
                     ImVec2(520.0f, 0.0f), [&] { show_status_history(app); });
    // Runs whichever windows are open, after their requests have been applied.
    show_settings_notice(app);
}

} // namespace velkor
