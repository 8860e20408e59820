// The toolbar's control row: start/pause, the decoder switches, speed lock, replay, recording.
#include <algorithm>
#include <imgui.h>

#include "app/app_state.h"
#include "app/commands.h"
#include "ui/panels.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

// Draws the toolbar's control row and carries out what was clicked. The run button flips
// app.pacing.running at once and the switches write straight into the settings; the other actions
// are noted in a ToolbarRequests that lives for one call and are run after the row is drawn.
// Several changed settings thus lead to a single sync_settings. After the run button, a control
// first passes its width to wrap_before and, unless it is the last, ends with SameLine; a new
// control needs both to flow with the row.
struct ToolbarRequests {
    bool setting_changed = false;
    bool go_to_strongest = false;
    bool replay = false;
    bool save_last_minute = false;
    bool toggle_recording = false;
};

// Refers to the item drawn last, so call it before drawing another. A null text shows nothing.
void tooltip(const char* text) {
    if (text && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

// A pill-shaped switch: filled when on.
void toggle(const char* label, bool& value, const char* hint, ToolbarRequests& requests) {
    wrap_before(button_width(label));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 14.0f);
    // The colours follow the value from before the click, so a switch changes its look in the next
    // frame.
    ImGui::PushStyleColor(ImGuiCol_Button, value ? rgb(0x0E7490) : rgb(0x20293A));
    ImGui::PushStyleColor(ImGuiCol_Text, value ? rgb(0xFFFFFF) : rgb(0xC8C8C8));
    if (ImGui::Button(label, ImVec2(0.0f, 28.0f))) {
        value = !value;
        requests.setting_changed = true;
    }
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar();
    tooltip(hint);
    ImGui::SameLine();
}

void separator() {
    wrap_before(ImGui::CalcTextSize("|").x);
    ImGui::TextDisabled("|");
    ImGui::SameLine();
}

// Both limits are drawn, corrected and written back on each call, whether or not they were edited.
void speed_lock_limits(AppState& app, ToolbarRequests& requests) {
    Settings& s = app.settings;
    wrap_before(90.0f);
    ImGui::SetNextItemWidth(90.0f);
    // With |= the drag field is drawn even if a change was already noted; a short-circuiting ||
    // would skip it.
    requests.setting_changed |= ImGui::DragScalar("##lock_min", ImGuiDataType_U32, &s.lock_min_lpm,
                                                  1.0f, nullptr, nullptr, "%u LPM");
    // The drag field has no bounds of its own, so a typed 5 becomes 10 and 5000 becomes 1000.
    s.lock_min_lpm = std::clamp<uint32_t>(s.lock_min_lpm, 10, 1000);
    ImGui::SameLine();
    wrap_before(ImGui::CalcTextSize("–").x);
    ImGui::TextUnformatted("–");
    ImGui::SameLine();
    wrap_before(90.0f);
    ImGui::SetNextItemWidth(90.0f);
    requests.setting_changed |= ImGui::DragScalar("##lock_max", ImGuiDataType_U32, &s.lock_max_lpm,
                                                  1.0f, nullptr, nullptr, "%u LPM");
    s.lock_max_lpm = std::clamp<uint32_t>(s.lock_max_lpm, 15, 1500);
    // Has to follow both clamps: they work on each limit alone, and 900 with 100 would pass them
    // although the minimum lies above the maximum.
    keep_lock_limits_apart(s);
    ImGui::SameLine();
    wrap_before(button_width("centra"));
    if (ImGui::Button("centra")) {
        // The speed is handed over in WPM, while the limits are kept in LPM.
        center_lock_limits(s, app.engine->main_decoder().wpm());
        requests.setting_changed = true;
    }
    tooltip(tr(app, Text::CenterLockLimits));
    ImGui::SameLine();
}

} // namespace

void show_control_row(AppState& app) {
    ToolbarRequests requests;
    Settings& s = app.settings;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6.0f, 6.0f));
    // The label names what a click will do, not the present state.
    const std::string run_label = app.pacing.running ? std::string("|| ") + tr(app, Text::Pause)
                                                     : std::string("> ") + tr(app, Text::Start);
    if (ImGui::Button(run_label.c_str(), ImVec2(84.0f, 28.0f)))
        app.pacing.running = !app.pacing.running;
    ImGui::SameLine();
    separator();
    toggle("AFC", s.afc, tr(app, Text::AfcTooltip), requests);
    wrap_before(button_width("GTM", 44.0f));
    if (ImGui::Button("GTM", ImVec2(44.0f, 28.0f))) requests.go_to_strongest = true;
    tooltip(tr(app, Text::GoToStrongestTooltip));
    ImGui::SameLine();
    toggle("Auto GTM", s.autogtm, tr(app, Text::JumpAfterPause), requests);
    toggle(tr(app, Text::AutoThreshold), s.auto_threshold, tr(app, Text::AutoThresholdTooltip),
           requests);
    toggle("Squelch", s.squelch_on, tr(app, Text::SquelchTooltip), requests);
    separator();
    toggle(tr(app, Text::SpeedLock), s.lock, tr(app, Text::SpeedLockTooltip), requests);
    // Read after the switch has been handled, so the limits appear or vanish in the same frame as
    // the click.
    if (s.lock) speed_lock_limits(app, requests);
    separator();
    wrap_before(button_width(tr(app, Text::ReplayTenSeconds)));
    if (ImGui::Button(tr(app, Text::ReplayTenSeconds), ImVec2(0.0f, 28.0f))) requests.replay = true;
    ImGui::SameLine();
    wrap_before(button_width(tr(app, Text::SaveLastMinute)));
    if (ImGui::Button(tr(app, Text::SaveLastMinute), ImVec2(0.0f, 28.0f)))
        requests.save_last_minute = true;
    tooltip(tr(app, Text::SaveLastMinuteTooltip));
    ImGui::SameLine();
    // Read once, so that the label, the colour push and its pop agree within the frame.
    const bool recording = app.engine->recording().has_value();
    const char* record_label =
        recording ? tr(app, Text::RecordingInProgress) : tr(app, Text::Record);
    wrap_before(button_width(record_label));
    if (recording) ImGui::PushStyleColor(ImGuiCol_Text, rgb(0xF87171));
    if (ImGui::Button(record_label, ImVec2(0.0f, 28.0f))) requests.toggle_recording = true;
    if (recording) ImGui::PopStyleColor();
    // The pop above adds no item, so this still belongs to the record button.
    tooltip("Alt+V");
    ImGui::PopStyleVar();

    // From here on the row is complete and its style restored, so these calls cannot change what
    // this frame has drawn. The settings are synced last, after the other requests.
    if (requests.go_to_strongest) app.engine->go_to_strongest();
    if (requests.replay) replay_last_ten_seconds(app);
    if (requests.save_last_minute) save_last_minute(app);
    if (requests.toggle_recording) toggle_recording(app);
    if (requests.setting_changed) sync_settings(app);
}

} // namespace velkor
