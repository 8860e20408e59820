// The real window on a live SDR, read back by OCR: the private sound server's stereo sink,
// whose monitor the SDR library's sound-card module opens as an I/Q device, is chosen in the
// Source menu's SDR dialog and started; a simulated band played into the sink shows its
// stations in the Skimmer tab at their radio frequencies, and a click on one on the
// waterfall puts the main decoder on it. Then the sound server is killed: the status line says the
// device was lost, the program keeps running and closes cleanly, and the settings keep the device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/sound_server.h"
#include "store/settings.h"
#include "store/settings_json.h"
#include "test_support.h"
#include "window_reader.h"
#include "x_session.h"

namespace velkor {
namespace {

using namespace test;

constexpr int kMenuBarHeight = 22;

// The first word that begins with `start`, left of `right` when given.
std::optional<OcrWord> word_starting(const std::vector<OcrWord>& words, const std::string& start,
                                     int min_top = 0, int right = 100000) {
    for (const OcrWord& word : words)
        if (word.text.starts_with(start) && word.top >= min_top && word.left < right) return word;
    return std::nullopt;
}

TEST(SdrWindow, TheDialogStartsTheSinksMonitorItsBandIsSkimmedAndALostServerIsSaid) {
    ASSERT_FALSE(running_without_server());
    ProgramWindow run;
    ASSERT_TRUE(run.session.start_desktop());
    const fs::path settings_file = run.session.root() / "data" / "VELKOR" / "settings.json";
    fs::create_directories(settings_file.parent_path());
    std::ofstream(settings_file) << "{\n  \"lang_en\": true,\n  \"start_source\": 1,\n"
                                    "  \"sdr_center_khz\": 7030.0\n}\n";
    // Eight stations over 48 kHz, the strongest 2640, 7920 and 18480 Hz from the centre.
    const fs::path band = run.session.root() / "band.wav";
    const CommandResult made =
        run_command({VELKOR_SIMULATE_IQ_PATH, "--stations", "8", "--rate", "48000", "--seconds",
                     "90", "--seed", "7", band.string()},
                    run.session.env(), run.session.root(), 120s);
    ASSERT_EQ(made.status, 0) << made.output;

    ASSERT_TRUE(run.start({}, run.session.env()));
    WindowReader reader(run, "sdr");
    ASSERT_NO_FATAL_FAILURE(reader.resize(1200, 800));
    std::vector<OcrWord> words = reader.look();
    const std::optional<OcrWord> source_menu = find_word(words, "Source", 0, kMenuBarHeight);
    ASSERT_TRUE(source_menu) << all_text(words);
    reader.click_on(*source_menu);
    words = reader.look();
    const std::optional<OcrWord> sdr_entry = find_word(words, "SDR", kMenuBarHeight);
    ASSERT_TRUE(sdr_entry) << "no SDR entry in the Source menu: " << all_text(words);
    reader.click_on(*sdr_entry);

    // The dialog lists the monitor of the stereo sink by its label.
    std::optional<OcrWord> monitor;
    ASSERT_TRUE(poll_until(
        [&] {
            words = reader.look();
            monitor = word_starting(words, "IQ_Test");
            return monitor.has_value();
        },
        30s))
        << "the dialog does not list the I/Q sink's monitor: " << all_text(words);
    reader.click_on(*monitor);
    words = reader.look();
    const std::optional<OcrWord> start = find_word(words, "Start", monitor->top);
    ASSERT_TRUE(start) << all_text(words);
    reader.click_on(*start);

    Child player(play_command("iqsink", band));
    // The stations at their radio frequencies in the Skimmer tab, to the 10 Hz the skim gives.
    std::this_thread::sleep_for(10s);
    words = reader.look();
    std::string shown = all_text(words);
    EXPECT_NE(shown.find("Monitor of IQ_Test_Sink (48000"), std::string::npos) << shown;
    const std::optional<OcrWord> side_hint = find_word(words, "Every", kMenuBarHeight);
    ASSERT_TRUE(side_hint) << shown;
    for (const char* station : {"7027.3", "7048.4", "7022.0"})
        EXPECT_TRUE(word_starting(words, station, side_hint->top)) << station << ": " << shown;

    // A click on the station 18480 Hz above the centre, on the waterfall right of the dialog
    // (the cards may change places as they decode), puts the main decoder on it: the status
    // line names its radio frequency. 7040 and 7050 kHz on the scale are 10 kHz apart.
    const std::optional<OcrWord> at_7040 =
        word_starting(words, "7040", kMenuBarHeight, side_hint->left);
    const std::optional<OcrWord> at_7050 =
        word_starting(words, "7050", kMenuBarHeight, side_hint->left);
    ASSERT_TRUE(at_7040 && at_7050) << shown;
    const double pixels_per_khz = (at_7050->centre_x() - at_7040->centre_x()) / 10.0;
    reader.click_at(static_cast<int>(at_7040->centre_x() + 8.48 * pixels_per_khz),
                    at_7040->top + 80);
    words = reader.look();
    EXPECT_TRUE(word_starting(words, "7048.4", 0, side_hint->left))
        << "the main channel is not on the station: " << all_text(words);

    // The sound server goes away: the device is lost, said in the status line, and the
    // program carries on.
    player.stop();
    const std::string stop =
        std::string("'") + VELKOR_PULSE_SERVER_SCRIPT + "' stop '" + server_folder().string() + "'";
    ASSERT_EQ(std::system(stop.c_str()), 0);
    const bool said = poll_until(
        [&] {
            words = reader.look();
            shown = all_text(words);
            return shown.find("lost") != std::string::npos;
        },
        40s);
    EXPECT_TRUE(said) << "no lost-device message: " << shown << "\n" << run.log();
    ASSERT_TRUE(run.program->running()) << run.log();
    std::this_thread::sleep_for(4s); // a retry against the missing server
    ASSERT_TRUE(run.program->running()) << run.log();

    const CommandResult close = run.session.run({"wmctrl", "-i", "-c", run.window});
    ASSERT_EQ(close.status, 0) << close.output;
    EXPECT_EQ(run.program->wait_for_exit(60s), 0) << run.log();
    const std::optional<Settings> saved = parse_settings(read_text_file(settings_file));
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->sdr_device.find("driver=audio"), std::string::npos) << saved->sdr_device;
    EXPECT_EQ(saved->sdr_rate_hz, 48000u);
}

} // namespace
} // namespace velkor
