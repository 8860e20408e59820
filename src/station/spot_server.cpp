// The spot server's listening socket and clients: accepts, reads their input, queues spot lines
// and drops a client that stalls or overflows its queue.
#include "station/spot_server.h"

#include <algorithm>
#include <utility>

namespace velkor {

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
    return static_cast<size_t>(std::ranges::count_if(
        clients_, [](const SpotClient& client) { return client.session.logged_in; }));
}

void SpotServer::poll(std::chrono::steady_clock::time_point now) {
    // Clients that have gone are let go first, so their places are free for new ones.
    std::erase_if(clients_, [&](SpotClient& client) {
        return !read_input(client) || !flush(client) || login_timed_out(client, now) ||
               (client.session.closing && client.session.output.empty());
    });
    accept_clients(now);
}

void SpotServer::set_notice(std::string_view notice) {
    board_.notice = notice;
}

void SpotServer::send_spot(std::string_view line) {
    remember_spot(board_, line);
    std::erase_if(clients_, [&](SpotClient& client) {
        return client.session.logged_in && !client.session.closing && !queue(client, line);
    });
}

void SpotServer::accept_clients(std::chrono::steady_clock::time_point now) {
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
        client.connected = now;
        if (queue(client, kLoginPrompt) && flush(client)) clients_.push_back(std::move(client));
    }
}

bool SpotServer::read_input(SpotClient& client) {
    const Result<Transfer> got = receive_some(client.socket, buffer_.data(), buffer_.size(), 0);
    if (!got.ok() || got.value->closed) return false;
    if (take_client_input(client.session, {buffer_.data(), got.value->bytes}, limits_, board_))
        return true;
    ++dropped_;
    return false;
}

bool SpotServer::queue(SpotClient& client, std::string_view bytes) {
    if (queue_output(client.session, bytes, limits_)) return true;
    ++dropped_;
    return false;
}

bool SpotServer::flush(SpotClient& client) {
    std::string& output = client.session.output;
    if (output.empty()) return true;
    const Result<Transfer> sent = send_some(client.socket, output);
    if (!sent.ok()) return false;
    output.erase(0, sent.value->bytes);
    return true;
}

bool SpotServer::login_timed_out(SpotClient& client, std::chrono::steady_clock::time_point now) {
    if (client.session.logged_in || now - client.connected < limits_.login_timeout) return false;
    // Best effort, like the note that the server is full.
    (void)send_some(client.socket, kLoginTimedOut);
    return true;
}

} // namespace velkor
