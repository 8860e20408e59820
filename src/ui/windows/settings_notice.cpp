// The notice that stays on screen when the settings file could not be read at start, some of
// its values took their defaults, or a save failed: the logbook lives in that file, so none of
// these may pass unseen.
#include <cstdio>
#include <string>

#include <imgui.h>

#include "app/app_state.h"
#include "app/error_text.h"
#include "ui/widgets/widgets.h"
#include "ui/windows/windows.h"

namespace velkor {

namespace {

// Shows one window for up to three problems, each held in its own optional of the application
// state. The window appears while at least one is set, and Close clears them all. Each problem has
// a function that writes its text; those about the file's contents also name the kept copy, if
// there is one. An unreadable file without a copy shows why it could not be moved instead.
void unreadable_text(const AppState& app, const UnreadableSettings& unreadable) {
    const std::string reason = error_text(app, unreadable.reason);
    ImGui::TextWrapped(tr(app, Text::SettingsUnreadable), unreadable.file.string().c_str(),
                       reason.c_str());
    if (unreadable.kept_copy.empty()) {
        ImGui::TextWrapped(tr(app, Text::SettingsNotSetAside),
                           error_text(app, unreadable.move_error.value_or(Error{})).c_str());
        return;
    }
    ImGui::TextWrapped("%s", tr(app, Text::FileKeptAs));
    ImGui::TextWrapped("%s", unreadable.kept_copy.string().c_str());
    ImGui::TextWrapped("%s", tr(app, Text::HowToRecover));
}

void defaulted_text(const AppState& app, const DefaultedSettings& defaulted) {
    std::string keys;
    for (const std::string& key : defaulted.keys) {
        // The separator goes before every key but the first: "a" and "b" become "a, b".
        if (!keys.empty()) keys += ", ";
        keys += key;
    }
    ImGui::TextWrapped(tr(app, Text::SettingsValuesDefaulted), defaulted.file.string().c_str(),
                       keys.c_str());
    if (defaulted.kept_copy.empty()) return;
    ImGui::TextWrapped("%s", tr(app, Text::FileKeptAs));
    ImGui::TextWrapped("%s", defaulted.kept_copy.string().c_str());
}

void failed_save_text(const AppState& app, const Error& error) {
    ImGui::TextWrapped(tr(app, Text::SettingsSaveFailed), settings_file().string().c_str(),
                       error_text(app, error).c_str());
}

} // namespace

void show_settings_notice(AppState& app) {
    if (!app.unreadable_settings && !app.defaulted_settings && !app.failed_save) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The position is set only as the window appears, so the user can drag it away. The pivot
    // centres it on the point: on a 1280 by 800 display, its middle lies at 640, 240.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.3f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    // A height of 0 fits the window to its text.
    ImGui::SetNextWindowSize(ImVec2(560.0f, 0.0f));
    // The toolkit takes the window's identity from "###notice" alone, so the translated title can
    // change without making it a new window.
    const std::string title = std::string(tr(app, Text::Warning)) + "###notice";
    if (ImGui::Begin(title.c_str(), nullptr,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::PushStyleColor(ImGuiCol_Text, rgb(0xFBBF24));
        if (app.unreadable_settings) unreadable_text(app, *app.unreadable_settings);
        if (app.defaulted_settings) defaulted_text(app, *app.defaulted_settings);
        if ((app.unreadable_settings || app.defaulted_settings) && app.failed_save)
            ImGui::Separator();
        if (app.failed_save) failed_save_text(app, *app.failed_save);
        // Popped before the button, so Close keeps the normal text colour.
        ImGui::PopStyleColor();
        if (ImGui::Button(tr(app, Text::Close))) {
            // Clearing all three hides the notice from the next frame; a problem set later brings
            // it up again.
            app.unreadable_settings.reset();
            app.defaulted_settings.reset();
            app.failed_save.reset();
        }
    }
    // End must follow Begin even when Begin returns false.
    ImGui::End();
}

} // namespace velkor
