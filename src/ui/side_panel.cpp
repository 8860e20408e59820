// The side panel: skimmer channels, the callsigns heard and the logbook, one tab at a time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <imgui.h>
#include <vector>

#include "app/app_state.h"
#include "app/radio.h"
#include "base/utc_time.h"
#include "base/utf8.h"
#include "morse/callsign.h"
#include "station/frequency_text.h"
#include "ui/panels.h"
#include "ui/ui_state.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/opaque_fill.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

ImVec4 colour(uint32_t hex) {
    return ImGui::ColorConvertU32ToFloat4(rgb(hex));
}

void strong(const char* text, uint32_t hex, const AppFonts& fonts) {
    ImGui::PushFont(font_at(fonts.bold, 15.0f));
    ImGui::TextColored(colour(hex), "%s", text);
    ImGui::PopFont();
}

void tab_bar(const AppState& app, SideTab& shown, const AppFonts& fonts) {
    const std::pair<SideTab, const char*> tabs[] = {
        {SideTab::Skimmer, "Skimmer"},
        {SideTab::Heard, tr(app, Text::Callsigns)},
        {SideTab::Log, tr(app, Text::Log)},
    };
    ImGui::PushFont(font_at(fonts.bold, 15.0f));
    for (const auto& [tab, label] : tabs) {
        if (tab != SideTab::Skimmer) ImGui::SameLine();
        const ImVec2 size = ImGui::CalcTextSize(label);
        if (ImGui::Selectable(label, shown == tab, 0, size)) shown = tab;
    }
    ImGui::PopFont();
    ImGui::Separator();
}

// Words of the channel text in a wrapping paragraph, callsigns in amber.
void channel_paragraph(std::string_view text, float wrap, const AppFonts& fonts) {
    const float size = 13.0f;
    const float space = text_size(fonts.ui, size, " ").x;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    float x = 0.0f, y = 0.0f;
    size_t start = 0;
    // The bound includes text.size() so that the last word, which no blank ends, is drawn too. For
    // "CQ DE" start goes 0, 3, 6 and the loop stops. Empty text makes one pass with an empty piece
    // and still takes up one line.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        const float width = text_size(fonts.ui, size, piece).x;
        // A word at the start of a line stays there even if it is wider than wrap; it then runs
        // over the edge unbroken, where a wrap would only leave an empty line above it.
        if (x > 0.0f && x + width > wrap) {
            x = 0.0f;
            y += size + 2.0f;
        }
        draw_text(list, fonts.ui, size, ImVec2(origin.x + x, origin.y + y),
                  is_callsign(piece) ? rgb(0xFBBF24) : rgb(0xD2DCEB), piece);
        x += width + space;
        start = end + 1;
    }
    // Drawing into the list does not move the layout cursor, so the paragraph's area is reserved
    // here. Without it the card's group would be measured too short. y is the top of the last
    // line, hence the added size.
    ImGui::Dummy(ImVec2(wrap, y + size));
}

// A card drawn as a group over its own background: the toolkit's child windows cannot
// size themselves to their content.
bool skimmer_card(const SkimmerChannel& channel, std::string_view decoded, float rx_freq,
                  const std::optional<RigDial>& dial, const AppFonts& fonts) {
    const bool near = std::fabs(channel.decoder.frequency_hz() - rx_freq) < 20.0f;
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->ChannelsSplit(2);
    list->ChannelsSetCurrent(1);
    ImGui::PushID(static_cast<int>(channel.id));
    ImGui::SetCursorScreenPos(ImVec2(top_left.x + 8.0f, top_left.y + 8.0f));
    ImGui::BeginGroup();
    ImGui::PushItemWidth(width - 16.0f);
    char text[32];
    strong(receive_frequency_text(channel.decoder.frequency_hz(), dial).c_str(), 0xFBBF24, fonts);
    ImGui::SameLine();
    const float wpm = channel.decoder.wpm();
    if (wpm > 0.0f)
        std::snprintf(text, sizeof text, "%.0f WPM", static_cast<double>(wpm));
    else
        std::snprintf(text, sizeof text, "-- WPM");
    ImGui::TextColored(colour(0x38BDF8), "%s", text);
    ImGui::SameLine();
    ImGui::TextColored(colour(0x8C98AC), "%.0f dB", static_cast<double>(channel.snr_db));
    if (channel.decoder.key()) {
        ImGui::SameLine();
        ImGui::TextColored(colour(0x4ADE80), "ON");
    }
    channel_paragraph(utf8_last_characters(decoded, 160), width - 16.0f, fonts);
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    const ImVec2 bottom_right(top_left.x + width, ImGui::GetItemRectMax().y + 8.0f);
    list->ChannelsSetCurrent(0);
    fill_opaque_rect(list, top_left, bottom_right, near ? rgb(0x262416) : rgb(0x181F2D), 8.0f);
    list->AddRect(top_left, bottom_right, near ? rgb(0xFBBF24) : rgb(0x283246), 8.0f, 0, 1.0f);
    list->ChannelsMerge();
    ImGui::SetCursorScreenPos(top_left);
    const bool clicked = ImGui::InvisibleButton("card", ImVec2(width, bottom_right.y - top_left.y));
    ImGui::PopID();
    ImGui::Dummy(ImVec2(0.0f, 4.0f - ImGui::GetStyle().ItemSpacing.y));
    return clicked;
}

// The skimmer's sensitivity: how far above the noise a signal must stand to get a channel.
// It applies in the same frame, to the audio skimmer and to an I/Q band alike.
bool sensitivity_slider(AppState& app) {
    ImGui::TextUnformatted(tr(app, Text::Sensitivity));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    return ImGui::SliderFloat("##skim_snr", &app.settings.skim_snr_db, 6.0f, 30.0f, "%.0f dB");
}

// An I/Q band's channels, the busiest first, each at its radio frequency.
// A click on a card puts the main decoder on its channel.
void band_skimmer_list(AppState& app, IqReception& reception, const AppFonts& fonts) {
    if (sensitivity_slider(app)) sync_settings(app);
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(0x8C98AC));
    ImGui::TextWrapped("%s", tr(app, Text::IqSkimmerHint));
    ImGui::PopStyleColor();
    ImGui::BeginChild("skimmer_cards");
    const std::vector<const SkimmerChannel*> channels = busiest_channels(reception);
    if (channels.empty())
        ImGui::TextColored(colour(0x8C98AC), "%s", tr(app, Text::NoSignalStrongEnough));
    const std::optional<RigDial> dial = band_dial(reception);
    // The main channel's card is marked; none while the main decoder hears no channel.
    const float main_hz = reception.main ? reception.main->offset_hz : std::nanf("");
    std::optional<float> listen_to;
    for (const SkimmerChannel* channel : channels)
        if (skimmer_card(*channel, channel_text(reception, channel->id), main_hz, dial, fonts))
            listen_to = channel->decoder.frequency_hz();
    ImGui::EndChild();
    if (listen_to) tune_to_signal(app, *listen_to);
}

void skimmer_tab(AppState& app, const AppFonts& fonts) {
    if (IqReception* reception = iq_reception(app.source))
        return band_skimmer_list(app, *reception, fonts);
    bool changed = ImGui::Checkbox(tr(app, Text::SkimmerTitle), &app.settings.skimmer);
    changed |= sensitivity_slider(app);
    if (changed) sync_settings(app);
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(0x8C98AC));
    ImGui::TextWrapped("%s", tr(app, Text::SkimmerHint));
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0.0f, 4.0f - ImGui::GetStyle().ItemSpacing.y));
    ImGui::BeginChild("skimmer_cards");
    const Engine& engine = *app.engine;
    if (engine.skimmer_channels().empty())
        ImGui::TextColored(colour(0x8C98AC), "%s", tr(app, Text::NoSignalStrongEnough));
    std::optional<float> tune_to;
    const std::optional<RigDial> dial = rig_dial(app);
    for (const SkimmerChannel& channel : engine.skimmer_channels())
        if (skimmer_card(channel, channel.text, engine.rx_freq_hz(), dial, fonts))
            tune_to = channel.decoder.frequency_hz();
    ImGui::EndChild();
    if (tune_to) tune_to_signal(app, *tune_to);
}

// Most recently heard first, then the most often heard; ties keep the callsign order.
std::vector<HeardStation> sorted_heard(const HeardList& heard) {
    std::vector<HeardStation> stations(heard.begin(), heard.end());
    std::stable_sort(stations.begin(), stations.end(),
                     [](const HeardStation& a, const HeardStation& b) {
                         if (a.last_seen != b.last_seen) return a.last_seen > b.last_seen;
                         return a.count > b.count;
                     });
    return stations;
}

// Whether a call can be trusted, as the spot server judges it: on the known-calls list,
// checked by its hearings, or not (yet).
Text call_check_text(const AppState& app, std::string_view call) {
    const SpotFeed& feed = app.spot_feed;
    if (feed.calls && is_listed(*feed.calls, call)) return Text::CallListed;
    return is_checked(feed.watch, call) ? Text::CallChecked : Text::CallNotChecked;
}

// One row of the list as it is drawn.
struct HeardRow {
    HeardStation station;
    std::string frequency;
    Text check = Text::CallNotChecked;
};

// A frequency in Hz as `format` writes it.
std::string hz_text(float hz, const char* format) {
    char text[24];
    std::snprintf(text, sizeof text, format, static_cast<double>(hz));
    return text;
}

// The main decoder's calls, at the radio frequency each was heard on while a radio was
// connected, else at their audio tone.
std::vector<HeardRow> card_rows(const AppState& app, bool on_band) {
    std::vector<HeardRow> rows;
    for (const HeardStation& station : sorted_heard(app.engine->heard())) {
        const auto radio = app.heard_radio_frequencies.find(station.call);
        const std::string frequency =
            radio != app.heard_radio_frequencies.end()
                ? khz_text(radio->second.rf_hz, 1)
                : hz_text(station.frequency_hz, on_band ? "%.0f Hz" : "%.0f");
        rows.push_back({station, frequency, call_check_text(app, station.call)});
    }
    return rows;
}

// An I/Q band's calls, one row a call and signal, as its channels heard them: on the band's
// radio frequencies (to 10 Hz, as the channels know them), at offsets while its centre is
// unknown; trusted once the spot rules marked the row.
std::vector<HeardRow> band_rows(const AppState& app, const IqReception& reception) {
    const std::optional<RigDial> dial = band_dial(reception);
    std::vector<HeardRow> rows;
    for (const HeardStation& station : sorted_heard(reception.band.spots)) {
        const std::string frequency =
            dial ? khz_text(rf_frequency_hz(*dial, station.frequency_hz), 2)
                 : hz_text(station.frequency_hz, "%.0f");
        Text check = station.type ? Text::CallChecked : Text::CallNotChecked;
        if (app.spot_feed.calls && is_listed(*app.spot_feed.calls, station.call))
            check = Text::CallListed;
        rows.push_back({station, frequency, check});
    }
    return rows;
}

void heard_tab(AppState& app, SidePanelState& side, const AppFonts& fonts) {
    IqReception* reception = iq_reception(app.source);
    // On the band when any callsign was heard with the radio connected, or the band's centre
    // is known.
    const bool on_band =
        reception ? band_dial(*reception).has_value() : !app.heard_radio_frequencies.empty();
    std::vector<HeardRow> rows = reception ? band_rows(app, *reception) : card_rows(app, on_band);
    if (side.heard_checked_only)
        std::erase_if(rows, [](const HeardRow& row) { return row.check == Text::CallNotChecked; });
    ImGui::Text("%zu %s", rows.size(), tr(app, Text::CallsignsHeard));
    ImGui::SameLine();
    if (ImGui::Button(tr(app, Text::ClearList))) {
        app.engine->clear_heard();
        app.heard_radio_frequencies.clear();
        if (reception) reception->band.spots.clear();
    }
    ImGui::Checkbox(tr(app, Text::OnlyCheckedCalls), &side.heard_checked_only);
    ImGui::BeginChild("heard_table");
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5.0f, 2.0f));
    if (ImGui::BeginTable("heard", 6, ImGuiTableFlags_SizingFixedFit)) {
        for (const char* heading : {tr(app, Text::Callsign), "UTC", on_band ? "kHz" : "Hz", "WPM",
                                    "×", tr(app, Text::CallCheckHeading)}) {
            ImGui::TableNextColumn();
            strong(heading, 0xDCDCDC, fonts);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const HeardStation& station = rows[i].station;
            ImGui::PushID(static_cast<int>(i)); // a band may hear one call on two signals
            ImGui::TableNextColumn();
            ImGui::PushStyleColor(ImGuiCol_Text, rgb(0xFBBF24));
            const bool clicked = ImGui::Selectable(station.call.c_str());
            ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(app, Text::ClickToLogAndTune));
            const UtcDateTime when = utc_date_time(station.last_seen);
            ImGui::TableNextColumn();
            ImGui::Text("%02u:%02u", when.hour, when.minute);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(rows[i].frequency.c_str());
            ImGui::TableNextColumn();
            if (station.wpm > 0.0f)
                ImGui::Text("%.0f", static_cast<double>(station.wpm));
            else
                ImGui::TextUnformatted("-");
            ImGui::TableNextColumn();
            ImGui::Text("%u", station.count);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(tr(app, rows[i].check));
            ImGui::PopID();
            if (clicked) {
                app.qso_form.call = station.call;
                tune_to_heard(app, station);
                side.tab = SideTab::Log;
            }
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
}

} // namespace

void show_side_panel(AppState& app, UiState& ui) {
    const AppFonts& fonts = ui.fonts;
    tab_bar(app, ui.side.tab, fonts);
    // The lists inside have the panel's own colour: a fill of their own would only repaint it.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    switch (ui.side.tab) {
    case SideTab::Skimmer:
        skimmer_tab(app, fonts);
        break;
    case SideTab::Heard:
        heard_tab(app, ui.side, fonts);
        break;
    case SideTab::Log:
        show_log_tab(app, fonts);
        break;
    }
    ImGui::PopStyleColor();
}

} // namespace velkor
