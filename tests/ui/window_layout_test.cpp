// The main window and the settings window at the initial and at the minimum window size, in
// both languages: every control drawn whole where the user can reach it, and the keys and
// pointer behaviour that close menus, open the guide and keep labels readable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine_access.h"
#include "ui/command_fixture.h"
#include "ui/ui_state.h"
#include "ui/widgets/widgets.h"

namespace velkor {
namespace {

using test::click_text;
using test::CommandTest;
using test::find_all_text;
using test::find_text;
using test::shows;
using test::window_named_like;

struct WindowSize {
    float width, height;
};
constexpr WindowSize kInitialSize{1320.0f, 840.0f};
constexpr WindowSize kMinimumSize{900.0f, 560.0f};

// Where `text` is drawn in windows whose name contains `window`, with the part of the screen
// its window shows: the window's inner area within the display.
struct SeenText {
    ImRect box;
    ImRect shown;
    bool whole() const { return shown.Contains(box); }
};

std::vector<SeenText> seen_texts(std::string_view text, std::string_view window) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    std::vector<SeenText> seen;
    const std::string wanted = test::without_spaces(text);
    for (const test::DrawnText& drawn : test::drawn_texts()) {
        if (drawn.owner.find(window) == std::string::npos) continue;
        const ImGuiWindow* owner = ImGui::FindWindowByName(drawn.owner.c_str());
        if (!owner) continue;
        ImRect shown = owner->InnerClipRect;
        shown.ClipWith(ImRect(ImVec2(0.0f, 0.0f), display));
        for (size_t at = drawn.text.find(wanted); at != std::string::npos;
             at = drawn.text.find(wanted, at + 1)) {
            ImRect box = drawn.boxes[at];
            for (size_t i = at; i < at + wanted.size(); ++i) box.Add(drawn.boxes[i]);
            seen.push_back({box, shown});
        }
    }
    return seen;
}

// The first place `text` is drawn whole and in view, if any.
std::optional<ImRect> whole_in_view(std::string_view text, std::string_view window) {
    for (const SeenText& seen : seen_texts(text, window))
        if (seen.whole()) return seen.box;
    return std::nullopt;
}

struct LayoutCase {
    WindowSize size;
    bool english;
    friend void PrintTo(const LayoutCase& c, std::ostream* out) {
        *out << c.size.width << "x" << c.size.height << (c.english ? " en" : " it");
    }
};

const LayoutCase kLayoutCases[] = {
    {kInitialSize, false}, {kInitialSize, true}, {kMinimumSize, false}, {kMinimumSize, true}};

std::string case_name(const ::testing::TestParamInfo<LayoutCase>& info) {
    return std::to_string(static_cast<int>(info.param.size.width)) + "x" +
           std::to_string(static_cast<int>(info.param.size.height)) +
           (info.param.english ? "English" : "Italian");
}

class WindowLayoutTest : public CommandTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    AppState& start_at_size(bool screenshot_mode = true) {
        AppState& app = screenshot_mode ? start() : start_normal_run();
        app.settings.lang_en = GetParam().english;
        ImGui::GetIO().DisplaySize = ImVec2(GetParam().size.width, GetParam().size.height);
        // The panels and the windows take their sizes from their content in the first frames.
        for (int i = 0; i < 4; ++i) headless->frame();
        return app;
    }
    const char* text(const char* italian, const char* english) const {
        return GetParam().english ? english : italian;
    }
};

using SettingsWindowLayout = WindowLayoutTest;

// Each slider of the settings window, found by the label of its row.
struct SliderRow {
    const char* italian;
    const char* english;
    float Settings::*field;
    const char* unit;
};

constexpr SliderRow kSliders[] = {
    {"Deviazione AFC locale", "Local AFC deviation", &Settings::afc_local_hz, "Hz"},
    {"Deviazione AFC globale", "Global AFC deviation", &Settings::afc_global_hz, "Hz"},
    {"Squelch", "Squelch", &Settings::squelch_db, "dB"},
    {"Livello del nero", "Black level", &Settings::wf_min_db, "dB"},
    {"Contrasto", "Contrast", &Settings::wf_range_db, "dB"},
};

// The save button is in view without scrolling, and every slider can be scrolled into view
// and moved by a click to the right of its value, as on a slider of ordinary width.
TEST_P(SettingsWindowLayout, EverySliderMovesAndTheSaveButtonIsInReach) {
    AppState& app = start_at_size(false);
    headless->ui.windows.settings = true;
    for (int i = 0; i < 4; ++i) headless->frame();

    const char* save_label = text("Salva impostazioni", "Save settings");
    const std::optional<ImRect> save = whole_in_view(save_label, "###settings");
    EXPECT_TRUE(save) << save_label << " not in view\n" << test::screen_dump("###settings");

    const ImGuiWindow* settings = window_named_like("###settings");
    ASSERT_TRUE(settings);
    const ImVec2 over_settings(settings->Pos.x + settings->Size.x / 2.0f,
                               settings->Pos.y + settings->Size.y / 2.0f);
    for (const SliderRow& row : kSliders) {
        const char* label = text(row.italian, row.english);
        SCOPED_TRACE(label);
        // Wheel notches over the window until the row is in view.
        std::optional<ImRect> label_box = whole_in_view(label, "###settings");
        for (int notch = 0; notch < 60 && !label_box; ++notch) {
            headless->move_to(over_settings);
            ImGui::GetIO().MouseWheel = -1.0f;
            headless->frame();
            label_box = whole_in_view(label, "###settings");
        }
        ASSERT_TRUE(label_box) << "never scrolled into view\n" << test::screen_dump("###settings");
        float& value = app.settings.*row.field;
        const std::string value_text =
            std::to_string(static_cast<int>(std::lround(value))) + " " + row.unit;
        std::optional<ImRect> value_box;
        for (const SeenText& seen : seen_texts(value_text, "###settings"))
            if (std::fabs(seen.box.GetCenter().y - label_box->GetCenter().y) < 6.0f)
                value_box = seen.box;
        ASSERT_TRUE(value_box) << value_text << " not drawn whole beside its label\n"
                               << test::screen_dump("###settings");
        EXPECT_TRUE(whole_in_view(value_text, "###settings"));
        const float before = value;
        headless->click(ImVec2(value_box->GetCenter().x + 60.0f, value_box->GetCenter().y));
        EXPECT_GT(value, before) << "a click 60 px right of the value did not move it";
    }

    // The longest checkbox label wraps inside the window, and a click on it toggles the box.
    const char* limit_label =
        text("Limite manuale della soglia automatica (clic sull'oscillogramma)",
             "Manual auto-threshold limit (click the oscillogram)");
    std::optional<ImRect> limit_box = whole_in_view(limit_label, "###settings");
    for (int notch = 0; notch < 60 && !limit_box; ++notch) {
        headless->move_to(over_settings);
        ImGui::GetIO().MouseWheel = 1.0f;
        headless->frame();
        limit_box = whole_in_view(limit_label, "###settings");
    }
    ASSERT_TRUE(limit_box) << "cut or out of reach\n" << test::screen_dump("###settings");
    const bool limit_on = app.settings.noise_limit_on;
    ASSERT_TRUE(click_text(*headless, text("automatica", "auto-threshold"), "###settings"));
    EXPECT_NE(app.settings.noise_limit_on, limit_on);

    // Still in view after the scrolling, and it saves.
    const std::optional<ImRect> save_after = whole_in_view(save_label, "###settings");
    ASSERT_TRUE(save_after) << test::screen_dump("###settings");
    headless->click(save_after->GetCenter());
    EXPECT_EQ(status(), text("Impostazioni salvate", "Settings saved"));
}

INSTANTIATE_TEST_SUITE_P(Window, SettingsWindowLayout, ::testing::ValuesIn(kLayoutCases),
                         case_name);

using MainWindowLayout = WindowLayoutTest;

// The toolbar's controls (with the speed-lock limits shown, its widest state) and the text
// panel's buttons are drawn whole inside the window, and the received text keeps three lines.
TEST_P(MainWindowLayout, ToolbarAndTextPanelFitWithRoomForText) {
    AppState& app = start_at_size();
    app.settings.lock = true;
    headless->frame();
    headless->frame();
    const char* toolbar_labels[] = {text("|| Pausa", "|| Pause"),
                                    "AFC",
                                    "GTM",
                                    "Auto GTM",
                                    text("Soglia auto", "Auto threshold"),
                                    "Squelch",
                                    text("Blocca vel.", "Speed lock"),
                                    "60 LPM",
                                    "200 LPM",
                                    "centra",
                                    text("Riascolta 10 s", "Replay 10 s"),
                                    text("Salva ultimo minuto", "Save last minute"),
                                    text("Registra", "Record")};
    for (const char* label : toolbar_labels)
        EXPECT_TRUE(whole_in_view(label, "toolbar")) << label << "\n"
                                                     << test::screen_dump("toolbar");

    const char* text_buttons[] = {text("Copia tutto", "Copy all"), text("Pulisci", "Clear"),
                                  text("Salva…", "Save…")};
    for (const char* label : text_buttons)
        EXPECT_TRUE(whole_in_view(label, "central")) << label << "\n"
                                                     << test::screen_dump("central");

    const ImGuiWindow* text_area = window_named_like("received_text");
    ASSERT_TRUE(text_area);
    const float size = static_cast<float>(mono_text_size(app.settings.font_size_pt));
    const float line = text_size(headless->ui.fonts.mono, size, "Mg").y;
    EXPECT_GE(text_area->Size.y, 3.0f * line + 16.0f);
    EXPECT_LE(text_area->Pos.y + text_area->Size.y,
              headless->ui.central_area.y + headless->ui.central_area.height);
    // The waterfall block is still there above it.
    EXPECT_TRUE(whole_in_view("Zoom 1:1", "central")) << test::screen_dump("central");
}

INSTANTIATE_TEST_SUITE_P(Window, MainWindowLayout, ::testing::ValuesIn(kLayoutCases), case_name);

using WindowKeysTest = CommandTest;

TEST_F(WindowKeysTest, F1OpensTheQuickGuide) {
    start();
    ASSERT_FALSE(headless->ui.windows.guide);
    headless->press_key(kKeyF1, false, false);
    EXPECT_TRUE(headless->ui.windows.guide);
    EXPECT_TRUE(shows("Alt+A", "###guide")) << test::screen_dump("###guide");
}

// A menu of the menu bar and the word menu of the received text.
TEST_F(WindowKeysTest, EscapeClosesAnOpenMenu) {
    AppState& app = start();
    ASSERT_TRUE(test::open_menu(*headless, "File"));
    ASSERT_TRUE(test::menu_shown());
    headless->press_key(kKeyEscape, false, false);
    EXPECT_FALSE(test::menu_shown());

    app.pacing.running = false;
    EngineTestAccess::text(*app.engine) = "CQ DE IZ0XYZ ";
    headless->frame();
    ASSERT_TRUE(click_text(*headless, "IZ0XYZ", "received_text", 1));
    ASSERT_TRUE(shows("→ Nominativo")) << test::screen_dump();
    headless->press_key(kKeyEscape, false, false);
    EXPECT_FALSE(shows("→ Nominativo"));
    EXPECT_TRUE(app.qso_form.call.empty()); // closing picked nothing
}

// The block's help shows only once the pointer has rested for half a second, and goes away
// when it moves; the frequency under the pointer shows at once.
TEST_F(WindowKeysTest, WaterfallHelpWaitsForThePointerToRest) {
    start();
    const char* help = "Clic: sintonizza";
    const ImVec2 over_waterfall(500.0f, 350.0f);
    headless->move_to(over_waterfall);
    EXPECT_FALSE(shows(help, "##Tooltip"));
    EXPECT_TRUE(shows(" Hz", "central"));
    for (int frame = 0; frame < 12; ++frame) headless->frame(); // 0.39 s still
    EXPECT_FALSE(shows(help, "##Tooltip"));
    for (int frame = 0; frame < 8; ++frame) headless->frame(); // 0.63 s still
    headless->frame(); // a tooltip sizes itself in its first frame
    EXPECT_TRUE(shows(help, "##Tooltip")) << test::screen_dump("##Tooltip");
    headless->move_to(ImVec2(over_waterfall.x + 5.0f, over_waterfall.y));
    EXPECT_FALSE(shows(help, "##Tooltip"));
}

// At zoom 1:4 the channel near the band's right edge would write its text through the zoom
// label; the label stays clear while the other channels keep theirs.
TEST_F(WindowKeysTest, SkimmerLabelsLeaveTheZoomLabelClear) {
    AppState& app = start();
    app.pacing.running = false;
    headless->press_key('3', false, true);
    ASSERT_EQ(app.settings.zoom, 4u);
    ASSERT_GE(app.engine->skimmer_channels().size(), 2u);
    SkimmerChannel* rightmost = nullptr;
    for (SkimmerChannel& channel : EngineTestAccess::skimmer_channels(*app.engine)) {
        channel.text = "QQQQQQQQ";
        const float hz = channel.decoder.frequency_hz();
        if (hz < 1054.0f && (!rightmost || hz > rightmost->decoder.frequency_hz()))
            rightmost = &channel;
    }
    ASSERT_TRUE(rightmost);
    ASSERT_GT(rightmost->decoder.frequency_hz(), 1020.0f); // the demo station at 1040 Hz
    rightmost->text = "ZZZZZZZZ";
    headless->frame();

    const std::optional<ImRect> zoom = find_text("Zoom 1:4", "central");
    ASSERT_TRUE(zoom) << test::screen_dump("central");
    for (const ImRect& label : find_all_text("ZZZ", "central"))
        EXPECT_FALSE(label.Overlaps(*zoom)) << "a skimmer label runs through the zoom label";
    EXPECT_TRUE(shows("QQQQQQQQ", "central")) << "the other channels lost their labels";
}

} // namespace
} // namespace velkor
