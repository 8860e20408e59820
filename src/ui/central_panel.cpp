// The central panel: hands each view what it draws from the engine and the settings, then
// applies what the user did to it (tuning, markers, levels, picked words) in the same frame.
#include <imgui.h>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/radio.h"
#include "morse/callsign.h"
#include "ui/panels.h"
#include "ui/ui_state.h"
#include "ui/views/band_view.h"
#include "ui/views/views.h"
#include "ui/views/waterfall_view.h"

namespace velkor {

namespace {

// A picked word without the white space around it and the brackets of an unknown pattern.
std::string_view trim_pick(std::string_view word) {
    const auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!word.empty() && is_space(word.front())) word.remove_prefix(1);
    while (!word.empty() && is_space(word.back())) word.remove_suffix(1);
    while (!word.empty() && (word.front() == '[' || word.front() == ']')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == '[' || word.back() == ']')) word.remove_suffix(1);
    return word;
}

WaterfallSettings waterfall_settings(const Settings& s) {
    WaterfallSettings settings;
    settings.colours = {s.palette, s.wf_min_db, s.wf_range_db};
    settings.zoom = s.zoom;
    settings.bandwidth_hz = s.bandwidth_hz;
    settings.afc = s.afc;
    settings.afc_global_hz = s.afc_global_hz;
    settings.squelch_on = s.squelch_on;
    settings.squelch_db = s.squelch_db;
    settings.wheel_tuning = s.wheel_tuning;
    settings.english = s.lang_en;
    return settings;
}

void show_waterfall(AppState& app, UiState& ui, float height_limit) {
    Engine& engine = *app.engine;
    std::vector<SkimmerMarker> markers;
    markers.reserve(engine.skimmer_channels().size());
    for (const SkimmerChannel& channel : engine.skimmer_channels())
        markers.push_back({channel.decoder.frequency_hz(), channel.text});
    const WaterfallInput input{engine.spectrum(),
                               engine.rx_freq_hz(),
                               engine.afc_center_hz(),
                               app.tx_marker,
                               markers,
                               waterfall_settings(app.settings)};
    const WaterfallActions actions =
        show_waterfall_view(input, ui.waterfall, app.services.textures, ui.fonts, height_limit);
    if (actions.wheel_tune_hz) engine.set_rx_freq(*actions.wheel_tune_hz, true);
    if (actions.squelch_db) {
        app.settings.squelch_db = *actions.squelch_db;
        sync_settings(app);
    }
    if (actions.tune)
        engine.tune_by_click(actions.tune->hz,
                             app.settings.afc_at_click && !actions.tune->on_scale);
    if (actions.tx_marker_hz) app.tx_marker = actions.tx_marker_hz;
}

// An I/Q band's waterfall spans the whole band instead of the receiver's audio, with the calls
// heard over it. A click on a signal or a call puts the main decoder on it.
void show_band(IqReception& reception, AppState& app, UiState& ui, float height) {
    const BandHistory& history = reception.history;
    std::vector<std::span<const float>> rows;
    rows.reserve(history.rows_held());
    for (size_t age = 0; age < history.rows_held(); ++age) rows.push_back(history.row(age));
    std::optional<float> main_hz;
    if (reception.main) main_hz = reception.main->offset_hz;
    const std::vector<BandMapCall> heard = band_map_calls(reception);
    std::vector<BandCall> calls;
    calls.reserve(heard.size());
    for (const BandMapCall& call : heard)
        calls.push_back({call.station->call, call.station->frequency_hz, call.checked});
    const BandViewInput input{rows,
                              history.row_count,
                              history.low_hz,
                              history.high_hz,
                              reception.centre_hz,
                              app.settings.palette,
                              main_hz,
                              calls};
    const BandViewActions actions =
        show_band_view(input, ui.band_view, app.services.textures, ui.fonts, height);
    if (actions.pick_hz)
        tune_to_signal(app, *actions.pick_hz, std::nullopt, actions.pick_within_hz);
}

// A click on the oscillogram sets the level the detector works against: the threshold itself
// in manual mode, the floor of its noise estimate in automatic mode.
void show_scope(AppState& app, UiState& ui) {
    Settings& settings = app.settings;
    const OscillogramInput input{app.scope_trace.points(), settings.noise_limit_on,
                                 settings.noise_limit, settings.lang_en};
    const std::optional<float> level = show_oscillogram(input, ui.oscillogram, ui.fonts);
    if (!level) return;
    if (settings.auto_threshold) {
        settings.noise_limit_on = true;
        settings.noise_limit = *level;
    } else {
        settings.manual_threshold = *level;
    }
    sync_settings(app);
}

void show_received_text(AppState& app, UiState& ui) {
    const TextPanelInput input{app.engine->text(), app.settings.font_size_pt, app.settings.lang_en};
    const TextPanelActions actions = show_text_panel(input, ui.text_panel, ui.fonts);
    if (actions.font_size_pt) app.settings.font_size_pt = *actions.font_size_pt;
    if (actions.clear) app.engine->clear_text();
    if (actions.save) save_received_text(app);
    if (actions.pick) pick_word(app, ui, actions.pick->word, actions.pick->action);
}

} // namespace

// The toolkit's item spacing (6 px vertically) makes the gaps between the three views. In a
// short window the waterfall gives up height before the received text drops below its minimum.
void show_central_panel(AppState& app, UiState& ui) {
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    float below = spacing + text_panel_minimum_height(app.settings.font_size_pt, ui.fonts);
    if (app.settings.show_osc) below += kOscillogramHeight + spacing;
    const float height = ImGui::GetContentRegionAvail().y - below;
    if (IqReception* reception = iq_reception(app.source))
        show_band(*reception, app, ui, height);
    else
        show_waterfall(app, ui, height);
    if (app.settings.show_osc) show_scope(app, ui);
    show_received_text(app, ui);
}

void pick_word(AppState& app, UiState& ui, std::string_view raw_word, std::string_view action) {
    const std::string word(trim_pick(raw_word));
    if (word.empty()) return;
    if (action.empty()) action = is_callsign(word) ? "call" : is_report(word) ? "rst" : "copy";
    QsoForm& form = app.qso_form;
    if (action == "copy") {
        ImGui::SetClipboardText(word.c_str());
        set_status(app, std::string(tr(app, Text::Copied)) + " " + word);
        return;
    }
    if (action == "call")
        form.call = word;
    else if (action == "rst")
        form.rst_r = normalize_report(word);
    else if (action == "name")
        form.name = word;
    else if (action == "qth")
        form.qth = word;
    else if (action == "note")
        form.note += (form.note.empty() ? "" : " ") + word;
    if (app.settings.copy_to_clipboard) ImGui::SetClipboardText(word.c_str());
    app.settings.show_side = true;
    ui.side.tab = SideTab::Log;
    set_status(app, word + " → " + tr(app, Text::ToLog));
}

} // namespace velkor
