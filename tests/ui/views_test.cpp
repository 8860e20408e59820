// The views driven through the toolkit without a window: pointer gestures on the waterfall,
// the oscillogram and the received text, and word picking.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/sample_rate.h"
#include "engine_access.h"
#include "ui/command_fixture.h"
#include "ui/headless.h"
#include "ui/panels.h"
#include "ui/screen_text.h"
#include "ui/views/views.h"
#include "ui/views/waterfall_view.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/widgets.h"

namespace velkor {
namespace {

constexpr float kBin = 5.383301f;

// Where the views lie in the frame just drawn, from the central panel's position.
struct Geometry {
    float left, top, width, height, spectrum_height;

    float x_of(float hz) const { return left + (hz - 172.26563f) / 2831.6162f * width; }
    float scale_middle() const { return top + spectrum_height + 10.0f; }
    float waterfall_middle() const { return top + (spectrum_height + 20.0f + height) / 2.0f; }
    float oscillogram_top() const { return top + height + 6.0f; }
};

Geometry geometry() {
    const ImGuiWindow* central = ImGui::FindWindowByName("central");
    Geometry g{};
    g.left = central->Pos.x + 10.0f;
    g.top = central->Pos.y + 10.0f;
    g.width = central->Size.x - 20.0f;
    g.height = std::clamp(0.45f * g.width, 200.0f, 440.0f);
    g.spectrum_height = std::max(0.36f * g.height, 70.0f);
    return g;
}

struct ViewsTest : ::testing::Test {
    test::HeadlessApp headless;
    AppState& app = *headless.app;
    WaterfallState& waterfall = headless.ui.waterfall;
    Geometry g;

    void SetUp() override {
        // The top panels size themselves from their content in the first frame.
        headless.frame();
        headless.frame();
        g = geometry();
    }
};

TEST_F(ViewsTest, WaterfallClickTunesAndSnapsToThePeak) {
    // A click 10 Hz beside the 1040 Hz station snaps onto its strongest bin.
    headless.click(ImVec2(g.x_of(1030.0f), g.waterfall_middle()));
    EXPECT_NEAR(app.engine->rx_freq_hz(), 1039.0f, kBin);
    EXPECT_FLOAT_EQ(app.engine->rx_freq_hz() / kBin, std::round(app.engine->rx_freq_hz() / kBin));
    EXPECT_FLOAT_EQ(app.engine->afc_center_hz(), app.engine->rx_freq_hz());
}

// Feeds the engine `frames` frames of a tone, one block a frame.
void feed_tone(test::HeadlessApp& headless, int frames, float start_hz, float step_hz) {
    std::vector<float> block(3 * 512);
    double phase = 0.0;
    for (int frame = 0; frame < frames; ++frame) {
        const double hz = start_hz + step_hz * frame;
        for (float& sample : block) {
            phase += 2.0 * 3.14159265358979 * hz / kSampleRateHz;
            sample = 0.5f * static_cast<float>(std::sin(phase));
        }
        headless.app->engine->process_block(block);
        headless.frame();
    }
}

// New spectrum rows reach the texture as one or two pixel rows each, around the ring of the
// picture's height and past its end, and the image stays what a full redraw of the same rows
// gives.
TEST_F(ViewsTest, WaterfallSendsOnlyNewRowsAndMatchesAFullRedraw) {
    int full_uploads = 0;
    std::vector<int> rows_sent;
    app.services.textures.upload = [&](TextureId id, const RgbaImage&) {
        ++full_uploads;
        return id == 0 ? TextureId{7} : id;
    };
    app.services.textures.update_rows = [&](TextureId id, const RgbaImage&, int first, int rows) {
        EXPECT_EQ(id, waterfall.texture);
        for (int row = first; row < first + rows; ++row) rows_sent.push_back(row);
    };
    app.pacing.running = false; // only the rows fed below
    waterfall.rows_drawn.reset();
    headless.frame();
    ASSERT_EQ(full_uploads, 1);

    // A tone that climbs from frame to frame, so every row differs from its neighbours.
    const uint64_t first_row = app.engine->spectrum().rows_made();
    feed_tone(headless, 100, 400.0f, 20.0f);
    const SpectrumAnalyzer& spectrum = app.engine->spectrum();
    const int height = waterfall.picture.height;
    EXPECT_EQ(full_uploads, 1);
    // The picture is a little taller than the rows it shows: some rows take two pixel rows.
    ASSERT_GT(height, kWaterfallRows);
    ASSERT_EQ(rows_sent.size(), pixel_rows_before(spectrum.rows_made(), height) -
                                    pixel_rows_before(first_row, height));
    ASSERT_GT(rows_sent.size(), spectrum.rows_made() - first_row);
    ASSERT_GT(rows_sent.size(), static_cast<size_t>(height));
    // Each new pixel row goes one above the previous one, wrapping from the top to the bottom.
    for (size_t i = 1; i < rows_sent.size(); ++i)
        EXPECT_EQ(rows_sent[i], (rows_sent[i - 1] + height - 1) % height) << i;

    RgbaImage redrawn;
    render_waterfall(spectrum, app.settings.wf_min_db, app.settings.wf_range_db,
                     build_palette_table(palette_stops(app.settings.palette)), waterfall.picture,
                     redrawn);
    EXPECT_TRUE(waterfall.image.pixels == redrawn.pixels);
}

// The picture holds one texel per pixel of the block, and a steady tone shows in the column
// under its frequency on the scale, whole band or zoomed in around it.
TEST_F(ViewsTest, WaterfallToneLandsInTheColumnOfItsFrequency) {
    struct Case {
        uint32_t zoom;
        float tone_hz;
    };
    for (const Case& c : {Case{1, 1500.0f}, Case{1, 600.0f}, Case{4, 1620.0f}}) {
        SCOPED_TRACE(c.zoom);
        app.settings.zoom = c.zoom;
        app.engine->set_rx_freq(1500.0f, false);
        app.pacing.running = false;
        feed_tone(headless, 40, c.tone_hz, 0.0f);
        const FrequencyRange range = visible_range(app.engine->rx_freq_hz(), c.zoom);
        const WaterfallPicture& picture = waterfall.picture;
        EXPECT_EQ(picture.width, static_cast<int>(std::lround(g.width)));
        EXPECT_FLOAT_EQ(picture.left_hz, range.left);
        EXPECT_FLOAT_EQ(picture.right_hz, range.right);
        ASSERT_EQ(waterfall.image.width, picture.width);
        // The newest row: the middle of its brightest pixels (a strong tone saturates a few).
        const int slot = waterfall_slot(
            pixel_rows_before(app.engine->spectrum().rows_made(), picture.height) - 1,
            picture.height);
        const uint8_t* row = waterfall.image.pixels.data() +
                             static_cast<size_t>(slot) * static_cast<size_t>(picture.width) * 4;
        int first = 0, last = 0, best = -1;
        for (int x = 0; x < picture.width; ++x) {
            const int sum = row[4 * x] + row[4 * x + 1] + row[4 * x + 2];
            if (sum > best) best = sum, first = x;
            if (sum == best) last = x;
        }
        const float brightest = (first + last) / 2.0f;
        const float expected = (c.tone_hz - range.left) / (range.right - range.left) *
                               static_cast<float>(picture.width);
        // Within a bin's width in pixels (the tone falls between bin centres).
        EXPECT_NEAR(brightest, expected,
                    kBin / (range.right - range.left) * static_cast<float>(picture.width) + 1.0f);
    }
}

TEST_F(ViewsTest, ClickInTheScaleStripTunesWithoutSnapping) {
    const float x = g.x_of(1030.0f);
    headless.click(ImVec2(x, g.scale_middle()));
    // Within a pixel's worth of Hz of the pointer (the toolkit rounds positions), and not
    // moved to the bin centre of the strong station beside it.
    EXPECT_NEAR(app.engine->rx_freq_hz(), 1030.0f, 2831.6162f / g.width * 1.5f);
    EXPECT_GT(std::fabs(app.engine->rx_freq_hz() - 1038.977f), 1.0f);
    EXPECT_FLOAT_EQ(app.engine->afc_center_hz(), app.engine->rx_freq_hz());
}

TEST_F(ViewsTest, RightClickAndCtrlClickSetTheTxMarkerOnly) {
    const float rx = app.engine->rx_freq_hz();
    headless.click(ImVec2(g.x_of(1500.0f), g.waterfall_middle()), 1);
    ASSERT_TRUE(app.tx_marker);
    EXPECT_NEAR(*app.tx_marker, 1500.0f, 3.0f);

    ImGui::GetIO().KeyCtrl = true;
    headless.click(ImVec2(g.x_of(2000.0f), g.waterfall_middle()));
    ImGui::GetIO().KeyCtrl = false;
    EXPECT_NEAR(*app.tx_marker, 2000.0f, 3.0f);
    EXPECT_EQ(app.engine->rx_freq_hz(), rx);
}

TEST_F(ViewsTest, ShiftDragSetsTheSquelchLevelWithinItsLimits) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyShift = true;
    headless.move_to(ImVec2(g.x_of(800.0f), g.top + 60.0f));
    io.MouseDown[0] = true;
    headless.frame();
    headless.move_to(ImVec2(g.x_of(800.0f), g.top + g.height + 200.0f)); // far below the block
    EXPECT_FLOAT_EQ(app.settings.squelch_db, -120.0f);
    headless.move_to(ImVec2(g.x_of(800.0f), g.top - 300.0f)); // far above
    EXPECT_FLOAT_EQ(app.settings.squelch_db, 0.0f);
    const float y = g.top + g.spectrum_height - 0.5f * (g.spectrum_height - 6.0f);
    headless.move_to(ImVec2(g.x_of(800.0f), y));        // halfway up the spectrum band: -95 + 35
    EXPECT_NEAR(app.settings.squelch_db, -60.0f, 0.6f); // within a pixel
    EXPECT_FLOAT_EQ(app.engine->settings().squelch_db, app.settings.squelch_db);
    io.MouseDown[0] = false;
    io.KeyShift = false;
    headless.frame();
    EXPECT_FLOAT_EQ(app.engine->rx_freq_hz(), 700.0f); // a squelch drag does not tune
}

TEST_F(ViewsTest, WheelStepsOneBinPerFortyPoints) {
    const struct {
        float notches;
        float bins;
        float remainder;
    } cases[] = {{3.0f, 3.0f, 0.0f}, {1.25f, 1.0f, 10.0f}, {-2.0f, -2.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notches);
        app.engine->set_rx_freq(1000.0f, true);
        waterfall.wheel_accumulator = 0.0f;
        headless.move_to(ImVec2(g.x_of(1500.0f), g.waterfall_middle()));
        ImGui::GetIO().MouseWheel = c.notches;
        headless.frame();
        EXPECT_NEAR(app.engine->rx_freq_hz(), 1000.0f + c.bins * kBin, 0.001f);
        EXPECT_FLOAT_EQ(waterfall.wheel_accumulator, c.remainder);
        EXPECT_FLOAT_EQ(app.engine->afc_center_hz(), app.engine->rx_freq_hz());
    }
}

TEST_F(ViewsTest, OscillogramClickSetsTheManualThresholdOrTheNoiseLimit) {
    const ImVec2 bottom_margin(g.x_of(1500.0f), g.oscillogram_top() + 74.0f - 6.0f);
    app.settings.auto_threshold = false;
    app.settings.manual_threshold = 0.3f;
    headless.click(bottom_margin);
    EXPECT_FLOAT_EQ(app.settings.manual_threshold, 0.0f);

    app.settings.auto_threshold = true;
    headless.click(ImVec2(bottom_margin.x, g.oscillogram_top() + 12.0f)); // full scale
    EXPECT_TRUE(app.settings.noise_limit_on);
    EXPECT_NEAR(app.settings.noise_limit, headless.ui.oscillogram.scale,
                headless.ui.oscillogram.scale * 0.1f);
    ASSERT_TRUE(app.engine->settings().params.noise_limit);
    EXPECT_FLOAT_EQ(*app.engine->settings().params.noise_limit, app.settings.noise_limit);
}

// The received-text body: its child window and the width of one monospace character.
struct TextArea {
    ImVec2 origin;
    float character;
};

TextArea text_area(const AppState& app, const AppFonts& fonts) {
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::string_view(window->Name).find("received_text") != std::string_view::npos)
            return {ImVec2(window->Pos.x + 8.0f, window->Pos.y + 8.0f),
                    text_size(fonts.mono, app.settings.font_size_pt, "M").x};
    ADD_FAILURE() << "no received-text window";
    return {};
}

TEST_F(ViewsTest, ClickOnACallsignFillsTheFormAndOpensTheLog) {
    EngineTestAccess::text(*app.engine) = "CQ DE QQ0QQQ K ";
    app.settings.show_side = false;
    headless.frame();
    const TextArea area = text_area(app, headless.ui.fonts);
    headless.click(ImVec2(area.origin.x + 8.5f * area.character, area.origin.y + 5.0f));
    EXPECT_EQ(app.qso_form.call, "QQ0QQQ");
    EXPECT_TRUE(app.settings.show_side);
    EXPECT_EQ(headless.ui.side.tab, SideTab::Log);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "QQ0QQQ → registro");
    EXPECT_STREQ(ImGui::GetClipboardText(), "QQ0QQQ");
}

TEST_F(ViewsTest, RightClickOpensTheWordMenuWhoseActionsFillTheForm) {
    EngineTestAccess::text(*app.engine) = "NAME HANS QTH BERLIN ";
    headless.frame();
    const TextArea area = text_area(app, headless.ui.fonts);
    headless.click(ImVec2(area.origin.x + 6.5f * area.character, area.origin.y + 5.0f), 1);
    EXPECT_EQ(headless.ui.text_panel.context_word, "HANS");
    EXPECT_TRUE(ImGui::IsPopupOpen("word_menu", ImGuiPopupFlags_AnyPopupId));
    pick_word(app, headless.ui, headless.ui.text_panel.context_word, "name");
    EXPECT_EQ(app.qso_form.name, "HANS");
}

TEST_F(ViewsTest, ClicksOnABlankOrPastTheLineEndPickTheNeighbouringWord) {
    app.pacing.running = false;
    EngineTestAccess::text(*app.engine) = "CQ DE QQ0QQQ K\nTU";
    headless.frame();
    const TextArea area = text_area(app, headless.ui.fonts);
    headless.click(ImVec2(area.origin.x + 12.5f * area.character, area.origin.y + 5.0f));
    EXPECT_EQ(app.qso_form.call, "QQ0QQQ");
    headless.click(ImVec2(area.origin.x + 30.5f * area.character, area.origin.y + 5.0f), 1);
    EXPECT_EQ(headless.ui.text_panel.context_word, "K");
    EXPECT_TRUE(ImGui::IsPopupOpen("word_menu", ImGuiPopupFlags_AnyPopupId));
}

// "Pulisci" empties the received text and every skimmer channel's, and the frame of the click
// already shows the panel empty.
TEST_F(ViewsTest, ClearEmptiesEveryTextAndShowsItAtOnce) {
    app.pacing.running = false;
    const auto channel_text = [&] {
        std::string all;
        for (const SkimmerChannel& channel : app.engine->skimmer_channels()) all += channel.text;
        return all;
    };
    ASSERT_FALSE(app.engine->text().empty());
    ASSERT_FALSE(channel_text().empty()); // the demo band's stations
    ASSERT_TRUE(test::click_text(headless, "Pulisci", "central"));
    EXPECT_TRUE(test::shows("In ascolto", "received_text")) << test::screen_dump("central");
    EXPECT_EQ(app.engine->text(), "");
    EXPECT_EQ(channel_text(), "");
}

TEST(ScaleLabel, IsCentredOnItsTickUnlessAnEdgeOfTheBlockWouldCutIt) {
    const struct {
        float tick_x, width, left;
    } cases[] = {
        {500.0f, 20.0f, 490.0f}, // centred
        {995.0f, 20.0f, 980.0f}, // against the right edge
        {1000.0f, 20.0f, 980.0f},
        {3.0f, 20.0f, 0.0f}, // against the left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick_x);
        EXPECT_FLOAT_EQ(scale_label_left(c.tick_x, c.width, 0.0f, 1000.0f), c.left);
    }
}

TEST_F(ViewsTest, EveryScaleLabelIsDrawnWholeInsideTheBlock) {
    app.pacing.running = false;
    const struct {
        uint32_t zoom;
        float rx;
        std::vector<const char*> labels;
    } cases[] = {
        // The full band ends 3.9 Hz above the 3000 Hz tick.
        {1, 700.0f, {"500", "1000", "2000", "3000"}},
        // A 283 Hz span starting 0.1 Hz below the 1000 Hz tick.
        {10, 999.9f + 2831.6162f / 20.0f, {"1000", "1050"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        app.settings.zoom = c.zoom;
        app.engine->set_rx_freq(c.rx, true);
        headless.frame();
        for (const char* label : c.labels) {
            const std::optional<ImRect> box = test::find_text(label, "central");
            ASSERT_TRUE(box) << label << "\n" << test::screen_dump("central");
            EXPECT_GE(box->Min.x, g.left) << label;
            EXPECT_LE(box->Max.x, g.left + g.width) << label;
        }
    }
}

TEST(PickWord, ChoosesTheActionByTheWordAndFillsTheForm) {
    test::HeadlessApp headless;
    AppState& app = *headless.app;
    app.settings.copy_to_clipboard = false;
    const struct {
        const char* word;
        const char* action;
        std::string QsoForm::*field;
        const char* expected;
    } cases[] = {
        {"DL1ABC", "", &QsoForm::call, "DL1ABC"},   {" 5NN ", "", &QsoForm::rst_r, "599"},
        {"[QQ0QQQ]", "", &QsoForm::call, "QQ0QQQ"}, {"HANS", "name", &QsoForm::name, "HANS"},
        {"ROMA", "qth", &QsoForm::qth, "ROMA"},     {"579", "rst", &QsoForm::rst_r, "579"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        pick_word(app, headless.ui, c.word, c.action);
        EXPECT_EQ(app.qso_form.*c.field, c.expected);
    }
    pick_word(app, headless.ui, "OP", "note");
    pick_word(app, headless.ui, "JOHN", "note");
    EXPECT_EQ(app.qso_form.note, "OP JOHN");

    pick_word(app, headless.ui, "HELLO");
    EXPECT_STREQ(ImGui::GetClipboardText(), "HELLO");
    EXPECT_EQ(app.status_message->text, "Copiato: HELLO");
    app.settings.lang_en = true;
    pick_word(app, headless.ui, "[]");
    EXPECT_EQ(app.status_message->text, "Copiato: HELLO"); // nothing left: nothing happens
}

} // namespace
} // namespace velkor
