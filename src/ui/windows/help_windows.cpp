// The quick guide with its table of keys, and the About window.
#include "app/app_state.h"
#include "base/version.h"

#include "ui/widgets/fonts.h"
#include "ui/widgets/widgets.h"
#include "ui/windows/windows.h"
#include <imgui.h>

namespace velkor {

namespace {

struct ShortcutRow {
    const char* keys;
    const char* italian;
    const char* english;
};

constexpr ShortcutRow kShortcuts[] = {
    {"Alt+A", "AFC acceso/spento", "AFC on/off"},
    {"Alt+G", "Vai al segnale più forte", "Go to the strongest signal"},
    {"Alt+R", "Soglia automatica", "Automatic threshold"},
    {"Alt+K", "Blocco velocità", "Speed lock"},
    {"Alt+D", "Pulisci testo", "Clear text"},
    {"Alt+L", "File di cattura del testo", "Text capture file"},
    {"Alt+V", "Registrazione audio WAV", "WAV audio recording"},
    {"Alt+1…5", "Zoom dello spettro", "Spectrum zoom"},
    {"Ctrl+F", "Uscita audio filtrata sì/no", "Filtered sound output on/off"},
    {"Ctrl+S", "Salva testo", "Save text"},
    {"Clic destro / Ctrl+clic", "Marcatore TX", "TX marker"},
    {"Shift+trascina", "Livello squelch", "Squelch level"},
};

void show_quick_guide(AppState& app) {
    ImGui::TextWrapped("%s",
                       tr(app,
                          "1. Collega l'audio del ricevitore all'ingresso della scheda audio "
                          "(o usa il microfono).",
                          "1. Connect the receiver's audio to the sound card input (or use the "
                          "microphone)."));
    ImGui::TextWrapped("%s",
                       tr(app,
                          "2. Fai clic sul segnale nella cascata: la linea gialla è la frequenza "
                          "decodificata.",
                          "2. Click the signal on the waterfall: the yellow line is the decoded "
                          "frequency."));
    ImGui::TextWrapped("%s",
                       tr(app,
                          "3. Il testo appare in basso. I nominativi sono in giallo: cliccali per "
                          "metterli nel registro.",
                          "3. Text appears below. Callsigns are yellow: click them to put them in "
                          "the log."));
    ImGui::Separator();
    if (!ImGui::BeginTable("keys", 2, ImGuiTableFlags_SizingFixedFit)) return;
    for (const ShortcutRow& row : kShortcuts) {
        ImGui::TableNextColumn();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x38BDF8)), "%s", row.keys);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(tr(app, row.italian, row.english));
    }
    ImGui::EndTable();
}

void show_about(AppState& app) {
    if (app.logo_texture != 0) {
        ImGui::SetCursorPosX((ImGui::GetWindowWidth() - 128.0f) / 2.0f);
        ImGui::Image(reinterpret_cast<ImTextureID>(app.logo_texture), ImVec2(128.0f, 128.0f));
    }
    ImGui::PushFont(fonts().bold);
    const std::string heading = "VELKOR " + std::string(program_version_major_minor());
    ImGui::TextUnformatted(heading.c_str());
    ImGui::PopFont();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 24.0f);
    ImGui::TextWrapped("%s",
                       tr(app,
                          "Decodificatore di codice Morse dalla scheda audio, con filtro DSP, "
                          "skimmer multicanale, registro QSO ed esercitazione.",
                          "Morse code decoder from the sound card, with DSP filter, multi-channel "
                          "skimmer, QSO log and practice."));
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
    if (requests.save && !save_settings(app.settings))
        set_status(app, tr(app, "Impostazioni salvate", "Settings saved"));
    if (requests.settings_changed) sync_settings(app);
}

void show_secondary_windows(AppState& app) {
    SettingsRequests settings_requests;
    secondary_window(tr(app, "Impostazioni", "Settings"), "settings", app.settings_open, 470.0f,
                     [&] {
                         if (!app.device_names) app.device_names = app.services.list_devices();
                         settings_requests = show_settings_window_body(app, *app.device_names);
                     });
    apply_settings_requests(app, settings_requests);
    std::optional<std::string> pending_send;
    secondary_window(tr(app, "Esercitazione CW", "CW practice"), "practice", app.practice_open,
                     430.0f, [&] { pending_send = show_practice_window_body(app); });
    if (pending_send) send_practice_text(app, *pending_send);
    secondary_window(tr(app, "Guida rapida", "Quick guide"), "guide", app.guide_open, 470.0f,
                     [&] { show_quick_guide(app); });
    secondary_window(tr(app, "Informazioni", "About"), "about", app.about_open, 0.0f,
                     [&] { show_about(app); });
}

} // namespace velkor
