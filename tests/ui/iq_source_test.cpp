// An I/Q recording opened from the Source menu, driven headless by the wall clock: the band
// is skimmed as it plays, the waterfall's scale reads radio kHz, the skimmer list holds the
// band's stations at their radio frequencies, busiest first, and the file's end goes idle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/radio.h"
#include "platform/file_io.h"
#include "ui/command_fixture.h"

namespace velkor {
namespace {

using namespace test;

// Eight stations over 48 kHz around 7030 kHz (the centre in the file's name); the strongest
// stand 2640, 7920 and 18480 Hz from the centre.
std::string simulated_band(const TempDir& dir, int seconds) {
    const std::string path = (dir / "band_7030kHz.wav").string();
    const std::string command = std::string(VELKOR_SIMULATE_IQ_PATH) +
                                " --stations 8 --rate 48000 --seed 7 --seconds " +
                                std::to_string(seconds) + " '" + path + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

using IqSourceTest = CommandTest;

TEST_F(IqSourceTest, SkimsTheBandInRealTimeAndListsItsStationsAtTheirRadioFrequencies) {
    const std::string band = simulated_band(data, 12);
    AppState& app = start_normal_run();
    app.settings.show_side = true;
    dialogs->choose(band);
    ASSERT_TRUE(open_menu(*headless, "Sorgente"));
    headless->frame();
    ASSERT_TRUE(click_text(*headless, "Apri registrazione I/Q…", "##Menu_00"));
    headless->frame();
    ASSERT_EQ(dialogs->opens.size(), 1u);
    ASSERT_NE(iq_reception(app.source), nullptr) << status();
    EXPECT_EQ(std::string(shown_source_label(app)), "I/Q: band_7030kHz.wav");

    // Eight seconds of frames: the recording has played that far, no further.
    for (int i = 0; i < 267; ++i) headless->frame();
    const IqReception& reception = *iq_reception(app.source);
    EXPECT_NEAR(static_cast<double>(reception.source.position()), 8.0 * 48000, 0.15 * 48000);
    EXPECT_GT(reception.history.row_count, 70u);

    // The stations keep their order by what they decoded, and stand at their frequencies.
    const std::vector<const SkimmerChannel*> channels = busiest_channels(reception);
    ASSERT_GE(channels.size(), 5u);
    const auto characters = [&](const SkimmerChannel* channel) {
        const auto kept = reception.texts.find(channel->id);
        return kept == reception.texts.end() ? uint64_t{0} : kept->second.characters;
    };
    for (size_t i = 1; i < channels.size(); ++i)
        EXPECT_GE(characters(channels[i - 1]), characters(channels[i])) << i;
    EXPECT_GT(characters(channels.front()), 10u);
    for (const float offset : {-2640.0f, -7920.0f, 18480.0f}) {
        bool found = false;
        for (const SkimmerChannel* channel : channels)
            found |= std::fabs(channel->decoder.frequency_hz() - offset) < 20.0f;
        EXPECT_TRUE(found) << offset;
    }
    // What the window shows: the radio frequencies on the scale and in the list.
    for (const char* text : {"7010", "7030", "7050", "48.0 kHz", "7027.36", "7048.48"})
        EXPECT_TRUE(shows(text)) << text << "\n" << screen_dump();
    // The list's first card is the busiest channel's.
    const std::string busiest = receive_frequency_text(channels.front()->decoder.frequency_hz(),
                                                       dial_in_mode(7030e3, "USB", 0.0));
    const std::optional<ImRect> first_card = find_text("kHz", "skimmer_cards");
    const std::optional<ImRect> busiest_card = find_text(busiest, "skimmer_cards");
    ASSERT_TRUE(first_card && busiest_card) << busiest << "\n" << screen_dump();
    EXPECT_EQ(first_card->Min.y, busiest_card->Min.y) << busiest;

    for (int i = 0; i < 200; ++i) headless->frame();
    EXPECT_TRUE(std::holds_alternative<IdleSource>(app.source));
    EXPECT_EQ(status(), "Fine del file");
}

// Opens the band from the Source menu, as a user does.
void open_band(CommandTest& test, const std::string& band) {
    test.dialogs->choose(band);
    ASSERT_TRUE(open_menu(*test.headless, "Sorgente"));
    test.headless->frame();
    ASSERT_TRUE(click_text(*test.headless, "Apri registrazione I/Q…", "##Menu_00"));
    test.headless->frame();
    ASSERT_NE(iq_reception(test.app().source), nullptr) << test.status();
}

TEST_F(IqSourceTest, AClickOnASignalPutsTheMainDecoderOnItAtItsPitch) {
    const std::string band = simulated_band(data, 40);
    AppState& app = start_normal_run();
    app.settings.show_side = false; // only the waterfall names the main channel's frequency
    ASSERT_NO_FATAL_FAILURE(open_band(*this, band));
    for (int i = 0; i < 130; ++i) headless->frame(); // the channels appear
    // The station 2640 Hz below the centre, found on the scale: 7020 and 7030 kHz are 10 kHz
    // apart; the click lands a little below the scale.
    const std::optional<ImRect> at_7020 = find_text("7020");
    const std::optional<ImRect> at_7030 = find_text("7030");
    ASSERT_TRUE(at_7020 && at_7030) << screen_dump();
    const float pixels_per_hz = (at_7030->GetCenter().x - at_7020->GetCenter().x) / 10000.0f;
    const float pitch_hz = app.engine->rx_freq_hz();
    headless->click(
        ImVec2(at_7030->GetCenter().x - 2640.0f * pixels_per_hz, at_7030->Max.y + 60.0f));
    headless->frame();
    const IqReception& reception = *iq_reception(app.source);
    ASSERT_TRUE(reception.main);
    EXPECT_NEAR(reception.main->offset_hz, -2640.0f, 20.0f);
    EXPECT_EQ(app.engine->rx_freq_hz(), pitch_hz);

    // The main decoder hears the station's words, the oscillogram its keying.
    for (int i = 0; i < 1000; ++i) headless->frame();
    EXPECT_NE(app.engine->text().find("DL6YXK 599 599"), std::string::npos) << app.engine->text();
    EXPECT_TRUE(shows("7027.36")) << "the main channel's marker is not labelled";
    EXPECT_FALSE(app.scope_trace.points().empty());
}

TEST_F(IqSourceTest, AFileThatIsNotAnIqRecordingSaysWhyAndLeavesTheSourceAsItWas) {
    AppState& app = start_normal_run();
    const std::string text_file = (data / "notes_7030kHz.wav").string();
    ASSERT_FALSE(write_whole_file(text_file, "not a recording"));
    open_iq_file(app, text_file);
    EXPECT_EQ(iq_reception(app.source), nullptr);
    EXPECT_NE(status().find("notes_7030kHz.wav: "), std::string::npos) << status();
}

} // namespace
} // namespace velkor
