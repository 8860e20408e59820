// The command-line tool as a user runs it: a real process, real files, exit codes and messages.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "app/strings.h"
#include "audio/wav_writer.h"
#include "base/sample_rate.h"
#include "base/version.h"
#include "simulator/iq_band.h"
#include "test_support.h"

namespace velkor {
namespace {

struct CommandResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

struct CliTest : ::testing::Test {
    test::TempDir dir;

    // Errors speak the locale's language; these tests read the Italian ones unless they say.
    void SetUp() override { ::setenv("LC_ALL", "it_IT.UTF-8", 1); }

    // `shell_prefix` runs before the tool in the same shell, e.g. to set a limit.
    CommandResult run(const std::string& arguments, const std::string& shell_prefix = "") {
        const auto out_path = dir / "stdout.txt";
        const auto err_path = dir / "stderr.txt";
        const std::string command = shell_prefix + "'" + VELKOR_CLI_PATH + "' " + arguments +
                                    " >'" + out_path.string() + "' 2>'" + err_path.string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::read_text_file(out_path),
                test::read_text_file(err_path)};
    }
    // Quoted for the shell.
    std::string path(const std::string& name) {
        std::string quoted(1, '\'');
        quoted += (dir / name).string();
        quoted += '\'';
        return quoted;
    }
};

TEST_F(CliTest, DemoThenDecodeFindsTheStrongestStationAndItsCalls) {
    ASSERT_EQ(run("demo --seconds 30 " + path("demo.wav")).exit_code, 0);
    const CommandResult decoded = run("decode --heard - " + path("demo.wav"));
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
    EXPECT_NE(decoded.err.find("receive frequency 699.8 Hz"), std::string::npos) << decoded.err;
    EXPECT_NE(decoded.out.find("DE IZ0XYZ IZ0XYZ PSE K"), std::string::npos) << decoded.out;
    const size_t header = decoded.out.find("\ncall\tfirst\tlast\tfreq\twpm\tcount\n");
    ASSERT_NE(header, std::string::npos) << decoded.out;
    EXPECT_NE(decoded.out.find("\nIZ0XYZ\t", header), std::string::npos);
    EXPECT_NE(decoded.out.find("\nF5AAA\t", header), std::string::npos);
}

// The callsigns heard carry the recording's time, as skim's spots do: UTC from the name's
// cw_YYYYMMDD_HHMMSS stamp, else the time from the start of the file. IZ0XYZ calls three
// times on the main decoder's frequency, where a skimmer channel hears it too: three, not six.
TEST_F(CliTest, DecodeHeardGivesTheRecordingsTimesAndCountsEachCallOnce) {
    ASSERT_EQ(run("demo --seconds 30 " + path("cw_20261213_070500.wav")).exit_code, 0);
    std::filesystem::copy_file(dir / "cw_20261213_070500.wav", dir / "band.wav");
    const struct {
        std::string file;
        std::string first;
        std::string last;
    } cases[] = {
        {"cw_20261213_070500.wav", "2026-12-13T07:05:1\\dZ", "2026-12-13T07:05:2\\dZ"},
        {"band.wav", "00:00:1\\d", "00:00:2\\d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CommandResult decoded = run("decode --heard - " + path(c.file));
        ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
        EXPECT_NE(decoded.out.find("\ncall\tfirst\tlast\tfreq\twpm\tcount\n"), std::string::npos)
            << decoded.out;
        EXPECT_TRUE(std::regex_search(
            decoded.out,
            std::regex("\nIZ0XYZ\t" + c.first + "\t" + c.last + "\t699\\.8\t2\\d\\.\\d\t3\n")))
            << decoded.out;
    }
}

TEST_F(CliTest, SendKeysTextThatDecodesBackWithCaptureAndHeardFiles) {
    ASSERT_EQ(run("send --wpm 30 --tone 900 'VVV CQ DE QQ0QQQ K' " + path("sent.wav")).exit_code,
              0);
    const CommandResult decoded = run("decode --freq 900 --capture " + path("capture.txt") +
                                      " --heard " + path("heard.tsv") + " " + path("sent.wav"));
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
    EXPECT_TRUE(decoded.out.ends_with("CQ DE QQ0QQQ K \n")) << decoded.out;
    EXPECT_TRUE(decoded.err.empty()) << decoded.err; // the frequency was given

    // A time stamp opens the capture and each new minute; one may fall inside the text when
    // the decoding runs across a minute's turn.
    const std::string capture = test::read_text_file(dir / "capture.txt");
    EXPECT_TRUE(capture.starts_with("\r\n[")) << capture;
    EXPECT_NE(capture.find(" UTC]\r\n"), std::string::npos);
    const std::string text =
        std::regex_replace(capture, std::regex("\r\n\\[[^\\]]* UTC\\]\r\n"), "");
    EXPECT_TRUE(text.ends_with("CQ DE QQ0QQQ K ")) << capture;
    const std::string heard = test::read_text_file(dir / "heard.tsv");
    EXPECT_NE(heard.find("\nQQ0QQQ\t"), std::string::npos) << heard;
}

// The demo band as the window saves audio (cw_YYYYMMDD_HHMMSS.wav): lines carry wall-clock
// UTC from the name, the spots name the calls with their frequency, and --json says the same.
TEST_F(CliTest, SkimFindsEveryDemoStationWithItsCallAndFrequency) {
    ASSERT_EQ(run("demo --seconds 40 " + path("cw_20261213_070500.wav")).exit_code, 0);
    const CommandResult text =
        run("skim --spots " + path("spots.tsv") + " " + path("cw_20261213_070500.wav"));
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_TRUE(text.err.empty()) << text.err; // no terminal: no progress
    EXPECT_NE(text.out.find("2026-12-13T07:05:0"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("DE IZ0XYZ IZ0XYZ PSE K"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("DE OK1ZZ BEACON"), std::string::npos) << text.out;
    // A station's first characters come out although its channel is found a little later,
    // and the silence after the file finds no signals in what the spectrum still holds: one
    // line per station.
    EXPECT_NE(text.out.find(" dB  CQ CQ CQ DE IZ0XYZ"), std::string::npos) << text.out;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 4) << text.out;
    const std::string spots = test::read_text_file(dir / "spots.tsv");
    EXPECT_TRUE(spots.starts_with("call\tfirst\tlast\tfreq\twpm\tsnr\tcount\ttype\tfile\n"))
        << spots;
    for (const char* call : {"\nIZ0XYZ\t2026-12-13T07:05:", "\nF5AAA\t", "\nEA3QQ\t", "\nOK1ZZ\t"})
        EXPECT_NE(spots.find(call), std::string::npos) << call << "\n" << spots;
    EXPECT_NE(spots.find("\t699.8\t"), std::string::npos) << spots; // IZ0XYZ's tone

    const CommandResult json =
        run("skim --json --from 600 --to 800 " + path("cw_20261213_070500.wav"));
    ASSERT_EQ(json.exit_code, 0) << json.err;
    EXPECT_TRUE(json.out.starts_with("{\"file\":")) << json.out;
    EXPECT_NE(json.out.find("\"freq_hz\":699.8,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("IZ0XYZ"), std::string::npos);
    EXPECT_EQ(json.out.find("OK1ZZ"), std::string::npos) << "1421 Hz is outside --to";
    // Measured against the band's noise, not against the silence that follows the file.
    const size_t snr = json.out.find("\"snr_db\":");
    ASSERT_NE(snr, std::string::npos);
    EXPECT_LT(std::stof(json.out.substr(snr + 9)), 50.0f) << json.out;
}

// With the dial of the recording's radio, every frequency is on the band: above the dial, or
// below it on the lower side; in CW counted from the pitch, at which a signal is on the dial.
TEST_F(CliTest, SkimWithTheDialGivesRadioFrequencies) {
    ASSERT_EQ(run("send --wpm 25 --tone 600 'CQ DE QQ1AAA QQ1AAA K' " + path("a.wav")).exit_code,
              0);
    const CommandResult upper =
        run("skim --dial 14025 --spots " + path("spots.tsv") + " " + path("a.wav"));
    ASSERT_EQ(upper.exit_code, 0) << upper.err;
    EXPECT_NE(upper.out.find("14025.60 kHz"), std::string::npos) << upper.out;
    EXPECT_EQ(upper.out.find(" Hz "), std::string::npos) << upper.out;
    const std::string spots = test::read_text_file(dir / "spots.tsv");
    EXPECT_TRUE(spots.starts_with("call\tfirst\tlast\tfreq_khz\t")) << spots;
    EXPECT_NE(spots.find("QQ1AAA\t00:00:0"), std::string::npos) << spots;
    EXPECT_NE(spots.find("\t14025.60\t"), std::string::npos) << spots;

    const CommandResult lower = run("skim --json --dial 7030.5 --lower-sideband " + path("a.wav"));
    ASSERT_EQ(lower.exit_code, 0) << lower.err;
    EXPECT_NE(lower.out.find("\"freq_khz\":7029.90,"), std::string::npos) << lower.out;
    EXPECT_EQ(lower.out.find("freq_hz"), std::string::npos) << lower.out;

    const std::pair<std::string, std::string> modes[] = {
        {"--dial 7030.5 --mode lsb", "7029.90"},
        {"--dial 7030.5 --mode usb", "7031.10"},
        {"--dial 14025 --mode cw", "14025.00"}, // the window's default pitch, 600 Hz
        {"--dial 14025 --mode cw --pitch 700", "14024.90"},
        {"--dial 14025 --pitch 500 --mode cwr", "14024.90"},
    };
    for (const auto& [options, khz] : modes) {
        const CommandResult result = run("skim --json " + options + " " + path("a.wav"));
        ASSERT_EQ(result.exit_code, 0) << options << ": " << result.err;
        EXPECT_NE(result.out.find("\"freq_khz\":" + khz + ","), std::string::npos)
            << options << ": " << result.out;
    }
}

// Radio frequencies of every signal within this of the station's.
constexpr double kIqToleranceKhz = 0.02;

// The radio frequencies (kHz) the lines of `out` give for the line holding `text`.
std::vector<double> khz_of_lines_with(const std::string& out, const std::string& text) {
    std::vector<double> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) == std::string::npos) continue;
        const std::size_t unit = line.find(" kHz");
        if (unit == std::string::npos) continue;
        const std::size_t start = line.rfind(' ', unit - 1) + 1;
        found.push_back(std::stod(line.substr(start, unit - start)));
    }
    return found;
}

void expect_all_near(const std::vector<double>& khz, double expected, const std::string& out) {
    ASSERT_FALSE(khz.empty()) << out;
    for (const double value : khz) EXPECT_NEAR(value, expected, kIqToleranceKhz) << out;
}

// An SDR's I/Q recording of two stations, as the simulator writes it: every signal at its
// radio frequency from the centre in the file's name, or from --center, mirrored with
// --swap-iq, offsets in Hz without a centre; the I/Q options refused where they mean nothing.
// Two stations calling CQ in a 48 kHz I/Q band: QQ1AAA 10 kHz below the centre, QQ2BBB
// 2.5 kHz above it.
bool write_two_station_band(const std::filesystem::path& path) {
    simulator::IqBandSetup band;
    band.sample_rate = 48000.0f;
    band.duration_s = 16.0;
    const std::pair<const char*, float> stations[] = {{"QQ1AAA", -10000.0f}, {"QQ2BBB", 2500.0f}};
    for (const auto& [call, offset] : stations) {
        simulator::IqStationSetup station;
        station.text = std::string("CQ CQ DE ") + call + " " + call + " K CQ CQ DE " + call + " K";
        station.keying.wpm = 25.0f;
        station.offset_hz = offset;
        station.start_s = 0.5;
        band.stations.push_back(station);
    }
    simulator::IqBandGenerator generator(band);
    return simulator::write_iq_wav(path, generator);
}

TEST_F(CliTest, SkimOfAnIqRecordingGivesRadioFrequenciesFromTheCentre) {
    ASSERT_TRUE(write_two_station_band(dir / "band_14030000Hz.wav"));

    const CommandResult named =
        run("skim --iq --spots " + path("spots.tsv") + " " + path("band_14030000Hz.wav"));
    ASSERT_EQ(named.exit_code, 0) << named.err;
    expect_all_near(khz_of_lines_with(named.out, "DE QQ1AAA QQ1AAA K"), 14020.0, named.out);
    expect_all_near(khz_of_lines_with(named.out, "DE QQ2BBB QQ2BBB K"), 14032.5, named.out);
    EXPECT_EQ(std::count(named.out.begin(), named.out.end(), '\n'), 2) << named.out;
    const std::string spots = test::read_text_file(dir / "spots.tsv");
    EXPECT_TRUE(spots.starts_with("call\tfirst\tlast\tfreq_khz\t")) << spots;
    EXPECT_NE(spots.find("\nQQ2BBB\t"), std::string::npos) << spots;

    const CommandResult given =
        run("skim --iq --json --center 7000 " + path("band_14030000Hz.wav"));
    ASSERT_EQ(given.exit_code, 0) << given.err;
    const std::size_t at = given.out.find("\"freq_khz\":");
    ASSERT_NE(at, std::string::npos) << given.out;
    EXPECT_NEAR(std::stod(given.out.substr(at + 11)), 6990.0, kIqToleranceKhz) << given.out;

    const CommandResult swapped = run("skim --swap-iq " + path("band_14030000Hz.wav"));
    ASSERT_EQ(swapped.exit_code, 0) << swapped.err;
    expect_all_near(khz_of_lines_with(swapped.out, "DE QQ2BBB"), 14027.5, swapped.out);

    std::filesystem::copy_file(dir / "band_14030000Hz.wav", dir / "band.wav");
    const CommandResult offsets = run("skim --iq " + path("band.wav"));
    ASSERT_EQ(offsets.exit_code, 0) << offsets.err;
    EXPECT_EQ(offsets.out.find(" kHz"), std::string::npos) << offsets.out;
    EXPECT_TRUE(std::regex_search(offsets.out, std::regex("-999[89]\\.[0-9] Hz .*DE QQ1AAA|"
                                                          "-1000[0-2]\\.[0-9] Hz .*DE QQ1AAA")))
        << offsets.out;

    ASSERT_EQ(run("send 'CQ DE QQ1AAA K' " + path("mono.wav")).exit_code, 0);
    const CommandResult mono = run("skim --iq " + path("mono.wav"));
    EXPECT_EQ(mono.exit_code, 1);
    EXPECT_NE(mono.err.find("mono.wav: "), std::string::npos) << mono.err;
    for (const std::string options :
         {"--center 7000", "--iq --from 500", "--iq --dial 7000", "--iq --center 0"}) {
        const CommandResult refused = run("skim " + options + " " + path("band.wav"));
        EXPECT_EQ(refused.exit_code, 2) << options;
        EXPECT_NE(refused.err.find("usage: velkor-cli skim"), std::string::npos) << options;
    }
}

// Waits until the file holds `text`, up to `seconds`.
bool wait_for_text(const std::filesystem::path& file, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (test::read_text_file(file).find(text) != std::string::npos) return true;
        usleep(50000);
    }
    return false;
}

// The port a spot server says it listens on, from the tool's standard error.
std::string listening_port(const std::string& err) {
    std::smatch found;
    if (!std::regex_search(err, found, std::regex("spot server on [^ ]*:([0-9]+)\n"))) return {};
    return found[1];
}

// --spot-server on a recording: a logger (netcat) that logs in after the skim lists its
// spots with sh/dx at their radio frequencies, spotted by the --call given (else NOCALL);
// SIGTERM ends the tool cleanly; an address other than this computer's own gets the window's
// warning; a bad place, a --call that is no callsign and --call without the server are refused.
TEST_F(CliTest, SkimRunsTheSpotServerForLoggersUntilStopped) {
    if (!test::have_netcat()) GTEST_SKIP() << "nc (netcat-openbsd) is not installed";
    ASSERT_TRUE(write_two_station_band(dir / "band_14030000Hz.wav"));
    const struct {
        std::string address;
        std::string call_option;
        std::string spotter;
    } cases[] = {{"127.0.0.1", "", "NOCALL"}, {"0.0.0.0", "--call dl1abc/p", "DL1ABC/P"}};
    for (const auto& [address, call_option, spotter] : cases) {
        const auto err = dir / ("err-" + address + ".txt");
        test::Pipeline skim("exec '" + std::string(VELKOR_CLI_PATH) + "' skim --iq --spot-server " +
                            address + ":0 " + call_option + " " + path("band_14030000Hz.wav") +
                            " >/dev/null 2>'" + err.string() + "'");
        ASSERT_TRUE(wait_for_text(err, "skim done", 60)) << test::read_text_file(err);
        const std::string port = listening_port(test::read_text_file(err));
        ASSERT_FALSE(port.empty()) << test::read_text_file(err);
        const auto received = dir / "logger.txt";
        test::Pipeline logger("printf 'qq9zzz\\r\\nsh/dx\\r\\nquit\\r\\n' | nc 127.0.0.1 " + port +
                              " > '" + received.string() + "'");
        for (int i = 0; i < 200 && !logger.finished(); ++i) usleep(50000);
        const std::string session = test::read_text_file(received);
        for (const std::string spot : {"14020\\.0  QQ1AAA ", "14032\\.5  QQ2BBB "})
            EXPECT_TRUE(std::regex_search(session, std::regex("DX de " + spotter + "-#: +" + spot)))
                << session;
        EXPECT_EQ(skim.terminate(), 0) << test::read_text_file(err);
        const bool warned = test::read_text_file(err).find(text(Text::SpotsOpenToNetwork, false)) !=
                            std::string::npos;
        EXPECT_EQ(warned, address != "127.0.0.1") << test::read_text_file(err);
    }
    for (const std::string place : {"", "7300x", "1.2.3.4:", "70000", ":7300"}) {
        const CommandResult refused =
            run("skim --iq --spot-server '" + place + "' " + path("band_14030000Hz.wav"));
        EXPECT_EQ(refused.exit_code, 2) << place;
    }
    for (const std::string options :
         {"--spot-server 0 --call calls.txt", "--spot-server 0 --call", "--call DL1ABC"}) {
        const CommandResult refused =
            run("skim --iq " + options + " " + path("band_14030000Hz.wav"));
        EXPECT_EQ(refused.exit_code, 2) << options;
        EXPECT_NE(refused.err.find("usage: velkor-cli skim"), std::string::npos) << options;
    }
}

// The spots of a recording are those the spot server would send: a call spotted when heard
// twice on its frequency or on the known-calls list, typed from the words before it; never a
// locator, a rig model or a call heard once; with --cq-only only CQ.
TEST_F(CliTest, SkimSpotsFollowTheSpotServersRules) {
    ASSERT_EQ(run("send --wpm 25 --tone 700 'CQ TEST DL1ABC DL1ABC K OK1ZZ 5NN OK1ZZ TU VVV DE "
                  "DB0XYZ DB0XYZ JN61FW TS590SG TS590SG EA3QQ DE DL1ABD K' " +
                  path("a.wav"))
                  .exit_code,
              0);
    { std::ofstream(dir / "calls.txt") << "# known calls\nEA3QQ\n"; }
    const struct {
        std::string options;
        std::vector<std::string> spots; // call and type, in the order first heard
    } cases[] = {
        {"", {"DL1ABC CQ", "OK1ZZ DX", "DB0XYZ BEACON"}},
        {"--calls " + path("calls.txt"), {"DL1ABC CQ", "OK1ZZ DX", "DB0XYZ BEACON", "EA3QQ DX"}},
        {"--calls " + path("calls.txt") + " --cq-only", {"DL1ABC CQ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const CommandResult result = run("skim --spots - " + c.options + " " + path("a.wav"));
        ASSERT_EQ(result.exit_code, 0) << result.err;
        const size_t header =
            result.out.find("call\tfirst\tlast\tfreq\twpm\tsnr\tcount\ttype\tfile\n");
        ASSERT_NE(header, std::string::npos) << result.out;
        std::istringstream rows(result.out.substr(header));
        std::string row;
        std::getline(rows, row);
        std::vector<std::string> spots;
        while (std::getline(rows, row)) {
            std::vector<std::string> columns;
            std::istringstream cells(row);
            for (std::string cell; std::getline(cells, cell, '\t');) columns.push_back(cell);
            ASSERT_EQ(columns.size(), 9u) << row;
            spots.push_back(columns[0] + " " + columns[7]);
        }
        EXPECT_EQ(spots, c.spots) << result.out;
    }

    const CommandResult json = run("skim --json " + path("a.wav"));
    ASSERT_EQ(json.exit_code, 0) << json.err;
    EXPECT_NE(
        json.out.find(",\"calls\":[{\"call\":\"DL1ABC\",\"type\":\"CQ\"},{\"call\":"
                      "\"OK1ZZ\",\"type\":\"DX\"},{\"call\":\"DB0XYZ\",\"type\":\"BEACON\"}]}"),
        std::string::npos)
        << json.out;

    const CommandResult missing = run("skim --calls " + path("none.txt") + " " + path("a.wav"));
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("none.txt: "), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty()) << missing.out;
}

// Several files on two threads: output in the order given, a bad file reported in its place
// with its reason while the others are still decoded, and exit status 1 at the end.
TEST_F(CliTest, SkimKeepsTheFileOrderAndGoesOnPastABadFile) {
    ASSERT_EQ(run("send --wpm 25 --tone 600 'VVV CQ DE QQ1AAA K' " + path("a.wav")).exit_code, 0);
    ASSERT_EQ(run("send --wpm 25 --tone 900 'VVV CQ DE QQ2BBB K' " + path("b.wav")).exit_code, 0);
    { std::ofstream(dir / "notes.wav") << "this is not audio at all"; }
    const CommandResult result = run("skim -j 2 " + path("a.wav") + " " + path("notes.wav") + " " +
                                     path("missing.wav") + " " + path("b.wav"));
    EXPECT_EQ(result.exit_code, 1);
    const size_t a = result.out.find("a.wav\n");
    const size_t first_call = result.out.find("DE QQ1AAA K");
    const size_t b = result.out.find("b.wav\n");
    const size_t second_call = result.out.find("DE QQ2BBB K");
    ASSERT_NE(second_call, std::string::npos) << result.out;
    EXPECT_LT(a, first_call);
    EXPECT_LT(first_call, b);
    EXPECT_LT(b, second_call);
    EXPECT_NE(result.err.find("notes.wav: Non è un file WAV"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("missing.wav: No such file or directory"), std::string::npos)
        << result.err;
}

// A signal at -3 dB in 2500 Hz: the default decoder loses it, the adaptive one copies it.
TEST_F(CliTest, DecoderOptionChoosesTheAdaptiveDecoder) {
    std::vector<float> signal;
    const std::vector<float> keyed = test::keyed_text("CQ DE QQ0QQQ QQ0QQQ K", 20.0f, 800.0f);
    float peak = 0.0f;
    for (const float x : keyed) peak = std::max(peak, std::fabs(x));
    // Tone power peak²/2 against white noise of variance σ² over 5512.5 Hz, 2500 Hz counted.
    const float sigma = std::sqrt(peak * peak / 2.0f / std::pow(10.0f, -0.3f) * 5512.5f / 2500.0f);
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, sigma);
    const float scale = 0.2f / sigma; // keeps the 16-bit file far from clipping
    for (uint32_t i = 0; i < kSampleRateHz; ++i)
        signal.push_back(scale * noise(random)); // noise first
    for (const float x : keyed) signal.push_back(scale * (x + noise(random)));
    ASSERT_FALSE(write_wav_file(dir / "weak.wav", signal));

    const CommandResult adaptive = run("decode --freq 800 --decoder adaptive " + path("weak.wav"));
    ASSERT_EQ(adaptive.exit_code, 0) << adaptive.err;
    EXPECT_NE(adaptive.out.find("DE QQ0QQQ QQ0QQQ K"), std::string::npos) << adaptive.out;
    for (const std::string& classic : {std::string("--decoder classic "), std::string()}) {
        const CommandResult result = run("decode --freq 800 " + classic + path("weak.wav"));
        ASSERT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out.find("QQ0QQQ QQ0QQQ"), std::string::npos) << result.out;
    }
}

TEST_F(CliTest, VersionOptionPrintsTheBuildsVersion) {
    const CommandResult result = run("--version");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "velkor-cli " + std::string(program_version()) + "\n");
    EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST_F(CliTest, HelpGoesToStandardOutputWithSuccess) {
    const struct {
        std::string arguments;
        std::string usage;
    } cases[] = {
        {"--help", "velkor-cli --version"},
        {"-h", "velkor-cli --version"},
        {"decode --help", "usage: velkor-cli decode [--freq HZ]"},
        {"decode --freq 700 --help", "usage: velkor-cli decode [--freq HZ]"},
        {"skim --json -h", "usage: velkor-cli skim "},
        {"demo --help", "usage: velkor-cli demo "},
        {"send --help", "usage: velkor-cli send "},
    };
    for (const auto& c : cases) {
        const CommandResult result = run(c.arguments);
        EXPECT_EQ(result.exit_code, 0) << c.arguments;
        EXPECT_TRUE(result.out.starts_with("usage: ")) << c.arguments;
        EXPECT_NE(result.out.find(c.usage), std::string::npos) << c.arguments << ": " << result.out;
        EXPECT_TRUE(result.err.empty()) << c.arguments << ": " << result.err;
    }
}

// "COMMAND -h" and "COMMAND --help" give the usage line and then one line of its own, starting
// with the option, for every option the usage line names.
TEST_F(CliTest, EveryCommandsHelpDescribesEachOfItsOptions) {
    for (const std::string command : {"decode", "skim", "demo", "send"}) {
        for (const char* flag : {" -h", " --help"}) {
            SCOPED_TRACE(command + flag);
            const CommandResult result = run(command + flag);
            ASSERT_EQ(result.exit_code, 0) << result.err;
            EXPECT_TRUE(result.err.empty()) << result.err;
            ASSERT_TRUE(result.out.starts_with("usage: velkor-cli " + command + " ")) << result.out;
            const std::string usage_line = result.out.substr(0, result.out.find('\n'));
            const std::regex option("\\[(-[-a-z]+)");
            size_t options = 0;
            for (auto it = std::sregex_iterator(usage_line.begin(), usage_line.end(), option);
                 it != std::sregex_iterator(); ++it, ++options) {
                const std::string name = (*it)[1];
                EXPECT_TRUE(std::regex_search(result.out, std::regex("\n  " + name + "[ ,]")))
                    << name << " has no line of its own:\n"
                    << result.out;
            }
            EXPECT_GT(options, 0u) << usage_line;
        }
    }
}

TEST_F(CliTest, FileErrorsFollowTheLocale) {
    { std::ofstream(dir / "notes.wav") << "this is not audio at all"; }
    const struct {
        const char* variables;
        const char* message;
    } cases[] = {
        {"LC_ALL=C.UTF-8", "notes.wav: Not a WAV file"},
        {"LC_ALL= LC_MESSAGES= LANG=en_GB.UTF-8", "notes.wav: Not a WAV file"},
        {"LC_ALL= LC_MESSAGES=it_IT.UTF-8 LANG=en_GB.UTF-8", "notes.wav: Non è un file WAV"},
        {"LC_ALL= LC_MESSAGES= LANG=it", "notes.wav: Non è un file WAV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variables);
        for (const char* command : {"decode ", "skim "}) {
            const CommandResult result =
                run(command + path("notes.wav"), c.variables + std::string(" "));
            EXPECT_EQ(result.exit_code, 1);
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        }
    }
}

TEST_F(CliTest, BadInputGetsAMessageAndAnExitCode) {
    { std::ofstream(dir / "notes.wav") << "this is not audio at all"; }
    const struct {
        std::string arguments;
        int exit_code;
        std::string message;
    } cases[] = {
        {"", 2, "usage: "},
        {"frobnicate", 2, "unknown command"},
        {"decode", 2, "usage: velkor-cli decode"},
        {"decode --freq abc " + path("notes.wav"), 2, "usage: velkor-cli decode"},
        {"decode --bogus " + path("notes.wav"), 2, "unknown option"},
        {"decode --decoder fast " + path("notes.wav"), 2, "[--decoder classic|adaptive|weak]"},
        {"decode --decoder", 2, "usage: velkor-cli decode"},
        {"decode " + path("missing.wav"), 1, "No such file or directory"},
        {"decode " + path("notes.wav"), 1, "Non è un file WAV"},
        {"decode " + path(""), 1, "Is a directory"},
        {"skim", 2, "usage: velkor-cli skim"},
        {"skim --decoder fancy " + path("notes.wav"), 2, "usage: velkor-cli skim"},
        {"skim -j 0 " + path("notes.wav"), 2, "usage: velkor-cli skim"},
        {"skim --from 2000 --to 1000 " + path("notes.wav"), 2, "usage: velkor-cli skim"},
        {"skim --snr " + path("notes.wav"), 2, "usage: velkor-cli skim"},
        {"skim --dial 0 " + path("notes.wav"), 2, "usage: velkor-cli skim"},
        {"skim --dial 14.025MHz " + path("notes.wav"), 2, "usage: velkor-cli skim"},
        {"skim --lower-sideband " + path("notes.wav"), 2, "usage: velkor-cli skim"},
        {"skim --mode cw " + path("notes.wav"), 2, "--mode and --pitch need --dial"},
        {"skim --dial 14025 --mode am " + path("notes.wav"), 2, "usage: velkor-cli skim"},
        {"skim --dial 14025 --pitch 700 " + path("notes.wav"), 2, "--pitch needs --mode cw"},
        {"skim --dial 14025 --mode lsb --pitch 700 " + path("notes.wav"), 2, "--pitch needs"},
        {"skim --dial 14025 --mode cw --pitch 50 " + path("notes.wav"), 2,
         "usage: velkor-cli skim"},
        {"skim --dial 14025 --mode cw --pitch nan " + path("notes.wav"), 2, "usage: velkor-cli"},
        {"skim " + path("notes.wav"), 1, "Non è un file WAV"},
        {"skim " + path(""), 1, "Is a directory"},
        {"skim " + path("missing.wav"), 1, "No such file or directory"},
        {"demo --seconds -1 " + path("x.wav"), 2, "usage: velkor-cli demo"},
        {"send ONLYTEXT", 2, "usage: velkor-cli send"},
        {"send --wpm " + path("x.wav"), 2, "usage: velkor-cli send"},
        {"demo --seconds 1 " + path("notes.wav") + "/inside.wav", 1, "velkor-cli: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = run(c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

// A number that is out of range, not finite or not a number is a usage error naming the
// option and the value, before any file is touched.
TEST_F(CliTest, NumericOptionsOutsideTheirRangeAreRefusedByName) {
    { std::ofstream(dir / "notes.wav") << "this is not audio at all"; }
    const std::string file = " " + path("notes.wav");
    const std::string out = " OUT " + path("out.wav");
    const struct {
        std::string arguments;
        std::string named;
    } cases[] = {
        {"decode --freq 1e30" + file, "--freq 1e30"},
        {"decode --freq inf" + file, "--freq inf"},
        {"decode --freq 50" + file, "--freq 50"},
        {"decode --freq abc" + file, "--freq abc"},
        {"skim --to 2e10" + file, "--to 2e10"},
        {"skim --from nan" + file, "--from nan"},
        {"skim --from -5" + file, "--from -5"},
        {"skim --snr 1e9" + file, "--snr 1e9"},
        {"skim --dial 1e308" + file, "--dial 1e308"},
        {"skim --dial 1e400" + file, "--dial 1e400"},
        {"skim -j 2.5" + file, "-j 2.5"},
        {"skim -j 1e20" + file, "-j 1e20"},
        {"demo --seconds 1e9 " + path("x.wav"), "--seconds 1e9"},
        {"send --wpm 0" + out, "--wpm 0"},
        {"send --wpm -5" + out, "--wpm -5"},
        {"send --wpm 1000" + out, "--wpm 1000"},
        {"send --wpm 4.9" + out, "--wpm 4.9"},
        {"send --tone 20000" + out, "--tone 20000"},
        {"send --tone 99" + out, "--tone 99"},
        {"send --tone 3001" + out, "--tone 3001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = run(c.arguments);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_NE(result.err.find("velkor-cli: " + c.named + ": "), std::string::npos)
            << result.err;
        const std::string command = c.arguments.substr(0, c.arguments.find(' '));
        EXPECT_NE(result.err.find("usage: velkor-cli " + command), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));

    // The edges themselves are in range.
    for (const std::string& arguments : {"send --wpm 5 --tone 100 E " + path("low.wav"),
                                         "send --wpm 60 --tone 3000 E " + path("high.wav")}) {
        const CommandResult result = run(arguments);
        EXPECT_EQ(result.exit_code, 0) << arguments << ": " << result.err;
    }
}

// Decoding streams the file from disk: a recording larger than the whole address space
// allowed decodes in the memory of a few blocks. The file is sparse: it takes no disk space.
TEST_F(CliTest, FileLargerThanTheMemoryLimitDecodesAllTheSame) {
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer reserves terabytes of shadow memory at start, which no
    // address-space limit leaves room for; the Release pass runs this test.
    GTEST_SKIP() << "an address-space limit and the address sanitizer exclude each other";
#endif
    constexpr uint32_t kDataBytes = 80u << 20; // 7 minutes of 48 kHz 16-bit stereo
    test::write_sparse_stereo_wav(dir / "big.wav", kDataBytes);
    // Less address space than the file's bytes alone would take.
    const CommandResult result = run("decode " + path("big.wav"), "ulimit -v 60000; ");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("receive frequency"), std::string::npos) << result.err;
}

// A header and a handful of samples: nothing the decoder could read.
TEST_F(CliTest, FileWithNoAudioToDecodeSaysSo) {
    ASSERT_EQ(run("send --wpm 20 E " + path("e.wav")).exit_code, 0);
    std::filesystem::resize_file(dir / "e.wav", 44 + 2 * 20); // 20 samples of 16-bit
    const CommandResult result = run("decode " + path("e.wav"));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("e.wav: no audio to decode"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("receive frequency"), std::string::npos) << result.err;
}

} // namespace
} // namespace velkor
