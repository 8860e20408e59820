// The indicator row at the top of the toolbar and the status bar at the bottom.
#include <cmath>
#include <cstdio>
#include <imgui.h>

#include "app/app_state.h"
#include "app/radio.h"
#include "base/utc_time.h"
#include "ui/panels.h"
#include "ui/ui_state.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

// Draws two rows of live readings: boxes with a caption and a value at the top of the toolbar, and
// a line of text fields along the bottom of the window. Both are rebuilt from the engine and the
// app state on each call. The helpers leave the cursor on the same line, so fields chain in call
// order; the upper row closes with a NewLine, and the lower one ends with the message and its
// button, which are placed from the right edge. Clicks there set windows.status_history and do
// nothing else.
void indicator(const char* caption, const char* value, ImU32 colour, const AppFonts& fonts) {
    ImFont* ui = fonts.ui;
    ImFont* bold = fonts.bold;
    const ImVec2 caption_size = text_size(ui, 10.0f, caption);
    const ImVec2 value_size = text_size(bold, 18.0f, value);
    // The wider of the two texts decides the width, with 10 pixels on either side: a caption of 20
    // and a value of 34 give 54.
    const ImVec2 size(std::max(caption_size.x, value_size.x) + 20.0f,
                      caption_size.y + value_size.y + 6.0f);
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    // Drawing through the draw list does not move the layout cursor, so the Dummy reserves the
    // space. The corner has to be read before it.
    ImGui::Dummy(size);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(top_left, ImVec2(top_left.x + size.x, top_left.y + size.y), rgb(0x181F2D),
                        8.0f);
    draw_text(list, ui, 10.0f, ImVec2(top_left.x + 10.0f, top_left.y + 3.0f), rgb(0x8C98AC),
              caption);
    draw_text(list, bold, 18.0f, ImVec2(top_left.x + 10.0f, top_left.y + 3.0f + caption_size.y),
              colour, value);
    ImGui::SameLine();
}

// Exactly -3 dB is still green, and exactly -40 dB is already grey.
ImU32 level_colour(float db) {
    if (db > -3.0f) return rgb(0xF87171);
    if (db > -40.0f) return rgb(0x4ADE80);
    return rgb(0x8C98AC);
}

void separated(const char* text, ImU32 colour = rgb(0xDCDCDC)) {
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), "%s", text);
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
}

// The last message while it is fresh, then the button that opens the history, at the right end
// of the row. A click on the message opens the history too.
void show_status_message(AppState& app, OpenWindows& windows) {
    const char* button = tr(app, Text::StatusMessages);
    const ImGuiStyle& style = ImGui::GetStyle();
    // Right-aligns the button: its label plus the frame padding on both sides. With the content
    // ending at 1270, a label of 80 and a padding of 4, it starts at 1182.
    const float button_x = ImGui::GetWindowContentRegionMax().x -
                           (ImGui::CalcTextSize(button).x + 2.0f * style.FramePadding.x);
    // Returns to the row of the last item, so that the cursor position read next is the end of the
    // fields on the left.
    ImGui::SameLine();
    float next_x = ImGui::GetCursorPosX() + 16.0f; // the gap after the items on the left
    // The cast drops fractions, so a message 5.9 seconds old counts as 5 and still shows; it goes
    // at 6.
    const bool fresh = app.status_message && std::chrono::duration_cast<std::chrono::seconds>(
                                                 app.services.now() - app.status_message->set_at)
                                                     .count() <= 5;
    if (fresh) {
        const char* message = app.status_message->text.c_str();
        const float width = ImGui::CalcTextSize(message).x;
        // The message ends one item spacing before the button, but does not start before next_x.
        // For a button at 1182, a spacing of 8 and a width of 200 it starts at 974, or at 1000 if
        // the left fields need the room up to there.
        ImGui::SameLine(std::max(button_x - style.ItemSpacing.x - width, next_x));
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0xFBBF24)), "%s", message);
        if (ImGui::IsItemClicked()) windows.status_history = true;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(app, Text::StatusMessagesTooltip));
        ImGui::SameLine();
        next_x = ImGui::GetCursorPosX();
    }
    // After a long message the button moves right rather than covering it.
    ImGui::SameLine(std::max(button_x, next_x));
    if (ImGui::SmallButton(button)) windows.status_history = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(app, Text::StatusMessagesTooltip));
}

} // namespace

void show_indicator_row(const Engine& engine, std::string_view receive_frequency, TextureId logo,
                        bool english, const AppFonts& fonts) {
    if (logo != 0) {
        ImGui::Image(reinterpret_cast<ImTextureID>(logo), ImVec2(46.0f, 46.0f));
        ImGui::SameLine();
    }
    ImGui::PushFont(fonts.bold);
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x38BDF8)), "VELKOR");
    ImGui::PopFont();
    ImGui::SameLine(0.0f, 16.0f);

    const float wpm = engine.main_decoder().wpm();
    // The dashes stay while the decoder has no speed, that is, while wpm is not above 0.
    char wpm_text[16] = "--", lpm_text[16] = "--", freq_text[24], level_text[24], utc_text[16];
    if (wpm > 0.0f) {
        std::snprintf(wpm_text, sizeof wpm_text, "%.0f", static_cast<double>(wpm));
        // Five letters count as a word. The product uses the unrounded speed, so 22.4 WPM reads 22
        // and 112, not 110.
        std::snprintf(lpm_text, sizeof lpm_text, "%.0f", static_cast<double>(5.0f * wpm));
    }
    // A string_view need not end in a zero byte, so its length is passed as the precision. Text
    // beyond 23 bytes is cut.
    std::snprintf(freq_text, sizeof freq_text, "%.*s", static_cast<int>(receive_frequency.size()),
                  receive_frequency.data());
    std::snprintf(level_text, sizeof level_text, "%.0f dB",
                  static_cast<double>(engine.input_level_db()));
    // Seconds since midnight UTC: 45296 gives hour 12 and minute 34.
    const uint64_t day_seconds = utc_seconds_now() % 86400;
    std::snprintf(utc_text, sizeof utc_text, "%02u:%02u", static_cast<unsigned>(day_seconds / 3600),
                  static_cast<unsigned>(day_seconds / 60 % 60));
    const bool key = engine.main_decoder().key();

    indicator("WPM", wpm_text, rgb(0x38BDF8), fonts);
    indicator("LPM", lpm_text, rgb(0x38BDF8), fonts);
    indicator(text(Text::Frequency, english), freq_text, rgb(0xFBBF24), fonts);
    indicator(text(Text::Key, english), key ? "ON" : "--", key ? rgb(0x4ADE80) : rgb(0x8C98AC),
              fonts);
    indicator(text(Text::Input, english), level_text, level_colour(engine.input_level_db()), fonts);
    indicator("UTC", utc_text, rgb(0xDCDCDC), fonts);
    // Ends the line the last indicator left open, so the control row starts below.
    ImGui::NewLine();
}

void show_status_bar(AppState& app, OpenWindows& windows) {
    const Engine& engine = *app.engine;
    const Settings& settings = app.settings;
    // One buffer serves all fields, because each is drawn before the next is written. A text that
    // is too long is cut, not overrun.
    char text[512];
    std::snprintf(text, sizeof text, "MF: %.0f Hz", static_cast<double>(settings.bandwidth_hz));
    separated(text);
    std::snprintf(text, sizeof text, "Burst: %u LPM", settings.burst_lpm);
    separated(text);
    separated(shown_receive_frequency(app).c_str());
    // An empty text leaves out the field together with its bar.
    const std::string radio = rig_status_text(app);
    if (!radio.empty())
        separated(radio.c_str(), app.rig.state == RigState::Lost ? rgb(0xF87171) : rgb(0xDCDCDC));
    std::snprintf(text, sizeof text, "%s: %.1f dB%s", tr(app, Text::Threshold),
                  static_cast<double>(amplitude_db(engine.main_decoder().threshold())),
                  settings.auto_threshold ? " (auto)" : "");
    separated(text);
    // A decoder kind whose status has a null english text gets no field.
    if (const DecoderText& chosen = decoder_kind(settings.decoder).status; chosen.english)
        separated(tr(app, chosen));
    if (engine.capture())
        std::snprintf(
            text, sizeof text, "%s %s",
            tr(app, engine.capture()->appending() ? Text::CaptureAppending : Text::Capture),
            engine.capture()->path().filename().string().c_str());
    else
        std::snprintf(text, sizeof text, "%s —", tr(app, Text::Capture));
    separated(text);
    // Drawn without a trailing bar, since the SDR and file branches below put their own in front
    // of what they add.
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x8C98AC)), "%s",
                       shown_source_label(app));
    if (const auto* sdr = std::get_if<SdrInput>(&app.source)) {
        // Lost samples are never silent: the count stays in view, red once there is one.
        const unsigned long long overruns = sdr_overruns(*sdr);
        // The translated text is itself the format string, so every translation needs exactly one
        // conversion, for an unsigned long long.
        std::snprintf(text, sizeof text, tr(app, Text::SdrOverruns), overruns);
        ImGui::SameLine();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x464646)), "|");
        ImGui::SameLine();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(overruns ? rgb(0xF87171) : rgb(0x8C98AC)),
                           "%s", text);
    }
    if (const auto* file = std::get_if<WavFileSource>(&app.source)) {
        ImGui::SameLine();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x464646)), "|");
        ImGui::SameLine();
        // The header's length; a file that ends early just stops short of the end.
        const float fraction =
            static_cast<float>(file->position()) /
            static_cast<float>(std::max<uint64_t>(file->length().value_or(0), 1));
        // At 120000 of 480000 the bar is a quarter full. An unknown or zero length is divided as
        // 1, so the bar is full from position 1 on.
        ImGui::ProgressBar(fraction, ImVec2(140.0f, 0.0f), file->file_name().c_str());
    }
    // Has to come last, as it takes the end of the row so far as its left limit.
    show_status_message(app, windows);
}

} // namespace velkor
