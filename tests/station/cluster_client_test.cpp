// A contest logger from Debian (tlf) as the DX-cluster client it is for its users: it
// connects to the spot server, logs in, and its band map lists the spot with its call and
// frequency. tlf draws on a terminal, so it runs in a private tmux server whose screen the
// test reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "station/spot_line.h"
#include "station/spot_server.h"
#include "test_support.h"

namespace velkor {
namespace {

bool installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// tlf in a tmux server of the test's own, ended with the test.
struct TlfTerminal {
    std::string socket;
    std::string run(const std::string& arguments) const {
        std::string output;
        const std::string line = "tmux -L " + socket + " " + arguments + " 2>/dev/null";
        if (std::FILE* out = popen(line.c_str(), "r")) {
            char buffer[4096];
            while (size_t bytes = std::fread(buffer, 1, sizeof buffer, out))
                output.append(buffer, bytes);
            pclose(out);
        }
        return output;
    }
    std::string screen() const { return run("capture-pane -p -t logger"); }
    void keys(const std::string& keys) const { run("send-keys -t logger " + keys); }
    ~TlfTerminal() { run("kill-server"); }
};

TEST(ClusterClient, TlfLogsInAndItsBandMapListsTheSpot) {
    if (!installed("tlf") || !installed("tmux")) GTEST_SKIP() << "tlf or tmux not installed";
    Result<SpotServer> opened = SpotServer::open("127.0.0.1", 0);
    ASSERT_TRUE(opened.ok()) << opened.error;
    SpotServer& server = *opened.value;
    test::TempDir dir;
    {
        std::ofstream config(dir.path / "logcfg.dat");
        config << "CALL=IZ0ABC\nCONTEST=qso\nTELNETHOST=127.0.0.1\nTELNETPORT=" << server.port()
               << "\nCLUSTER\n";
    }
    TlfTerminal tlf{"velkor-test-" + std::to_string(server.port())};
    tlf.run("new-session -d -s logger -x 120 -y 40 -c '" + dir.path.string() + "' tlf");

    // Serves the client while waiting, for at most `seconds`.
    const auto serve_until = [&](const std::function<bool()>& done, double seconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            server.poll(std::chrono::steady_clock::now());
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    ASSERT_TRUE(
        serve_until([&] { return tlf.screen().find("Press any key") != std::string::npos; }, 10.0))
        << tlf.screen();
    tlf.keys("Enter");
    // The packet screen shows the server's prompt; the operator answers it with the call.
    ASSERT_TRUE(serve_until(
        [&] { return tlf.screen().find("Please enter your callsign") != std::string::npos; }, 10.0))
        << tlf.screen();
    if (server.logged_in_count() == 0) tlf.keys("IZ0ABC Enter");
    ASSERT_TRUE(serve_until([&] { return server.logged_in_count() == 1; }, 10.0)) << tlf.screen();

    Spot spot;
    spot.spotter = "IZ0ABC";
    spot.frequency_khz = 14025.5;
    spot.call = "DL1ABC";
    spot.snr_db = 25.0f;
    spot.wpm = 22.0f;
    spot.utc_seconds = 1'800'000'000;
    spot.type = SpotType::Cq;
    server.send_spot(spot_line(spot));
    ASSERT_TRUE(serve_until([&] { return tlf.screen().find("DL1ABC") != std::string::npos; }, 10.0))
        << tlf.screen();

    // Back to the logging screen, and its band map.
    tlf.keys("':' Enter");
    serve_until([] { return false; }, 1.0);
    tlf.keys("':MAP' Enter");
    const std::regex band_map_entry("14025\\.5 +DL1ABC");
    EXPECT_TRUE(serve_until(
        [&] {
            const std::string screen = tlf.screen();
            return std::regex_search(screen, band_map_entry);
        },
        10.0))
        << tlf.screen();
}

} // namespace
} // namespace velkor
