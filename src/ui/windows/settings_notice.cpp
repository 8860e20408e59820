// The notice that stays on screen when the settings file could not be read at start or a save
// failed: the logbook lives in that file, so neither may pass unseen.
#include <cstdio>
#include <string>

#include <imgui.h>

#include "app/app_state.h"
#include "base/error_text.h"
#include "ui/widgets/widgets.h"
#include "ui/windows/windows.h"

namespace velkor {

namespace {

void unreadable_text(const AppState& app, const UnreadableSettings& unreadable) {
    const std::string reason = error_text(app, unreadable.reason);
    ImGui::TextWrapped(tr(app,
                          "Il file delle impostazioni %s non si può leggere (%s). VELKOR è "
                          "partito con le impostazioni predefinite e un registro vuoto.",
                          "The settings file %s cannot be read (%s). VELKOR started with the "
                          "default settings and an empty log."),
                       unreadable.file.string().c_str(), reason.c_str());
    if (unreadable.kept_copy.empty()) {
        ImGui::TextWrapped(tr(app,
                              "Non è stato possibile metterlo da parte (%s): è rimasto dov'era "
                              "e non verrà sovrascritto.",
                              "It could not be set aside (%s): it stays where it was and will "
                              "not be overwritten."),
                           error_text(app, unreadable.move_error.value_or(Error{})).c_str());
        return;
    }
    ImGui::TextWrapped("%s", tr(app, "Il file è stato conservato come:", "The file was kept as:"));
    ImGui::TextWrapped("%s", unreadable.kept_copy.string().c_str());
    ImGui::TextWrapped("%s", tr(app,
                                "Per recuperarlo: chiudere VELKOR, correggere la copia o "
                                "rinominarla in settings.json.",
                                "To recover it: close VELKOR, then fix the copy or rename it to "
                                "settings.json."));
}

void failed_save_text(const AppState& app, const Error& error) {
    ImGui::TextWrapped(tr(app,
                          "Salvataggio delle impostazioni e del registro in %s non riuscito: %s. "
                          "Le modifiche restano in memoria e il prossimo salvataggio riprova.",
                          "Saving the settings and the log to %s failed: %s. The changes stay "
                          "in memory and the next save tries again."),
                       settings_file().string().c_str(), error_text(app, error).c_str());
}

} // namespace

void show_settings_notice(AppState& app) {
    if (!app.unreadable_settings && !app.failed_save) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.3f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(560.0f, 0.0f));
    const std::string title = std::string(tr(app, "Attenzione", "Warning")) + "###notice";
    if (ImGui::Begin(title.c_str(), nullptr,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::PushStyleColor(ImGuiCol_Text, rgb(0xFBBF24));
        if (app.unreadable_settings) unreadable_text(app, *app.unreadable_settings);
        if (app.unreadable_settings && app.failed_save) ImGui::Separator();
        if (app.failed_save) failed_save_text(app, *app.failed_save);
        ImGui::PopStyleColor();
        if (ImGui::Button(tr(app, "Chiudi", "Close"))) {
            app.unreadable_settings.reset();
            app.failed_save.reset();
        }
    }
    ImGui::End();
}

} // namespace velkor
