// The spot server running over the demo band, with netcat as the logger: it logs in and
// reads spot lines for the demo's stations at their radio frequencies, while a client
// pouring garbage is dropped, and a second logger walks through every command.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#include "app/app_state.h"
#include "audio/generator.h"
#include "morse/callsign.h"
#include "test_support.h"

namespace velkor {
namespace {

using test::have_netcat;
using test::Pipeline;

// The dial entered for a radio without CAT: the demo's tones lie above it.
constexpr double kDialKhz = 7020.0;

// Every callsign the demo's stations send, with the frequency (kHz, one decimal) it is sent on.
std::map<std::string, std::string> demo_calls() {
    std::map<std::string, std::string> calls;
    for (const Station& station : make_demo_generator().stations) {
        char khz[16];
        std::snprintf(khz, sizeof khz, "%.1f", kDialKhz + station.tone_hz / 1000.0);
        for (const std::string& message : station.messages) {
            std::istringstream words(message);
            for (std::string word; words >> word;)
                if (is_callsign(word)) calls[std::string(trim_word(word))] = khz;
        }
    }
    return calls;
}

TEST(SpotServerOnTheDemoBand, NetcatLogsInAndGetsTheDemoCallsWhileGarbageIsDropped) {
    if (!have_netcat()) GTEST_SKIP() << "nc (netcat-openbsd) is not installed";
    test::TempDir dir;
    SteadyTime now{std::chrono::seconds(1000)};
    AppServices services;
    services.now = [&] { return now; };
    // Screenshot mode: the demo band without a settings file of the user's.
    std::unique_ptr<AppState> app =
        make_app_state({(dir / "unused.png").string(), std::nullopt}, services);
    app->settings.spot_server = true;
    app->settings.spot_port = 0; // a free one
    app->settings.station_call = "iz0abc";
    app->settings.dial_khz = static_cast<float>(kDialKhz);
    take_input(*app);
    ASSERT_TRUE(app->spot_feed.server) << (app->status_message ? app->status_message->text : "");
    SpotServer& server = *app->spot_feed.server;
    const std::string port = std::to_string(server.port());
    const std::filesystem::path received = dir / "logger.txt";

    Pipeline logger("{ printf 'IK2ABC\\r\\n'; sleep 600; } | nc 127.0.0.1 " + port + " > " +
                    received.string());
    Pipeline garbage("head -c 1048576 /dev/urandom | nc 127.0.0.1 " + port + " > /dev/null");

    // The demo runs on once the logger is greeted: spots go only to clients logged in. (The
    // garbage may log in too, with whatever comes before its first line feed.)
    const auto greeted = [&] {
        return test::read_text_file(received).find("Hello IK2ABC") != std::string::npos;
    };
    for (int i = 0; i < 10000 && !greeted(); ++i) {
        take_input(*app);
        usleep(1000);
    }
    ASSERT_TRUE(greeted()) << test::read_text_file(received);

    const std::map<std::string, std::string> expected = demo_calls();
    ASSERT_EQ(expected.size(), 5u);
    std::set<std::string> spotted;
    std::vector<std::string> lines;
    // Up to four minutes of the demo, half a second a frame.
    for (int frame = 0; frame < 480 && spotted.size() < expected.size(); ++frame) {
        now += std::chrono::milliseconds(500);
        take_input(*app);
        usleep(2000); // let netcat run
        std::istringstream text(test::read_text_file(received));
        lines.clear();
        for (std::string line; std::getline(text, line);) {
            if (line.rfind("DX de ", 0) != 0) continue;
            lines.push_back(line);
            spotted.insert(line.substr(26, line.find(' ', 26) - 26));
        }
    }
    EXPECT_EQ(spotted.size(), expected.size()) << test::read_text_file(received);
    ASSERT_FALSE(lines.empty()) << test::read_text_file(received);
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        std::string dx, de, spotter, khz, call, mode, snr, db, wpm, wpm_unit, type, time;
        fields >> dx >> de >> spotter >> khz >> call >> mode >> snr >> db >> wpm >> wpm_unit >>
            type >> time;
        EXPECT_EQ(spotter, "IZ0ABC-#:") << line;
        ASSERT_TRUE(expected.contains(call)) << line;
        EXPECT_EQ(khz, expected.at(call)) << line;
        EXPECT_EQ(line.substr(24 - khz.size(), khz.size()), khz) << line; // ends in column 24
        EXPECT_EQ(mode, "CW");
        // VVV VVV DE OK1ZZ BEACON; CQ TEST F5AAA; IZ0XYZ DE DL0ABC
        const std::map<std::string, std::string> types{
            {"OK1ZZ", "BEACON"}, {"F5AAA", "CQ"}, {"DL0ABC", "DX"}};
        if (types.contains(call)) {
            EXPECT_EQ(type, types.at(call)) << line;
        }
        EXPECT_EQ(wpm_unit, "WPM");
        EXPECT_GT(std::stoi(wpm), 10) << line;
        EXPECT_EQ(time.size(), 5u) << line; // HHMMZ
        EXPECT_EQ(time.back(), 'Z') << line;
        EXPECT_EQ(line.back(), '\r');
    }
    // The garbage client goes within 16 frames of reading; netcat ends when it is cut off.
    for (int i = 0; i < 10000 && !(server.dropped_count() == 1 && garbage.finished()); ++i) {
        take_input(*app);
        usleep(1000);
    }
    EXPECT_EQ(server.logged_in_count(), 1u);
    EXPECT_EQ(server.client_count(), 1u);
    EXPECT_EQ(server.dropped_count(), 1u);
    EXPECT_TRUE(garbage.finished());
    EXPECT_FALSE(logger.finished());

    // A second logger types every command at once and is closed after its goodbye, which
    // ends netcat.
    const std::filesystem::path walked = dir / "commands.txt";
    Pipeline walker(
        "printf 'iz9zzz\\r\\nhelp\\r\\nsh/dx 2\\r\\nsh/dx\\r\\nset/dx\\r\\nquit\\r\\n' | "
        "nc 127.0.0.1 " +
        port + " > " + walked.string());
    for (int i = 0; i < 10000 && !walker.finished(); ++i) {
        take_input(*app);
        usleep(1000);
    }
    ASSERT_TRUE(walker.finished()) << test::read_text_file(walked);
    const std::string session = test::read_text_file(walked);
    const std::string prompt = "IZ9ZZZ de VELKOR >\r\n";
    const size_t greeted_at = session.find("Hello IZ9ZZZ");
    ASSERT_NE(greeted_at, std::string::npos) << session;
    // What follows the greeting: the answers in order, spot lines among them.
    std::vector<std::string> answers;
    std::istringstream after(session.substr(session.find(prompt, greeted_at) + prompt.size()));
    for (std::string line; std::getline(after, line);) answers.push_back(line + "\n");
    std::vector<std::string> spot_lines;
    std::vector<std::string> others;
    for (const std::string& line : answers)
        (line.starts_with("DX de ") ? spot_lines : others).push_back(line);
    EXPECT_EQ(others, (std::vector<std::string>{std::string(kCommandHelp), prompt, prompt, prompt,
                                                std::string(kUnknownCommand), prompt,
                                                std::string(kGoodbye)}))
        << session;
    // sh/dx 2 and sh/dx: the two newest spots, then all of them (fewer than 20), newest first.
    ASSERT_EQ(spot_lines.size(), 2 + lines.size()) << session;
    EXPECT_EQ(spot_lines[0], lines.back() + "\n");
    EXPECT_EQ(spot_lines[2], lines.back() + "\n");
    EXPECT_EQ(spot_lines.back(), lines.front() + "\n");
}

} // namespace
} // namespace velkor
