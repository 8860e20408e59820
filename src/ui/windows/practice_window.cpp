// The practice window: typed or random text is keyed as Morse and decoded again.
#include <cmath>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/app_state.h"
#include "audio/practice_text.h"
#include "base/utc_time.h"
#include "ui/windows/windows.h"

namespace velkor {

namespace {

// Draws the practice controls and queues text at the generator's station. The window's body only
// returns a text in the frame a button is pressed; nothing is keyed until that text is passed to
// send_practice_text. The sliders write straight to the settings, and the station takes its speed
// and tone from there at a sending. Both sides work on the first station of the practice
// generator.
constexpr float kRetuneDistance = 30.0f; // Hz

// Null unless the source is a practice generator with a station. The pointer leads into
// app.source, so fetch it anew each frame rather than keep it.
const Station* practice_station(const AppState& app) {
    const auto* source = std::get_if<GeneratorSource>(&app.source);
    if (!source || !source->generator.is_practice || source->generator.stations.empty())
        return nullptr;
    return &source->generator.stations.front();
}

} // namespace

std::optional<std::string> show_practice_window_body(AppState& app, std::string& practice_text) {
    std::optional<std::string> pending_send;
    ImGui::TextWrapped("%s", tr(app, Text::PracticeHint));
    ImGui::InputTextMultiline("##practice_text", &practice_text, ImVec2(-1.0f, 80.0f));
    ImGui::TextUnformatted("WPM");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(130.0f);
    ImGui::SliderFloat("##practice_wpm", &app.settings.practice_wpm, 5.0f, 50.0f, "%.0f");
    ImGui::SameLine();
    ImGui::TextUnformatted(tr(app, Text::Tone));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150.0f);
    ImGui::SliderFloat("##practice_tone", &app.settings.practice_tone_hz, 300.0f, 1200.0f,
                       "%.0f Hz");
    if (ImGui::Button(tr(app, Text::Send))) pending_send = practice_text;
    ImGui::SameLine();
    if (ImGui::Button(tr(app, Text::RandomGroups)))
        pending_send = random_groups(practice_seed(utc_seconds_now()));
    ImGui::SameLine();
    if (ImGui::Button(tr(app, Text::RandomCallsigns)))
        pending_send = random_callsigns(practice_seed(utc_seconds_now()));
    if (const Station* station = practice_station(app); station && station_is_keying(*station))
        ImGui::TextColored(ImVec4(140 / 255.0f, 152 / 255.0f, 172 / 255.0f, 1.0f), "%s %s",
                           tr(app, Text::Sending), station->sending_text.c_str());
    return pending_send;
}

void send_practice_text(AppState& app, std::string_view text) {
    // This must come first: std::get throws unless app.source holds a generator, and front() needs
    // a station in it.
    start_practice(app);
    auto& generator = std::get<GeneratorSource>(app.source).generator;
    Station& station = generator.stations.front();
    // Slider changes take effect here, at the next sending, never in the middle of one.
    station.wpm = app.settings.practice_wpm;
    station.tone_hz = app.settings.practice_tone_hz;
    enqueue_text(station, text);
    // A receiver already near the tone is left where it is: with a 700 Hz tone, 680 stays, while
    // 650 is 50 Hz off and moves.
    if (std::fabs(app.engine->rx_freq_hz() - app.settings.practice_tone_hz) > kRetuneDistance)
        app.engine->set_rx_freq(app.settings.practice_tone_hz, true);
}

} // namespace velkor
