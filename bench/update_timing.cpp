// Time of one frame's update without rendering: the demo running, every panel shown; then
// the same with the spot server on and three clients attached: a logger that reads, one that
// never reads and one that pours garbage (reconnecting whenever it is dropped).
// Prints the median and the 95th percentile over many frames (figures, not a test).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/tcp_socket.h"
#include "ui/headless.h"

namespace {

using velkor::TcpSocket;

void time_frames(velkor::test::HeadlessApp& headless, const char* what,
                 const std::function<void()>& between_frames) {
    std::vector<double> milliseconds;
    for (int i = 0; i < 1000; ++i) {
        between_frames();
        const auto start = std::chrono::steady_clock::now();
        headless.frame();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("update without rendering, %s, %zu frames: median %.3f ms, 95th percentile "
                "%.3f ms, slowest %.3f ms\n",
                what, milliseconds.size(), milliseconds[milliseconds.size() / 2],
                milliseconds[milliseconds.size() * 95 / 100], milliseconds.back());
}

TcpSocket connect_client(uint16_t port, std::string_view login) {
    velkor::Result<TcpSocket> socket = velkor::connect_tcp("127.0.0.1", port, 1000);
    if (!socket.ok()) return {};
    (void)velkor::send_some(*socket.value, login);
    return std::move(*socket.value);
}

// Reads what has arrived; false when the server has closed the connection.
bool drain(const TcpSocket& socket) {
    char buffer[65536];
    for (;;) {
        const velkor::Result<velkor::Transfer> got =
            velkor::receive_some(socket, buffer, sizeof buffer, 0);
        if (!got.ok() || got.value->closed) return false;
        if (got.value->bytes == 0) return true;
    }
}

} // namespace

int main() {
    velkor::test::HeadlessApp headless;
    for (int i = 0; i < 50; ++i) headless.frame(); // warm up: textures, layout, skimmer
    time_frames(headless, "spot server off", [] {});

    velkor::AppState& app = *headless.app;
    app.settings.spot_server = true;
    app.settings.spot_port = 0;
    headless.frame();
    if (!app.spot_feed.server) {
        std::printf("the spot server did not open\n");
        return 1;
    }
    const uint16_t port = app.spot_feed.server->port();
    TcpSocket logger = connect_client(port, "IZ0ABC\r\n");
    TcpSocket sleeper = connect_client(port, "IK2ABC\r\n");
    TcpSocket garbage;
    const std::string junk(65536, '\x7f');
    int garbage_connections = 0;
    time_frames(headless, "spot server with a logger, a non-reader and a garbage client", [&] {
        drain(logger);
        const velkor::Result<velkor::Transfer> sent =
            garbage.is_open() ? velkor::send_some(garbage, junk)
                              : velkor::Result<velkor::Transfer>::success({0, true});
        if (!sent.ok() || sent.value->closed) {
            garbage = connect_client(port, junk);
            ++garbage_connections;
        }
    });
    std::printf("garbage clients connected: %d, dropped by the server: %llu\n", garbage_connections,
                static_cast<unsigned long long>(app.spot_feed.server->dropped_count()));
    return 0;
}
