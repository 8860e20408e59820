#include "station/spot_server.h"

#include <algorithm>
#include <utility>

#include "station/spot_line.h"

namespace velkor {

namespace {

// What a client sees once it has logged in.
std::string greeting(std::string_view call) {
    return "Hello " + std::string(call) + ", this is VELKOR's spot server. " +
           "Spots follow as callsigns are heard.\r\n";
}

} // namespace

Result<SpotServer> SpotServer::open(const std::string& address, uint16_t port,
                                    SpotServerLimits limits) {
    Result<TcpSocket> listener = listen_tcp(address, port);
    if (!listener.ok()) return Result<SpotServer>::failure(listener.error);
    return Result<SpotServer>::success(SpotServer(std::move(*listener.value), limits));
}

SpotServer::SpotServer(TcpSocket listener, SpotServerLimits limits)
    : listener_(std::move(listener)), limits_(limits), buffer_(limits.read_slice) {}

uint16_t SpotServer::port() const {
    return local_port(listener_);
}

size_t SpotServer::logged_in_count() const {
    return static_cast<size_t>(
        std::ranges::count_if(clients_, [](const SpotClient& client) { return client.logged_in; }));
}

void SpotServer::poll() {
    // Clients that have gone are let go first, so their places are free for new ones.
    std::erase_if(clients_,
                  [&](SpotClient& client) { return !read_input(client) || !flush(client); });
    accept_clients();
}

void SpotServer::send_spot(std::string_view line) {
    std::erase_if(clients_,
                  [&](SpotClient& client) { return client.logged_in && !queue(client, line); });
}

void SpotServer::accept_clients() {
    // A handful per poll: a flood of connections must not hold up the frame either.
    for (size_t i = 0; i <= limits_.max_clients; ++i) {
        Result<TcpSocket> accepted = accept_tcp(listener_);
        if (!accepted.ok() || !accepted.value->is_open()) return;
        if (clients_.size() >= limits_.max_clients) {
            // Best effort: a fresh connection takes a short text at once, or never learns why.
            (void)send_some(*accepted.value, kServerFull);
            continue;
        }
        SpotClient client;
        client.socket = std::move(*accepted.value);
        if (queue(client, kLoginPrompt) && flush(client)) clients_.push_back(std::move(client));
    }
}

bool SpotServer::read_input(SpotClient& client) {
    const Result<Transfer> got = receive_some(client.socket, buffer_.data(), buffer_.size(), 0);
    if (!got.ok() || got.value->closed) return false;
    client.received += got.value->bytes;
    if (client.received > limits_.max_input) {
        ++dropped_;
        return false;
    }
    if (!client.logged_in) take_login_bytes(client, {buffer_.data(), got.value->bytes});
    return true;
}

// Collects the first non-empty line that fits; everything after it is ignored.
void SpotServer::take_login_bytes(SpotClient& client, std::string_view bytes) {
    while (!bytes.empty() && !client.logged_in) {
        const size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (!client.discarding) client.line += piece;
        if (client.line.size() > limits_.max_line) {
            client.line.clear();
            client.discarding = true;
        }
        if (end == std::string_view::npos) return;
        bytes.remove_prefix(end + 1);
        const std::string call = spot_callsign(client.line);
        const bool was_discarding = std::exchange(client.discarding, false);
        client.line.clear();
        if (was_discarding || call.empty()) continue;
        client.logged_in = true;
        // The queue is empty after the prompt, so the greeting always fits.
        (void)queue(client, greeting(call));
    }
}

bool SpotServer::queue(SpotClient& client, std::string_view bytes) {
    if (client.output.size() + bytes.size() > limits_.max_output) {
        ++dropped_;
        return false;
    }
    client.output += bytes;
    return true;
}

bool SpotServer::flush(SpotClient& client) {
    if (client.output.empty()) return true;
    const Result<Transfer> sent = send_some(client.socket, client.output);
    if (!sent.ok()) return false;
    client.output.erase(0, sent.value->bytes);
    return true;
}

} // namespace velkor
