// The menu bar: every command of the window that is not bound to a view.
#include <array>
#include <cstdio>
#include <imgui.h>
#include <string>

#include <imgui_internal.h>

#include "app/app_state.h"
#include "app/commands.h"
#include "ui/panels.h"
#include "ui/ui_state.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

// Commands that the menus only record while they are drawn; perform() runs the chosen one after
// the bar is closed. Exit is not among them, because the File menu calls its service directly.
enum class MenuAction {
    None,
    Wav,
    Capture,
    Record,
    Minute,
    Save,
    Clear,
    Folder,
    Card,
    Iq,
    Sdr,
    Demo,
    Practice
};

// Passed through the menus of one frame and filled as they are drawn. Several changed settings
// merge into one flag, so they lead to a single sync at the end.
struct MenuResult {
    MenuAction action = MenuAction::None;
    bool setting_changed = false;
};

// The settings are compared with these values by exact equality. A width in the settings that is
// not listed here leaves every item unmarked until one is chosen.
constexpr std::array<float, 12> kBandwidths = {10,  20,  30,  70,   100,  140,
                                               250, 280, 600, 1000, 2000, 3000};
constexpr std::array<uint32_t, 13> kBurstSpeeds = {5,   10,   25,   50,   100,  200, 300,
                                                   500, 1000, 1500, 2500, 3000, 5000};
constexpr std::array<uint32_t, 5> kZooms = {1, 2, 4, 6, 10};
constexpr std::array<uint32_t, 4> kFileSpeeds = {1, 2, 4, 8};

// The key is part of the label text only and binds nothing. The shortcuts themselves are read in
// read_shortcuts(), so a changed key has to be changed in both places.
std::string with_key(const char* label, const char* key) {
    return std::string(label) + "   " + key;
}

// Leaves the result alone when there is no click, so items drawn later do not wipe an earlier
// choice.
void button(const char* label, MenuAction action, MenuResult& result) {
    if (ImGui::MenuItem(label)) result.action = action;
}

// A radio item that toggles in place: the menu stays open, so the choice shows at once and
// several settings can be changed in one visit.
bool radio_item(const char* label, bool selected) {
    // The flag applies to items created while it is pushed, so it has to surround the MenuItem
    // call and be popped at once; otherwise the items after it would keep the menu open too.
    ImGui::PushItemFlag(ImGuiItemFlags_SelectableDontClosePopup, true);
    const bool clicked = ImGui::MenuItem(label, nullptr, selected);
    ImGui::PopItemFlag();
    return clicked;
}

// A check box item, also leaving the menu open.
bool check_item(const char* label, bool& value) {
    // The value flips only on a click, and the return value says whether it did, so callers can
    // merge it into setting_changed.
    if (!radio_item(label, value)) return false;
    value = !value;
    return true;
}

// A closed menu returns before anything is built. EndMenu belongs only to a BeginMenu that
// returned true, which is why the early return skips it; the other menus follow the same pattern.
void file_menu(AppState& app, MenuResult& result) {
    if (!ImGui::BeginMenu("File")) return;
    button(tr(app, Text::DecodeWavFile), MenuAction::Wav, result);
    // The label follows the engine's state in each frame, so the same item opens or closes the
    // file, also when Alt+L changed that state.
    const std::string capture = app.engine->capture()
                                    ? with_key(tr(app, Text::CloseCaptureFile), "Alt+L")
                                    : with_key(tr(app, Text::OpenCaptureFile), "Alt+L");
    button(capture.c_str(), MenuAction::Capture, result);
    // The |= always evaluates its right side, so the item is drawn even when a change is already
    // noted. A short-circuiting || with the flag first would make it vanish in that frame.
    result.setting_changed |=
        check_item(tr(app, Text::TimeMarksInCapture), app.settings.time_marks);
    const std::string record = app.engine->recording()
                                   ? with_key(tr(app, Text::StopWavRecording), "Alt+V")
                                   : with_key(tr(app, Text::RecordWavAudio), "Alt+V");
    button(record.c_str(), MenuAction::Record, result);
    button(tr(app, Text::SaveLastMinuteOfAudio), MenuAction::Minute, result);
    ImGui::Separator();
    button(with_key(tr(app, Text::SaveText), "Ctrl+S").c_str(), MenuAction::Save, result);
    button(with_key(tr(app, Text::ClearText), "Alt+D").c_str(), MenuAction::Clear, result);
    button(tr(app, Text::OpenDataFolder), MenuAction::Folder, result);
    ImGui::Separator();
    if (ImGui::MenuItem(tr(app, Text::Exit))) app.services.request_close();
    ImGui::EndMenu();
}

void source_menu(AppState& app, MenuResult& result) {
    if (!ImGui::BeginMenu(tr(app, Text::SourceMenu))) return;
    button(tr(app, Text::SoundCardOrMicrophone), MenuAction::Card, result);
    button(tr(app, Text::OpenIqRecording), MenuAction::Iq, result);
    button(tr(app, Text::SdrReceiverEntry), MenuAction::Sdr, result);
    button(tr(app, Text::DemoGenerator), MenuAction::Demo, result);
    button(tr(app, Text::PracticeTypeAndListen), MenuAction::Practice, result);
    // The speed choice is offered only while a file is the source; the other sources show no speed
    // control.
    if (std::holds_alternative<WavFileSource>(app.source) ||
        std::holds_alternative<IqFileInput>(app.source)) {
        ImGui::Separator();
        ImGui::TextDisabled("%s", tr(app, Text::FileSpeed));
        for (const uint32_t factor : kFileSpeeds) {
            const std::string label = "×" + std::to_string(factor);
            // Comparing floats with == is exact here, since 1, 2, 4 and 8 have exact float values
            // and the speed is set from this same list. A radio button, unlike a plain menu item,
            // does not close the menu.
            if (ImGui::RadioButton(label.c_str(), app.pacing.speed == static_cast<float>(factor))) {
                app.pacing.speed = static_cast<float>(factor);
                app.pacing.restart(app.services.now());
            }
        }
    }
    ImGui::EndMenu();
}

// The long lists of the filters close the menu on a choice; the short ones stay open.
enum class OnChoice { CloseMenu, KeepOpen };

// Works for any value type with == and a formatter that returns its label. The labels must differ
// within a list, as the toolkit identifies the items by them. Clicking the value already set also
// counts as a change and causes a sync.
template <class Value, size_t N, class Format>
void radio_list(const std::array<Value, N>& values, Value& setting, Format format,
                OnChoice on_choice, MenuResult& result) {
    for (const Value value : values) {
        const std::string label = format(value);
        const bool clicked = on_choice == OnChoice::KeepOpen
                                 ? radio_item(label.c_str(), setting == value)
                                 : ImGui::MenuItem(label.c_str(), nullptr, setting == value);
        if (clicked) {
            setting = value;
            result.setting_changed = true;
        }
    }
}

void filters_menu(AppState& app, MenuResult& result) {
    if (!ImGui::BeginMenu(tr(app, Text::FiltersMenu))) return;
    Settings& s = app.settings;
    if (ImGui::BeginMenu(tr(app, Text::MainFilter))) {
        // The cast to int drops the decimals that to_string would add to a float: 70 becomes "70
        // Hz", not "70.000000 Hz".
        radio_list(
            kBandwidths, s.bandwidth_hz,
            [](float hz) { return std::to_string(static_cast<int>(hz)) + " Hz"; },
            OnChoice::CloseMenu, result);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(tr(app, Text::BurstFilter))) {
        radio_list(
            kBurstSpeeds, s.burst_lpm, [](uint32_t lpm) { return std::to_string(lpm) + " LPM"; },
            OnChoice::CloseMenu, result);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(tr(app, Text::DecoderMenu))) {
        // The items and their order come from the decoder table, so a row added there appears here
        // without a change to the menu.
        for (const DecoderKindRow& row : decoder_kinds()) {
            if (radio_item(tr(app, row.menu_label), s.decoder == row.kind)) {
                s.decoder = row.kind;
                result.setting_changed = true;
            }
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(tr(app, Text::SoundOutput))) {
        // The labels are held as strings because with_key() returns a temporary, whose characters
        // would be gone before the loop draws them.
        const std::array<std::pair<SoundMode, std::string>, 3> modes = {{
            {SoundMode::Off, tr(app, Text::SoundOff)},
            {SoundMode::Raw, tr(app, Text::SoundWithoutFiltering)},
            {SoundMode::Filtered, with_key(tr(app, Text::SoundFiltered), "Ctrl+F")},
        }};
        for (const auto& [mode, label] : modes) {
            if (radio_item(label.c_str(), s.sound == mode)) {
                s.sound = mode;
                result.setting_changed = true;
            }
        }
        // The slider reports a change in each frame in which dragging moves the value, so the
        // volume is synced during the drag and not just on release.
        result.setting_changed |= ImGui::SliderFloat("Volume", &s.volume, 0.0f, 4.0f, "%.2f");
        ImGui::EndMenu();
    }
    ImGui::EndMenu();
}

// Most choices here are written straight to the settings without asking for a sync; only the zoom
// list reports a change. The central panel reads the palette, the language and the oscillogram
// switch from the settings each time it draws.
void view_menu(AppState& app, MenuResult& result) {
    // One identifier in both languages, so that choosing the language leaves the menu open.
    const std::string title = std::string(tr(app, Text::ViewMenu)) + "###view_menu";
    if (!ImGui::BeginMenu(title.c_str())) return;
    Settings& s = app.settings;
    check_item(tr(app, Text::SidePanel), s.show_side);
    check_item(tr(app, Text::Oscillogram), s.show_osc);
    if (ImGui::BeginMenu("Zoom")) {
        // The label is a ratio: a zoom of 4 reads "1:4".
        radio_list(
            kZooms, s.zoom, [](uint32_t zoom) { return "1:" + std::to_string(zoom); },
            OnChoice::KeepOpen, result);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(tr(app, Text::WaterfallColours))) {
        const std::array<const char*, 4> names = {
            tr(app, Text::PaletteOcean), tr(app, Text::PaletteFire), tr(app, Text::PaletteGreen),
            tr(app, Text::PaletteGrey)};
        // The palette is stored as a position in this list, so the order of the names must match
        // the palettes' numbering. Reordering the names alone would put them on the wrong colours.
        for (uint64_t i = 0; i < names.size(); ++i) {
            // The waterfall repaints in the new colours at once, even while paused.
            if (radio_item(names[i], s.palette == i)) s.palette = i;
        }
        ImGui::EndMenu();
    }
    // The window has to be told as well as the setting changed. check_item() has already flipped
    // the value, so the new state is what gets passed on.
    if (check_item(tr(app, Text::AlwaysOnTop), s.always_on_top))
        app.services.set_always_on_top(s.always_on_top);
    ImGui::Separator();
    // Two items share one flag. Each sets a fixed value instead of flipping it, so clicking the
    // language already in use changes nothing.
    if (radio_item("Italiano", !s.lang_en)) s.lang_en = false;
    if (radio_item("English", s.lang_en)) s.lang_en = true;
    ImGui::EndMenu();
}

void help_menu(AppState& app, OpenWindows& windows) {
    if (!ImGui::BeginMenu(tr(app, Text::HelpMenu))) return;
    if (ImGui::MenuItem(tr(app, Text::QuickGuideAndKeys))) windows.guide = true;
    if (ImGui::MenuItem(tr(app, Text::About))) windows.about = true;
    ImGui::EndMenu();
}

// Called in every frame, and with None when no command was clicked. The switch has no default and
// lists each action, so a compiler that warns about unhandled enumerators can point out a new one.
void perform(AppState& app, OpenWindows& windows, MenuAction action) {
    switch (action) {
    case MenuAction::Wav:
        return choose_wav_file(app);
    case MenuAction::Capture:
        return toggle_capture(app);
    case MenuAction::Record:
        return toggle_recording(app);
    case MenuAction::Minute:
        return save_last_minute(app);
    case MenuAction::Save:
        return save_received_text(app);
    case MenuAction::Clear:
        return app.engine->clear_text();
    case MenuAction::Folder:
        return open_data_folder(app);
    case MenuAction::Card:
        return start_card(app);
    case MenuAction::Iq:
        return choose_iq_file(app);
    case MenuAction::Sdr:
        return open_sdr_window(app, windows);
    case MenuAction::Demo:
        return start_demo(app);
    case MenuAction::Practice:
        // Practice needs both steps: the source is started first, then its window is marked open.
        start_practice(app);
        windows.practice = true;
        return;
    case MenuAction::None:
        return;
    }
}

} // namespace

float show_menu_bar(AppState& app, OpenWindows& windows) {
    MenuResult result;
    // Returned as it stands when the bar is not shown, and used as the lower limit when it is, so
    // the caller always gets a height of at least 20.
    float height = 20.0f;
    // The padding stays pushed until all menus are drawn, while the two colours are popped right
    // after the bar begins and so do not reach the menus. Each push is undone whether or not the
    // bar is shown.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, 4.0f));
    // The window clears the bar's area to its colour: neither the bar's window nor the bar
    // itself needs to fill it again.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, rgb(kPanelBackground, 0));
    ImGui::PushStyleColor(ImGuiCol_MenuBarBg, rgb(kPanelBackground, 0));
    const bool shown = ImGui::BeginMainMenuBar();
    ImGui::PopStyleColor(2);
    if (shown) {
        file_menu(app, result);
        source_menu(app, result);
        filters_menu(app, result);
        view_menu(app, result);
        if (ImGui::MenuItem(tr(app, Text::Settings))) {
            windows.settings = true;
            windows.device_names.reset(); // the window lists the devices afresh
        }
        help_menu(app, windows);
        height = std::max(ImGui::GetWindowSize().y, 20.0f);
        ImGui::EndMainMenuBar();
    }
    ImGui::PopStyleVar();
    // Runs after the bar has ended and the styles are restored, so no command starts in the middle
    // of an open menu. The sync comes last and covers whatever the menus marked as changed in this
    // frame.
    perform(app, windows, result.action);
    if (result.setting_changed) sync_settings(app);
    return height;
}

} // namespace velkor
