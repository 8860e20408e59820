// The quick guide with its table of keys, and the About window.
#include "app/app_state.h"
#include "app/radio.h"
#include "base/version.h"

#include "ui/widgets/fonts.h"
#include "ui/widgets/widgets.h"
#include "ui/windows/windows.h"
#include <imgui.h>

namespace velkor {

namespace {

struct ShortcutRow {
    const char* keys;
    Text action;
};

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
    {"Clic destro / Ctrl+clic", Text::ShortcutTxMarker},
    {"Shift+trascina", Text::ShortcutSquelchLevel},
};

void show_quick_guide(AppState& app) {
    ImGui::TextWrapped("%s", tr(app, Text::GuideStep1));
    ImGui::TextWrapped("%s", tr(app, Text::GuideStep2));
    ImGui::TextWrapped("%s", tr(app, Text::GuideStep3));
    ImGui::Separator();
    if (!ImGui::BeginTable("keys", 2, ImGuiTableFlags_SizingFixedFit)) return;
    for (const ShortcutRow& row : kShortcuts) {
        ImGui::TableNextColumn();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x38BDF8)), "%s", row.keys);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(tr(app, row.action));
    }
    ImGui::EndTable();
}

void show_about(AppState& app, const AppFonts& fonts) {
    if (app.logo_texture != 0) {
        ImGui::SetCursorPosX((ImGui::GetWindowWidth() - 128.0f) / 2.0f);
        ImGui::Image(reinterpret_cast<ImTextureID>(app.logo_texture), ImVec2(128.0f, 128.0f));
    }
    ImGui::PushFont(fonts.bold);
    const std::string heading = "VELKOR " + std::string(program_version_major_minor());
    ImGui::TextUnformatted(heading.c_str());
    ImGui::PopFont();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 24.0f);
    ImGui::TextWrapped("%s", tr(app, Text::AboutDescription));
    ImGui::PopTextWrapPos();
}

// A secondary window with a close button bound to its flag. The ### part keeps the
// window's identity when the language, and so its title, changes.
// A width of 0 lets the window size itself to its content.
template <class Body>
void secondary_window(const char* title, const char* id, bool& open, float width, Body body) {
    if (!open) return;
    if (width > 0.0f) ImGui::SetNextWindowSize(ImVec2(width, 0.0f), ImGuiCond_FirstUseEver);
    const std::string label = std::string(title) + "###" + id;
    const ImGuiWindowFlags flags =
        width > 0.0f ? ImGuiWindowFlags_NoSavedSettings : ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin(label.c_str(), &open, flags)) body();
    ImGui::End();
}

} // namespace

void apply_settings_requests(AppState& app, const SettingsRequests& requests) {
    if (requests.restart_input) start_card(app);
    if (requests.reopen_output) {
        app.engine->output_sink.reset(); // closes the stream and drops what was queued
        open_output_if_needed(app);
    }
    if (requests.save && save_settings_now(app)) set_status(app, tr(app, Text::SettingsSaved));
    if (requests.settings_changed) sync_settings(app);
    if (requests.rig_changed) apply_rig_settings(app);
    if (requests.spot_place_changed) move_spot_server(app.spot_feed, app.settings);
    if (requests.call_list_changed) reload_call_list(app.spot_feed);
}

void show_secondary_windows(AppState& app, const AppFonts& fonts) {
    SettingsRequests settings_requests;
    secondary_window(tr(app, Text::Settings), "settings", app.settings_open, 470.0f, [&] {
        if (!app.device_names) app.device_names = app.services.list_devices();
        settings_requests = show_settings_window_body(app, *app.device_names, fonts);
    });
    apply_settings_requests(app, settings_requests);
    std::optional<std::string> pending_send;
    secondary_window(tr(app, Text::CwPractice), "practice", app.practice_open, 430.0f,
                     [&] { pending_send = show_practice_window_body(app); });
    if (pending_send) send_practice_text(app, *pending_send);
    secondary_window(tr(app, Text::QuickGuide), "guide", app.guide_open, 470.0f,
                     [&] { show_quick_guide(app); });
    secondary_window(tr(app, Text::About), "about", app.about_open, 0.0f,
                     [&] { show_about(app, fonts); });
    show_settings_notice(app);
}

} // namespace velkor
