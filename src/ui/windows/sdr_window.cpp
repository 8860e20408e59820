// The SDR dialog: the devices the library finds, the band's centre, the sample rate, the
// gain, and Start; why the device is not running, while it is not.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <string>

#include "app/app_state.h"
#include "app/sdr_receiver.h"
#include "ui/widgets/widgets.h"
#include "ui/windows/windows.h"

namespace velkor {

namespace {

// Lets the user pick and tune an SDR, and reports when Start may go ahead. The settings are the
// shared state: a click in the device list, the arguments field and the rate field all edit them,
// and the chosen device is found again each frame by its arguments. That device decides which
// rates are offered. The body checks the settings after all the fields are drawn, and returns the
// press of Start for its caller to act on.
constexpr float kFieldWidth = 260.0f;

// The devices found, each by its label; a click chooses it. Refresh looks again.
void device_list(AppState& app, SdrDeviceSearch& devices) {
    ImGui::TextUnformatted(tr(app, Text::SdrDevices));
    ImGui::SameLine();
    if (ImGui::SmallButton(tr(app, Text::SdrRefresh))) search_sdr_devices(devices, app.services);
    if (devices.searching()) {
        ImGui::SameLine();
        ImGui::TextDisabled("%s", tr(app, Text::SdrSearching));
    }
    // An empty list is reported only after a finished search, so the warning shows neither before
    // the first one nor while one is running.
    if (devices.searched && devices.found.empty() && !devices.searching())
        warning_text(tr(app, Text::SdrNoDevices));
    if (devices.found.empty()) return;
    // The box is as tall as its devices up to six: three devices give three rows, ten give six and
    // the rest scroll.
    const float rows = static_cast<float>(std::min<size_t>(devices.found.size(), 6));
    if (!ImGui::BeginListBox("##sdr_devices",
                             ImVec2(-1.0f, rows * ImGui::GetTextLineHeightWithSpacing() + 8.0f)))
        return;
    for (size_t i = 0; i < devices.found.size(); ++i) {
        const SdrDeviceInfo& device = devices.found[i];
        // The index keeps two devices with the same label apart, since the toolkit tells items
        // apart by label within an ID scope.
        ImGui::PushID(static_cast<int>(i));
        const char* label = device.label.empty() ? device.arguments.c_str() : device.label.c_str();
        if (ImGui::Selectable(label, device.arguments == app.settings.sdr_device))
            choose_sdr_device(app.settings, device);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", device.arguments.c_str());
        ImGui::PopID();
    }
    ImGui::EndListBox();
}

// The rates the chosen device offers, or a field for any rate where it gives no list.
void rate_field(AppState& app, const SdrDeviceInfo* device) {
    uint32_t& rate = app.settings.sdr_rate_hz;
    // With no matching device, as when the arguments were typed by hand, the list is empty and any
    // rate can be entered.
    const std::vector<double> rates = device ? skimmable_rates(*device) : std::vector<double>{};
    ImGui::SetNextItemWidth(kFieldWidth);
    if (rates.empty()) {
        ImGui::InputScalar("##sdr_rate", ImGuiDataType_U32, &rate, nullptr, nullptr, "%u Hz");
        return;
    }
    // The stored rate is shown even when the device does not offer it; it changes only when
    // another one is picked.
    const std::string shown = std::to_string(rate) + " Hz";
    if (!ImGui::BeginCombo("##sdr_rate", shown.c_str())) return;
    for (const double offered : rates) {
        // Offered rates are rounded before comparing, so 2399999.6 counts as 2400000 and matches a
        // stored whole number.
        const auto hz = static_cast<uint32_t>(std::lround(offered));
        if (ImGui::Selectable((std::to_string(hz) + " Hz").c_str(), hz == rate)) rate = hz;
    }
    ImGui::EndCombo();
}

void tuning_fields(AppState& app, const SdrDeviceInfo* device) {
    if (!begin_form_grid("sdr_tuning")) return;
    Settings& s = app.settings;
    label_cell(tr(app, Text::SdrArguments));
    ImGui::SetNextItemWidth(kFieldWidth);
    ImGui::InputText("##sdr_arguments", &s.sdr_device);
    label_cell(tr(app, Text::SdrCentre));
    ImGui::SetNextItemWidth(kFieldWidth);
    ImGui::InputFloat("##sdr_centre", &s.sdr_center_khz, 0.0f, 0.0f, "%.3f");
    label_cell(tr(app, Text::SdrRate));
    rate_field(app, device);
    label_cell(tr(app, Text::SdrGain));
    ImGui::Checkbox(tr(app, Text::SdrAutomaticGain), &s.sdr_auto_gain);
    if (!s.sdr_auto_gain) {
        ImGui::SameLine();
        // The last item is the checkbox, so the gain field takes what it leaves of the column: a
        // checkbox 100 wide leaves 160.
        ImGui::SetNextItemWidth(kFieldWidth - ImGui::GetItemRectSize().x);
        ImGui::InputFloat("##sdr_gain", &s.sdr_gain_db, 1.0f, 5.0f, "%.1f");
    }
    end_form_grid();
}

// What the running SDR is doing: receiving, or why not and that it is tried again.
void running_state(const AppState& app) {
    const auto* input = std::get_if<SdrInput>(&app.source);
    if (input == nullptr) return;
    // A failure is shown ahead of the opening state, and only with neither of them is the SDR
    // reported as receiving.
    if (input->failure) return warning_text(sdr_failure_text(app, *input));
    if (input->opening.valid()) return ImGui::TextDisabled("%s", tr(app, Text::SdrOpening));
    char overruns[64];
    // The translated format must take one unsigned long long; text beyond the buffer is cut off.
    std::snprintf(overruns, sizeof overruns, tr(app, Text::SdrOverruns),
                  static_cast<unsigned long long>(sdr_overruns(*input)));
    ImGui::TextWrapped("%s %s, %s", tr(app, Text::SdrReceiving), app.source_label.c_str(),
                       overruns);
}

} // namespace

void open_sdr_window(AppState& app, OpenWindows& windows) {
    windows.sdr = true;
    search_sdr_devices(windows.sdr_devices, app.services);
}

bool show_sdr_window_body(AppState& app, SdrDeviceSearch& devices) {
    follow_sdr_search(devices);
    device_list(app, devices);
    // Looked up after the list is drawn, so a device clicked in this frame already sets the rates
    // offered below.
    const SdrDeviceInfo* device = sdr_device_named(devices, app.settings.sdr_device);
    tuning_fields(app, device);
    running_state(app);
    // Checked after the fields, so an edit made in this frame enables or disables Start at once.
    const std::optional<Text> problem = sdr_settings_problem(app.settings);
    if (problem) warning_text(tr(app, *problem));
    ImGui::BeginDisabled(problem.has_value());
    const bool start = ImGui::Button(tr(app, Text::Start));
    ImGui::EndDisabled();
    return start && !problem;
}

} // namespace velkor
