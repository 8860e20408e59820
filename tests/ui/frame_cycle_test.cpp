// The frame cycle with a WAV file: real-time pacing, end of file, pause, contest capture,
// and the settings saved at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "audio/wav_writer.h"
#include "test_support.h"
#include "ui/headless.h"

namespace velkor {
namespace {

struct FrameCycleTest : ::testing::Test {
    test::TempDir data;
    std::string wav_path;
    std::unique_ptr<test::HeadlessApp> headless;

    void SetUp() override {
        ::unsetenv("APPDATA");
        ::setenv("XDG_DATA_HOME", data.path.c_str(), 1);
        ::setenv("LC_ALL", "it_IT.UTF-8", 1); // the first start's language
        wav_path = (data / "keyed.wav").string();
        ASSERT_FALSE(write_wav_file(wav_path, test::keyed_text("VVV CQ DE DL1ABC 5NN K", 30.0f)));
    }
    AppState& start(std::optional<std::string> wav) {
        headless =
            std::make_unique<test::HeadlessApp>(StartupOptions{std::nullopt, std::move(wav)});
        return *headless->app;
    }
};

TEST_F(FrameCycleTest, FilePlaysInRealTimeAndEndsWithAMessage) {
    AppState& app = start(wav_path);
    ASSERT_TRUE(std::holds_alternative<WavFileSource>(app.source));
    EXPECT_EQ(app.source_label, "File: keyed.wav");
    const size_t length = *std::get<WavFileSource>(app.source).length();

    headless->frame();
    EXPECT_EQ(std::get<WavFileSource>(app.source).position(), 330u); // 30 ms
    headless->now += std::chrono::seconds(5);                        // the window was blocked
    headless->frame();
    EXPECT_EQ(std::get<WavFileSource>(app.source).position(), 330u + 2756u);

    app.pacing.running = false;
    for (int i = 0; i < 20; ++i) headless->frame();
    EXPECT_EQ(std::get<WavFileSource>(app.source).position(), 330u + 2756u);
    app.pacing.running = true;
    headless->frame();
    EXPECT_EQ(std::get<WavFileSource>(app.source).position(), 330u + 2756u + 330u);

    app.pacing.speed = 8.0f;
    while (std::holds_alternative<WavFileSource>(app.source)) headless->frame();
    EXPECT_EQ(std::string(shown_source_label(app)), "Nessuna sorgente");
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Fine del file");
    EXPECT_GT(length, 0u);
    // The file ends right after its last element: the last word comes out all the same.
    EXPECT_EQ(app.engine->text(), "VVV CQ DE DL1ABC 5NN K ");
    EXPECT_TRUE(app.engine->heard().contains("DL1ABC"));
}

// The file stops right after its last element: the decoder still needs the letter and word
// gaps to hand on the last character and the last word.
TEST_F(FrameCycleTest, EndOfFileBringsOutTheLastCharacterAndTheLastWord) {
    const std::string ending_with_call = (data / "call-last.wav").string();
    ASSERT_FALSE(write_wav_file(ending_with_call, test::keyed_text("VVV CQ DE IZ0XYZ", 30.0f)));
    AppState& app = start(ending_with_call);
    app.pacing.speed = 8.0f;
    while (std::holds_alternative<WavFileSource>(app.source)) headless->frame();
    for (int i = 0; i < 5; ++i) headless->frame();
    EXPECT_EQ(app.engine->text(), "VVV CQ DE IZ0XYZ ");
    EXPECT_TRUE(app.engine->heard().contains("IZ0XYZ"));
    EXPECT_EQ(app.engine->input_level_db(), kSilenceLevelDb); // no source: the level of silence
}

// The silence that brings the last word out is no part of the file: the recording, the last
// minute, the waterfall and the skimmer's cards hold the file alone.
TEST_F(FrameCycleTest, EndOfFileSilenceReachesOnlyTheDecoders) {
    AppState& app = start(wav_path);
    const size_t length = *std::get<WavFileSource>(app.source).length();
    ASSERT_FALSE(app.engine->start_recording(data / "during.wav"));
    app.pacing.speed = 8.0f;
    while (std::holds_alternative<WavFileSource>(app.source)) headless->frame();
    for (int i = 0; i < 5; ++i) headless->frame();
    EXPECT_EQ(app.engine->text(), "VVV CQ DE DL1ABC 5NN K ");
    EXPECT_EQ(app.engine->samples_written(), length);
    EXPECT_EQ(app.engine->last_seconds(60.0f).size(), length);
    EXPECT_EQ(app.engine->spectrum().rows_made(), (length - 2048) / 512 + 1);
    for (const SkimmerChannel& channel : app.engine->skimmer_channels())
        EXPECT_LT(channel.snr_db, 90.0f) << channel.decoder.frequency_hz();
}

TEST_F(FrameCycleTest, FileErrorNamesTheFileAndTheWindowRunsOn) {
    { std::ofstream(data / "notes.wav") << "this is not audio at all"; }
    AppState& app = start((data / "notes.wav").string());
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "notes.wav: Non è un file WAV");
    headless->frame();
    EXPECT_FALSE(std::holds_alternative<WavFileSource>(app.source));
}

TEST_F(FrameCycleTest, PauseShowsTheLevelOfSilence) {
    AppState& app = start(wav_path);
    while (app.engine->input_level_db() < -40.0f) headless->frame();
    app.pacing.running = false;
    headless->frame();
    EXPECT_EQ(app.engine->input_level_db(), kSilenceLevelDb);
}

TEST_F(FrameCycleTest, ContestModeFillsCallAndReportFromDecodedWords) {
    AppState& app = start(wav_path);
    app.settings.contest_mode = true;
    // Skimmer callsigns reach the form too; a channel born on this same signal mid-word
    // would offer a garbled one, so this checks the main decoder's words alone.
    app.settings.skimmer = false;
    sync_settings(app);
    app.pacing.speed = 8.0f;
    for (int i = 0; i < 400; ++i) headless->frame();
    EXPECT_EQ(app.qso_form.call, "DL1ABC") << app.engine->text();
    EXPECT_EQ(app.qso_form.rst_r, "599");
}

TEST_F(FrameCycleTest, ExitSavesTheTunedFrequencyAndKeepsTheLog) {
    AppState& app = start(std::nullopt);
    EXPECT_TRUE(std::holds_alternative<GeneratorSource>(app.source)); // no card: the demo
    app.settings.log.push_back(
        LogEntry{"2026-12-14", "14:00", "DL1ABC", "599", "579", "HANS", "BERLIN", "40m", "first"});
    app.engine->set_rx_freq(1040.0f, true);
    on_exit(app);
    const Settings saved = load_settings().settings;
    EXPECT_FLOAT_EQ(saved.rx_freq_hz, 1040.0f);
    ASSERT_EQ(saved.log.size(), 1u);
    EXPECT_EQ(saved.log[0].call, "DL1ABC");
}

TEST(ScreenshotMode, NeverReadsOrWritesTheSettings) {
    test::TempDir data;
    ::unsetenv("APPDATA");
    ::setenv("XDG_DATA_HOME", data.path.c_str(), 1);
    std::filesystem::create_directories(data / "VELKOR");
    {
        std::ofstream(data / "VELKOR" / "settings.json")
            << R"({"lang_en": true, "rx_freq": 900.0})";
    }
    test::HeadlessApp headless; // screenshot mode
    EXPECT_FALSE(headless.app->settings.lang_en);
    EXPECT_FLOAT_EQ(headless.app->engine->rx_freq_hz(), 700.0f);
    headless.now += std::chrono::seconds(40); // past an autosave period
    headless.frame();
    on_exit(*headless.app);
    EXPECT_EQ(test::read_text_file(data / "VELKOR" / "settings.json"),
              R"({"lang_en": true, "rx_freq": 900.0})");
    EXPECT_FALSE(headless.app->engine->text().empty()); // the pre-roll decoded 40 s of demo
}

} // namespace
} // namespace velkor
