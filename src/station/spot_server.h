// A small DX-cluster style server for logging programs on this computer: a client logs in
// with its callsign and then receives one spot line per callsign heard. Polled from the
// frame and never waits; a client that misbehaves is dropped instead of holding anything up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/tcp_socket.h"

namespace velkor {

struct SpotServerLimits {
    size_t max_clients = 5;
    size_t read_slice = 4096;      // bytes read from one client in one poll
    size_t max_line = 128;         // a longer login line is thrown away
    size_t max_input = 64 * 1024;  // a client that sends more than this in all is dropped
    size_t max_output = 64 * 1024; // unsent bytes beyond this drop the client (it does not read)
};

constexpr std::string_view kLoginPrompt = "Please enter your callsign: ";
constexpr std::string_view kServerFull = "Server full, try again later.\r\n";

struct SpotClient {
    TcpSocket socket;
    std::string line;        // the login line as it arrives
    bool discarding = false; // inside a line that grew too long
    bool logged_in = false;
    size_t received = 0; // bytes received in all
    std::string output;  // queued, not yet taken by the system
};

class SpotServer {
public:
    // Listens on `address` and `port` (0: a free port; port() tells which).
    static Result<SpotServer> open(const std::string& address, uint16_t port,
                                   SpotServerLimits limits = {});

    uint16_t port() const;
    // Accepts waiting clients, reads their input, sends what is queued. Never waits.
    void poll();
    // Queues a line for every client that has logged in.
    void send_spot(std::string_view line);

    size_t client_count() const { return clients_.size(); }
    size_t logged_in_count() const;
    // Clients dropped for sending too much or not reading, since the server opened.
    uint64_t dropped_count() const { return dropped_; }

private:
    SpotServer(TcpSocket listener, SpotServerLimits limits);
    void accept_clients();
    // False when the client is to be dropped.
    bool read_input(SpotClient& client);
    void take_login_bytes(SpotClient& client, std::string_view bytes);
    bool queue(SpotClient& client, std::string_view bytes);
    bool flush(SpotClient& client);

    TcpSocket listener_;
    SpotServerLimits limits_;
    std::vector<SpotClient> clients_;
    std::vector<char> buffer_;
    uint64_t dropped_ = 0;
};

} // namespace velkor
