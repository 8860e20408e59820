// A small DX-cluster style server for logging programs on this computer: a client logs in
// with its callsign and then receives one spot line per callsign heard. Polled from the
// frame and never waits; a client that misbehaves is dropped instead of holding anything up.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/tcp_socket.h"
#include "station/spot_session.h"

namespace velkor {

constexpr std::string_view kLoginPrompt = "Please enter your callsign: ";
constexpr std::string_view kServerFull = "Server full, try again later.\r\n";
constexpr std::string_view kLoginTimedOut = "No callsign given in time, closing.\r\n";

struct SpotClient {
    TcpSocket socket;
    SpotSession session;
    std::chrono::steady_clock::time_point connected;
};

class SpotServer {
public:
    // Listens on `address` and `port` (0: a free port; port() tells which).
    static Result<SpotServer> open(const std::string& address, uint16_t port,
                                   SpotServerLimits limits = {});

    uint16_t port() const;
    // Accepts waiting clients, reads their input, sends what is queued and closes those
    // that did not log in in time. Never waits.
    void poll(std::chrono::steady_clock::time_point now);
    // Queues a line for every client that has logged in, and keeps it for "sh/dx".
    void send_spot(std::string_view line);
    // A line added to the greeting of clients from now on; empty: none.
    void set_notice(std::string_view notice);

    size_t client_count() const { return clients_.size(); }
    size_t logged_in_count() const;
    // Clients dropped for sending too much or not reading, since the server opened.
    uint64_t dropped_count() const { return dropped_; }

private:
    SpotServer(TcpSocket listener, SpotServerLimits limits);
    void accept_clients(std::chrono::steady_clock::time_point now);
    // False when the client is to be dropped.
    bool read_input(SpotClient& client);
    bool queue(SpotClient& client, std::string_view bytes);
    bool flush(SpotClient& client);
    bool login_timed_out(SpotClient& client, std::chrono::steady_clock::time_point now);

    TcpSocket listener_;
    SpotServerLimits limits_;
    std::vector<SpotClient> clients_;
    SpotBoard board_;
    std::vector<char> buffer_;
    uint64_t dropped_ = 0;
};

} // namespace velkor
