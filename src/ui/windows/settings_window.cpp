// The settings window: devices, start source, tuning, detector, waterfall and the save button.
#include <algorithm>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/app_state.h"
#include "app/radio.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/widgets.h"
#include "ui/windows/windows.h"

namespace velkor {

namespace {

// Draws the settings window section by section, each a heading over a two-column table whose
// widgets write straight into the application's settings. Changes that need more than a stored
// value raise flags in one SettingsRequests, which goes through the sections and back to the
// caller. The waterfall is the exception: it drops its drawn rows itself. The save button is read
// after all the sections, so the settings already hold the edits of the same frame.
void heading(const char* text, const AppFonts& fonts) {
    ImGui::PushFont(font_at(fonts.bold, 15.0f));
    ImGui::TextUnformatted(text);
    ImGui::PopFont();
}

// A device list: "Default" (the empty name) first, then every device; a click stores the
// name and asks for the device to be opened again, even when it was already chosen.
bool device_combo(AppState& app, const char* id, std::string& device,
                  const std::vector<std::string>& names) {
    const char* default_label = tr(app, Text::DefaultDevice);
    bool clicked = false;
    ImGui::SetNextItemWidth(280.0f);
    // EndCombo may follow only a BeginCombo that returned true, hence the early return. The closed
    // combo shows the stored name even when no device in the list bears it.
    if (!ImGui::BeginCombo(id, device.empty() ? default_label : device.c_str())) return false;
    if (ImGui::Selectable(default_label, device.empty())) {
        device.clear();
        clicked = true;
    }
    for (const std::string& name : names) {
        if (ImGui::Selectable(name.c_str(), device == name)) {
            device = name;
            clicked = true;
        }
    }
    ImGui::EndCombo();
    return clicked;
}

void audio_section(AppState& app, const DeviceLists& devices, SettingsRequests& requests,
                   const AppFonts& fonts) {
    heading("Audio", fonts);
    if (!begin_form_grid("audio")) return;
    Settings& s = app.settings;
    label_cell(tr(app, Text::InputCard));
    requests.restart_input |= device_combo(app, "##input_device", s.input_device, devices.inputs);
    label_cell(tr(app, Text::InputChannel));
    const char* channels[] = {"Mono", tr(app, Text::LeftChannel), tr(app, Text::RightChannel)};
    for (uint8_t channel = 0; channel < 3; ++channel) {
        if (channel > 0) ImGui::SameLine();
        if (ImGui::RadioButton(channels[channel], s.input_channel == channel)) {
            s.input_channel = channel;
            requests.restart_input = true;
        }
    }
    label_cell(tr(app, Text::OutputCard));
    requests.reopen_output |=
        device_combo(app, "##output_device", s.output_device, devices.outputs);
    label_cell(tr(app, Text::AtStartUse));
    if (ImGui::RadioButton(tr(app, Text::SoundCard), s.start_source == 0)) s.start_source = 0;
    ImGui::SameLine();
    if (ImGui::RadioButton(tr(app, Text::DemoGeneratorShort), s.start_source == 1))
        s.start_source = 1;
    ImGui::SameLine();
    if (ImGui::RadioButton(tr(app, Text::SdrReceiverTitle), s.start_source == 2))
        s.start_source = 2;
    end_form_grid();
}

void tuning_section(AppState& app, SettingsRequests& requests, const AppFonts& fonts) {
    heading(tr(app, Text::Tuning), fonts);
    if (!begin_form_grid("tuning")) return;
    Settings& s = app.settings;
    label_cell(tr(app, Text::LocalAfcDeviation));
    requests.settings_changed |= ImGui::SliderFloat("##afc_local", &s.afc_local_hz, 5.0f, 200.0f,
                                                    "%.0f Hz", ImGuiSliderFlags_AlwaysClamp);
    label_cell(tr(app, Text::GlobalAfcDeviation));
    requests.settings_changed |= ImGui::SliderFloat("##afc_global", &s.afc_global_hz, 20.0f, 800.0f,
                                                    "%.0f Hz", ImGuiSliderFlags_AlwaysClamp);
    label_cell("");
    requests.settings_changed |= ImGui::Checkbox(tr(app, Text::AfcAtClick), &s.afc_at_click);
    label_cell("");
    ImGui::Checkbox(tr(app, Text::WheelTuning), &s.wheel_tuning);
    end_form_grid();
}

void detector_section(AppState& app, SettingsRequests& requests, const AppFonts& fonts) {
    heading(tr(app, Text::Detector), fonts);
    if (!begin_form_grid("detector")) return;
    Settings& s = app.settings;
    label_cell("");
    requests.settings_changed |=
        wrapping_checkbox(tr(app, Text::ManualAutoThresholdLimit), s.noise_limit_on);
    label_cell("Squelch");
    requests.settings_changed |= ImGui::SliderFloat("##squelch_db", &s.squelch_db, -120.0f, 0.0f,
                                                    "%.0f dB", ImGuiSliderFlags_AlwaysClamp);
    end_form_grid();
}

void waterfall_section(AppState& app, const AppFonts& fonts) {
    heading(tr(app, Text::Waterfall), fonts);
    if (!begin_form_grid("waterfall")) return;
    Settings& s = app.settings;
    // The waterfall repaints its whole picture in the new colours.
    label_cell(tr(app, Text::BlackLevel));
    ImGui::SliderFloat("##wf_min_db", &s.wf_min_db, -140.0f, -30.0f, "%.0f dB",
                       ImGuiSliderFlags_AlwaysClamp);
    label_cell(tr(app, Text::Contrast));
    ImGui::SliderFloat("##wf_range_db", &s.wf_range_db, 20.0f, 100.0f, "%.0f dB",
                       ImGuiSliderFlags_AlwaysClamp);
    end_form_grid();
}

// The pitch counts from the next frame; where the radio reports its own, that one counts.
void cw_pitch_row(AppState& app) {
    label_cell(tr(app, Text::CwPitch));
    int pitch = static_cast<int>(std::min<uint32_t>(app.settings.cw_pitch_hz, kHighestCwPitchHz));
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::InputInt("##cw_pitch", &pitch, 10, 50))
        app.settings.cw_pitch_hz = static_cast<uint32_t>(std::clamp<int>(
            pitch, static_cast<int>(kLowestCwPitchHz), static_cast<int>(kHighestCwPitchHz)));
    if (app.rig.state == RigState::Connected && app.rig.cw_pitch_hz) {
        ImGui::SameLine();
        ImGui::TextDisabled(tr(app, Text::RadioCwPitch), *app.rig.cw_pitch_hz);
    }
}

// The radio's daemon: the link follows a switch at once and an address once it is edited.
void radio_section(AppState& app, SettingsRequests& requests, const AppFonts& fonts) {
    heading("Radio", fonts);
    if (!begin_form_grid("radio")) return;
    Settings& s = app.settings;
    label_cell("");
    requests.rig_changed |= ImGui::Checkbox(tr(app, Text::ReadFrequencyFromRadio), &s.rig);
    label_cell(tr(app, Text::RigHost));
    ImGui::SetNextItemWidth(200.0f);
    ImGui::InputText("##rig_host", &s.rig_host);
    requests.rig_changed |= ImGui::IsItemDeactivatedAfterEdit();
    label_cell(tr(app, Text::RigPort));
    int port = s.rig_port;
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::InputInt("##rig_port", &port, 0, 0))
        s.rig_port = static_cast<uint16_t>(std::clamp(port, 1, 65535));
    requests.rig_changed |= ImGui::IsItemDeactivatedAfterEdit();
    cw_pitch_row(app);
    end_form_grid();
}

// What the server is doing, for as long as the window is open: where it listens, or why it
// cannot.
void spot_server_state(const AppState& app) {
    const SpotFeed& feed = app.spot_feed;
    const char* address = feed.place.address.c_str();
    if (feed.server) {
        ImGui::TextWrapped(tr(app, Text::SpotServerListening), address,
                           static_cast<unsigned>(feed.server->port()),
                           static_cast<unsigned>(feed.server->logged_in_count()));
    } else if (feed.error) {
        ImGui::TextWrapped(tr(app, Text::SpotServerNotListening), address,
                           static_cast<unsigned>(feed.place.port),
                           error_text(app, *feed.error).c_str());
    }
}

// What keeps the spots from a logger, or shows them to more people than the user may think.
void spot_warnings(const AppState& app) {
    const Settings& s = app.settings;
    if (s.spot_address != kLocalSpotAddress) warning_text(tr(app, Text::SpotsOpenToNetwork));
    if (s.spot_server && !spots_dial(app)) warning_text(tr(app, Text::SpotsNeedFrequency));
    if (app.spot_feed.call_list_error)
        warning_text(tr(app, Text::CallListFailed) +
                     error_text(app, *app.spot_feed.call_list_error));
}

// The server follows its checkbox from the next frame on, and its address and port once the
// field is confirmed (Enter or leaving it): not at every key, which would bind each prefix of
// a port in turn and drop the loggers every time.
void spot_server_section(AppState& app, SettingsRequests& requests, const AppFonts& fonts) {
    heading(tr(app, Text::SpotServerHeading), fonts);
    if (!begin_form_grid("spot_server")) return;
    Settings& s = app.settings;
    label_cell("");
    ImGui::Checkbox(tr(app, Text::SendSpots), &s.spot_server);
    label_cell(tr(app, Text::StationCall));
    ImGui::SetNextItemWidth(160.0f);
    ImGui::InputText("##station_call", &s.station_call, ImGuiInputTextFlags_CharsUppercase);
    label_cell(tr(app, Text::SpotAddress));
    ImGui::SetNextItemWidth(160.0f);
    ImGui::InputText("##spot_address", &s.spot_address);
    requests.spot_place_changed |= ImGui::IsItemDeactivatedAfterEdit();
    label_cell(tr(app, Text::SpotPort));
    ImGui::SetNextItemWidth(160.0f);
    ImGui::InputScalar("##spot_port", ImGuiDataType_U16, &s.spot_port);
    requests.spot_place_changed |= ImGui::IsItemDeactivatedAfterEdit();
    label_cell(tr(app, Text::DialKhz));
    ImGui::SetNextItemWidth(160.0f);
    if (ImGui::InputFloat("##dial_khz", &s.dial_khz, 0.0f, 0.0f, "%.1f"))
        s.dial_khz = std::max(s.dial_khz, 0.0f);
    label_cell(tr(app, Text::CallList));
    ImGui::SetNextItemWidth(300.0f);
    ImGui::InputText("##call_list", &s.call_list);
    requests.call_list_changed |= ImGui::IsItemDeactivatedAfterEdit();
    label_cell("");
    ImGui::Checkbox(tr(app, Text::SpotCqOnly), &s.spot_cq_only);
    end_form_grid();
    spot_server_state(app);
    spot_warnings(app);
    ImGui::TextWrapped("%s", tr(app, Text::SpotServerHint));
    ImGui::Separator();
}

} // namespace

SettingsRequests show_settings_window_body(AppState& app, const DeviceLists& devices,
                                           const AppFonts& fonts) {
    SettingsRequests requests;
    // The sections scroll inside the window; the save button stays below them, in reach
    // however small the window. The item spacing above it makes its 6 px of space.
    const float footer = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeight();
    if (ImGui::BeginChild("sections", ImVec2(0.0f, -footer))) {
        audio_section(app, devices, requests, fonts);
        tuning_section(app, requests, fonts);
        detector_section(app, requests, fonts);
        waterfall_section(app, fonts);
        radio_section(app, requests, fonts);
        spot_server_section(app, requests, fonts);
        ImGui::Checkbox(tr(app, Text::CopyCaughtWords), &app.settings.copy_to_clipboard);
    }
    ImGui::EndChild();
    requests.save = ImGui::Button(tr(app, Text::SaveSettings));
    return requests;
}

} // namespace velkor
