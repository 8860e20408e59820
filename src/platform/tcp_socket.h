// TCP connections and listening sockets for talking to the radio's daemon and serving spots to
// loggers. Every call here returns at once or within the time it is given: the window calls
// them from its frame and must never wait on the network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velkor {

// One socket, closed when it goes out of scope. Moving hands it over.
class TcpSocket {
public:
    TcpSocket() = default;
    explicit TcpSocket(intptr_t handle) : handle_(handle) {}
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    ~TcpSocket();

    bool is_open() const { return handle_ >= 0; }
    intptr_t handle() const { return handle_; }
    void close();

private:
    intptr_t handle_ = -1;
};

// Connects to `host` (a name or an address) on `port`, waiting at most `timeout_ms` for the
// connection. The socket it returns never blocks on sending or receiving. Resolving a name
// other than an address can take longer than the timeout on a broken resolver, so callers
// that must not wait call this off their frame.
Result<TcpSocket> connect_tcp(const std::string& host, uint16_t port, int timeout_ms);

// Listens on `address` (an IPv4 or IPv6 address, e.g. "127.0.0.1") and `port`; port 0 takes
// a free one (local_port tells which). The socket never blocks.
Result<TcpSocket> listen_tcp(const std::string& address, uint16_t port);

// The port a socket is bound to, 0 when it has none.
uint16_t local_port(const TcpSocket& socket);

// A waiting connection, or a closed socket when none waits. The connection never blocks.
Result<TcpSocket> accept_tcp(const TcpSocket& listener);

// What one send or receive did: how many bytes moved, and whether the peer has closed.
struct Transfer {
    size_t bytes = 0;
    bool closed = false;
};

// Sends what the system takes now (possibly nothing), without waiting.
Result<Transfer> send_some(const TcpSocket& socket, std::string_view bytes);

// Receives what has arrived, up to `capacity` bytes, waiting at most `timeout_ms` (0: not at
// all) for the first byte.
Result<Transfer> receive_some(const TcpSocket& socket, char* buffer, size_t capacity,
                              int timeout_ms);

} // namespace velkor
