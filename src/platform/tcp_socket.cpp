// Non-blocking TCP sockets over the POSIX and Winsock calls: connect, listen, accept, send
// and receive, each returning at once with its bytes, a closed peer or an error.
#include "platform/tcp_socket.h"

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "platform/file_io.h"

namespace velkor {
namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
int last_socket_error() {
    return WSAGetLastError();
}
bool would_block(int error) {
    return error == WSAEWOULDBLOCK;
}
// Winsock reports a connect that has only been started with the same code as a send or receive
// that would wait, so this test matches would_block here; the POSIX branch has to tell the two
// apart.
bool in_progress(int error) {
    return error == WSAEWOULDBLOCK;
}
int poll_sockets(pollfd* fds, unsigned count, int timeout_ms) {
    return WSAPoll(fds, count, timeout_ms);
}
void close_native(NativeSocket socket) {
    closesocket(socket);
}
bool make_non_blocking(NativeSocket socket) {
    u_long on = 1;
    return ioctlsocket(socket, FIONBIO, &on) == 0;
}
// The static local runs WSAStartup once per process, even if several threads arrive together;
// later calls only return the stored outcome.
bool sockets_started() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
constexpr int kNoSignal = 0;
#else
using NativeSocket = int;
int last_socket_error() {
    return errno;
}
// POSIX lets these two codes be different numbers, so both are tested.
bool would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}
bool in_progress(int error) {
    return error == EINPROGRESS;
}
int poll_sockets(pollfd* fds, nfds_t count, int timeout_ms) {
    return ::poll(fds, count, timeout_ms);
}
void close_native(NativeSocket socket) {
    ::close(socket);
}
// Reads the current flags first and adds O_NONBLOCK to them, since F_SETFL replaces the whole set.
bool make_non_blocking(NativeSocket socket) {
    const int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}
bool sockets_started() {
    return true;
}
// A peer that has gone must give an error, not a signal that ends the program.
constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

NativeSocket native(const TcpSocket& socket) {
    return static_cast<NativeSocket>(socket.handle());
}

// Call this straight after the failed call: a later system call, even closing the socket, may
// overwrite the code it reads.
Error socket_error() {
    return system_error(last_socket_error());
}

// A new socket of the address's family that never blocks and is closed on exec.
Result<TcpSocket> open_socket(int family) {
    if (!sockets_started()) return Result<TcpSocket>::failure(socket_error());
    const NativeSocket created = ::socket(family, SOCK_STREAM, 0);
    if (created < 0) return Result<TcpSocket>::failure(socket_error());
    // Owned from here on, so each early return below closes the descriptor. The error in a return
    // expression is read before that destructor runs.
    TcpSocket socket(static_cast<intptr_t>(created));
    if (!make_non_blocking(created)) return Result<TcpSocket>::failure(socket_error());
#ifndef _WIN32
    fcntl(created, F_SETFD, FD_CLOEXEC);
#endif
    return Result<TcpSocket>::success(std::move(socket));
}

// Waits for a connection under way to finish or fail.
ErrorText finish_connect(const TcpSocket& socket, int timeout_ms) {
    pollfd waiting{native(socket), POLLOUT, 0};
    const int ready = poll_sockets(&waiting, 1, timeout_ms);
    if (ready < 0) return socket_error();
    // A timeout is no error to poll and sets no code, so one is supplied here.
    if (ready == 0) return system_error(ETIMEDOUT);
    // The socket turns writable when the attempt ends, whether it succeeded or not. SO_ERROR tells
    // which: 0 means connected, any other value is the reason it failed.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                   &length) != 0)
        return socket_error();
    if (error != 0) return system_error(error);
    return std::nullopt;
}

Result<TcpSocket> connect_address(const addrinfo& address, int timeout_ms) {
    Result<TcpSocket> opened = open_socket(address.ai_family);
    if (!opened.ok()) return opened;
    TcpSocket socket = std::move(*opened.value);
    if (::connect(native(socket), address.ai_addr, static_cast<socklen_t>(address.ai_addrlen)) !=
        0) {
        // On a non-blocking socket connect normally fails with "in progress", which only means
        // that the wait below is needed; other codes are final. A connect that returns 0 skips
        // both steps.
        if (!in_progress(last_socket_error())) return Result<TcpSocket>::failure(socket_error());
        if (ErrorText failed = finish_connect(socket, timeout_ms))
            return Result<TcpSocket>::failure(std::move(*failed));
    }
    // Short request/answer exchanges: no waiting to fill a segment.
    int on = 1;
    // The result is ignored because the connection works without this option, only with possible
    // delays.
    setsockopt(native(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
               sizeof on);
    return Result<TcpSocket>::success(std::move(socket));
}

// getaddrinfo returns codes of its own, which are not errno values and have their own texts;
// EAI_SYSTEM alone says that the reason is in errno.
Error resolve_error(int code) {
#ifdef _WIN32
    return system_error(code);
#else
    if (code == EAI_SYSTEM) return socket_error();
    return system_failure(gai_strerror(code));
#endif
}

} // namespace

// Leaves -1 behind, so the moved-from object's destructor closes nothing and the handle keeps a
// single owner.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    // Without this test a self-move would close the socket and then take over the -1 that close()
    // left.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

TcpSocket::~TcpSocket() {
    close();
}

// Can be called repeatedly: the handle becomes -1, so a number the system has since given to
// another socket is not closed by mistake.
void TcpSocket::close() {
    if (handle_ >= 0) close_native(static_cast<NativeSocket>(handle_));
    handle_ = -1;
}

Result<TcpSocket> connect_tcp(const std::string& host, uint16_t port, int timeout_ms) {
    // Name resolution below already needs Winsock running, before open_socket makes the same
    // check.
    if (!sockets_started()) return Result<TcpSocket>::failure(socket_error());
    addrinfo wanted{};
    wanted.ai_family = AF_UNSPEC;
    // Without a socket type the resolver may list the same address once for each type.
    wanted.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int code = getaddrinfo(host.c_str(), service.c_str(), &wanted, &found); code != 0)
        return Result<TcpSocket>::failure(resolve_error(code));
    // Every address of the name in turn ("localhost" may be ::1 first while the daemon listens
    // on 127.0.0.1 only); the last failure is the one reported.
    Result<TcpSocket> connected = Result<TcpSocket>::failure(system_error(ECONNREFUSED));
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        connected = connect_address(*address, timeout_ms);
        if (connected.ok()) break;
    }
    // Freed only after the loop, because connect_address reads each address straight from this
    // list.
    freeaddrinfo(found);
    return connected;
}

// Takes numeric addresses only: the text is tried as IPv4, then as IPv6, and a name such as
// "localhost" ends in EINVAL. Both views lie over one storage, whose family then selects the kind
// of socket.
Result<TcpSocket> listen_tcp(const std::string& address, uint16_t port) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        // Ports travel high byte first: 7300 is 0x1C84 and is stored as the bytes 1C 84 on any
        // host.
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        return Result<TcpSocket>::failure(system_error(EINVAL));
    }
    Result<TcpSocket> opened = open_socket(storage.ss_family);
    if (!opened.ok()) return opened;
    TcpSocket socket = std::move(*opened.value);
    // A restart must not wait for the old connections' TIME_WAIT to pass.
    int on = 1;
    setsockopt(native(socket), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on),
               sizeof on);
    if (::bind(native(socket), reinterpret_cast<const sockaddr*>(&storage), length) != 0 ||
        ::listen(native(socket), 8) != 0)
        return Result<TcpSocket>::failure(socket_error());
    return Result<TcpSocket>::success(std::move(socket));
}

// Asks the system rather than remembering the requested port, so a socket bound with port 0 yields
// the number it was really given.
uint16_t local_port(const TcpSocket& socket) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (!socket.is_open() ||
        getsockname(native(socket), reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return 0;
    if (storage.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
    if (storage.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
    return 0;
}

Result<TcpSocket> accept_tcp(const TcpSocket& listener) {
    const NativeSocket accepted = ::accept(native(listener), nullptr, nullptr);
    if (accepted < 0) {
        const int error = last_socket_error();
        // A connection dropped before it was accepted counts as none waiting; the listener stays
        // usable. Success therefore doesn't imply a connection: callers check is_open() too.
        if (would_block(error) || error == ECONNABORTED)
            return Result<TcpSocket>::success(TcpSocket{});
        return Result<TcpSocket>::failure(system_error(error));
    }
    TcpSocket socket(static_cast<intptr_t>(accepted));
    // An accepted socket need not inherit the listener's non-blocking mode, so it is set again.
    if (!make_non_blocking(accepted)) return Result<TcpSocket>::failure(socket_error());
#ifndef _WIN32
    fcntl(accepted, F_SETFD, FD_CLOEXEC);
#endif
    return Result<TcpSocket>::success(std::move(socket));
}

// May take only part of the data: if 600 of 1000 bytes fit, the result is {600, false} and the
// caller sends again from byte 600.
Result<Transfer> send_some(const TcpSocket& socket, std::string_view bytes) {
    if (bytes.empty()) return Result<Transfer>::success({});
    const auto sent = ::send(native(socket), bytes.data(), bytes.size(), kNoSignal);
    if (sent >= 0) return Result<Transfer>::success({static_cast<size_t>(sent), false});
    const int error = last_socket_error();
    if (would_block(error)) return Result<Transfer>::success({});
    // A departed peer is an ordinary outcome, reported through `closed` and not as a failure.
    if (error == EPIPE || error == ECONNRESET) return Result<Transfer>::success({0, true});
    return Result<Transfer>::failure(system_error(error));
}

Result<Transfer> receive_some(const TcpSocket& socket, char* buffer, size_t capacity,
                              int timeout_ms) {
    // The only wait is here, as recv itself never blocks. Poll also wakes for a closed or broken
    // connection, and recv then tells which it was.
    if (timeout_ms > 0) {
        pollfd waiting{native(socket), POLLIN, 0};
        const int ready = poll_sockets(&waiting, 1, timeout_ms);
        if (ready < 0) return Result<Transfer>::failure(socket_error());
        if (ready == 0) return Result<Transfer>::success({});
    }
    const auto received = ::recv(native(socket), buffer, capacity, 0);
    if (received > 0) return Result<Transfer>::success({static_cast<size_t>(received), false});
    // Zero bytes mean that the peer has finished sending, while "nothing yet" arrives as a
    // would-block error below. `capacity` must be above 0, or an empty read would look like a
    // close.
    if (received == 0) return Result<Transfer>::success({0, true});
    const int error = last_socket_error();
    if (would_block(error)) return Result<Transfer>::success({});
    if (error == ECONNRESET) return Result<Transfer>::success({0, true});
    return Result<Transfer>::failure(system_error(error));
}

} // namespace velkor
