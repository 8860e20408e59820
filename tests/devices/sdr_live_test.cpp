// A live SDR end to end: the private server's stereo sink "IQ_Test_Sink", whose monitor the
// SDR library's sound-card module opens as an I/Q device at 48 kHz. A simulated band played
// into it with paplay is skimmed live by `velkor-cli skim --sdr`, whose spot server hands
// the spots to a logger (netcat) as they come, and which is then stopped by SIGTERM; a
// device that is not there is reported and tried again, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "devices/sdr_source.h"
#include "simulator/iq_band.h"
#include "simulator/qso_text.h"
#include "sound_server.h"
#include "test_support.h"

namespace velkor {
namespace {

constexpr const char* kIqSink = "iqsink";
constexpr const char* kIqMonitorLabel = "Monitor of IQ_Test_Sink";
constexpr double kCenterKhz = 7030.0;
constexpr double kToleranceKhz = 0.02;

std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '\'');
    text += path.string();
    text += '\'';
    return text;
}

// The tool with `arguments`, as the shell runs it.
std::string cli_command(const std::string& arguments) {
    std::string command(1, '\'');
    command += VELKOR_CLI_PATH;
    command += "' ";
    command += arguments;
    return command;
}

// The monitor of the stereo sink as the library finds it.
std::optional<SdrDeviceInfo> iq_monitor() {
    for (const SdrDeviceInfo& device : find_sdr_devices())
        if (device.label == kIqMonitorLabel) return device;
    return std::nullopt;
}

// The arguments that open the monitor of the stereo sink.
std::string iq_monitor_arguments() {
    const std::optional<SdrDeviceInfo> monitor = iq_monitor();
    return monitor ? monitor->arguments : std::string();
}

// Waits until `file` holds `text`, up to `limit`.
bool wait_for_text(const std::filesystem::path& file, const std::string& text,
                   std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (test::read_text_file(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

struct SpotRow {
    std::string call;
    double khz = 0.0;
};

// The rows of a spots file: call and radio frequency.
std::vector<SpotRow> spot_rows(const std::string& tsv) {
    std::vector<SpotRow> rows;
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string call, first, last, khz;
        std::getline(fields, call, '\t');
        std::getline(fields, first, '\t');
        std::getline(fields, last, '\t');
        std::getline(fields, khz, '\t');
        rows.push_back({call, std::stod(khz)});
    }
    return rows;
}

TEST(SdrLive, TheSoundCardModuleOpensTheStereoMonitorAsAnIqDevice) {
    if (test::running_without_server()) GTEST_SKIP();
    const std::optional<SdrDeviceInfo> monitor = iq_monitor();
    ASSERT_TRUE(monitor) << "no SDR device is the monitor of the I/Q sink";
    const std::string& arguments = monitor->arguments;
    // The rates the device lists, for the window to offer.
    EXPECT_NE(std::find(monitor->rates_hz.begin(), monitor->rates_hz.end(), 48000.0),
              monitor->rates_hz.end());
    EXPECT_TRUE(std::is_sorted(monitor->rates_hz.begin(), monitor->rates_hz.end()));
    Result<SdrSource> source =
        open_sdr_source({arguments, kCenterKhz * 1e3, 48000.0, std::nullopt});
    ASSERT_TRUE(source.ok()) << source.error.detail;
    EXPECT_DOUBLE_EQ(source.value->rate_hz(), 48000.0);
    EXPECT_TRUE(source.value->is_live());
    std::vector<IqSample> samples;
    for (int i = 0; i < 200 && samples.size() < 48000; ++i) {
        const Result<SourceRead> read = source.value->read(samples, 4096);
        ASSERT_TRUE(read.ok()) << read.error.detail;
        EXPECT_LE(read.value->samples, 4096u);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(samples.size(), 24000u) << "under half a second of I/Q in two seconds";
    EXPECT_EQ(source.value->position(), samples.size());
}

TEST(SdrLive, ABandPlayedIntoTheSinkIsSkimmedLiveAndSpottedToALogger) {
    if (test::running_without_server()) GTEST_SKIP();
    if (!test::have_netcat()) GTEST_SKIP() << "nc (netcat-openbsd) is not installed";
    const std::string arguments = iq_monitor_arguments();
    ASSERT_FALSE(arguments.empty());
    const std::filesystem::path& folder = test::server_folder();
    const simulator::IqBandSetup setup =
        simulator::spread_iq_band(6, 48000.0f, 24.0, 12.0f, 30.0f, 23);
    simulator::IqBandGenerator generator(setup);
    ASSERT_TRUE(simulator::write_iq_wav(folder / "band.wav", generator));

    const auto spots = folder / "live_spots.tsv";
    const auto out = folder / "live_out.txt";
    const auto err = folder / "live_err.txt";
    test::Child skim(cli_command("skim --sdr '" + arguments +
                                 "' --center 7030 --spot-server 127.0.0.1:0 --spots " +
                                 quoted(spots) + " >" + quoted(out) + " 2>" + quoted(err)));
    ASSERT_TRUE(wait_for_text(err, "48000 Hz around 7030.000 kHz", std::chrono::seconds(20)))
        << test::read_text_file(err);
    std::smatch port;
    const std::string started = test::read_text_file(err);
    ASSERT_TRUE(std::regex_search(started, port, std::regex("spot server on 127.0.0.1:([0-9]+)")))
        << started;
    const auto received = folder / "logger.txt";
    test::Pipeline logger("{ printf 'qq9zzz\\r\\n'; sleep 600; } | nc 127.0.0.1 " + port[1].str() +
                          " > " + quoted(received));
    ASSERT_TRUE(wait_for_text(received, "Hello QQ9ZZZ", std::chrono::seconds(10)));
    test::Child player(test::play_command(kIqSink, folder / "band.wav"));
    EXPECT_EQ(player.wait_exit(), 0);
    // The last stretches end a few seconds after their last text.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    ASSERT_TRUE(skim.running()) << test::read_text_file(err);
    skim.stop(); // SIGTERM: the skim ends its stretches and writes the spots

    const std::string errors = test::read_text_file(err);
    EXPECT_NE(errors.find("SDR: 0 overruns"), std::string::npos) << errors;
    const std::vector<SpotRow> rows = spot_rows(test::read_text_file(spots));
    const std::string listing = test::read_text_file(spots) + test::read_text_file(out);
    // Every spot reached the logger while the band played, at its radio frequency.
    const std::string session = test::read_text_file(received);
    for (const SpotRow& row : rows) {
        char khz[16];
        std::snprintf(khz, sizeof khz, "%.1f", row.khz);
        EXPECT_TRUE(std::regex_search(
            session, std::regex(std::string("DX de NOCALL-#: +") + khz + "  " + row.call + " ")))
            << row.call << "\n"
            << session;
    }
    for (size_t i = 0; i < setup.stations.size(); ++i) {
        if (setup.stations[i].snr_db < 10.0f) continue; // the weakest need not be spotted live
        const simulator::StationReference& station = generator.references()[i];
        const std::string call = simulator::calling_call(station.text);
        const double khz = kCenterKhz + station.frequency_hz / 1000.0;
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [&](const SpotRow& row) {
                                    return row.call == call &&
                                           std::fabs(row.khz - khz) <= kToleranceKhz;
                                }))
            << call << " at " << khz << " kHz\n"
            << listing;
    }
    for (const SpotRow& row : rows) {
        EXPECT_TRUE(std::any_of(generator.references().begin(), generator.references().end(),
                                [&](const simulator::StationReference& station) {
                                    return std::fabs(kCenterKhz + station.frequency_hz / 1000.0 -
                                                     row.khz) <= kToleranceKhz;
                                }))
            << row.call << " spotted at " << row.khz << " kHz where no station is\n"
            << listing;
    }
}

TEST(SdrLive, ADeviceThatIsNotThereIsReportedAndTriedAgain) {
    const test::TempDir dir;
    const auto err = dir / "missing_err.txt";
    test::Child skim(
        cli_command("skim --sdr driver=nosuchdriver --center 7030 --seconds 5 2>" + quoted(err)));
    EXPECT_EQ(skim.wait_exit(), 1) << "the device never opened";
    const std::string errors = test::read_text_file(err);
    const std::string message = "no device matches \"driver=nosuchdriver\"; trying again in 3 s";
    const size_t first = errors.find(message);
    ASSERT_NE(first, std::string::npos) << errors;
    EXPECT_NE(errors.find(message, first + 1), std::string::npos) << "not tried again\n" << errors;
}

} // namespace
} // namespace velkor
