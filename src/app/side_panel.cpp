// The side panel: skimmer channels and the callsigns heard.
#include <cstdio>

#include "app/app_state.h"
#include "app/views.h"

namespace velkor {

// Rebuilds the whole panel from the engine's current state on each call, keeping nothing between
// frames. The engine is read through a const reference, so drawing does not alter it.
void show_side_panel(AppState& app) {
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0xDCDCDC)), "Skimmer");
    ImGui::Separator();
    const Engine& engine = *app.engine;
    if (engine.skimmer_channels.empty())
        ImGui::TextDisabled(
            "%s", tr(app, "Nessun segnale abbastanza forte.", "No signal strong enough."));
    for (const SkimmerChannel& channel : engine.skimmer_channels) {
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x4ADE80)), "%.0f Hz  %.0f WPM",
                           static_cast<double>(channel.decoder.frequency()),
                           static_cast<double>(channel.decoder.wpm()));
        // Wrapping stays in force until the matching pop, so the two calls must remain paired
        // around the text.
        ImGui::PushTextWrapPos();
        // Shows only the last 120 bytes: a text of 300 starts at 180. The size test keeps the
        // unsigned subtraction from wrapping for shorter texts.
        const std::string_view tail =
            std::string_view(channel.text)
                .substr(channel.text.size() > 120 ? channel.text.size() - 120 : 0);
        // Drawn unformatted so that a percent sign in decoded text is not taken for a format
        // specifier.
        ImGui::TextUnformatted(tail.data(), tail.data() + tail.size());
        ImGui::PopTextWrapPos();
        ImGui::Separator();
    }
    ImGui::Spacing();
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0xDCDCDC)), "%s",
                       tr(app, "Nominativi ascoltati", "Callsigns heard"));
    ImGui::Separator();
    // The callsign is padded to ten places and the count to two.
    for (const auto& [call, station] : engine.heard)
        ImGui::Text("%-10s %2u×  %.0f Hz", call.c_str(), station.count,
                    static_cast<double>(station.freq));
}

} // namespace velkor
