// One logger's conversation with the spot server, apart from its socket: what it has typed
// towards its login and what is queued for it. The server hands it the bytes it received;
// anything else (a fuzz target, a test) can drive it the same way without a network.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velkor {

struct SpotServerLimits {
    size_t max_clients = 5;
    size_t read_slice = 4096;      // bytes read from one client in one poll
    size_t max_line = 128;         // a longer login line is thrown away
    size_t max_input = 64 * 1024;  // a client that sends more than this in all is dropped
    size_t max_output = 64 * 1024; // unsent bytes beyond this drop the client (it does not read)
    // A client that has not logged in by then is closed, so idle connections cannot keep
    // every place taken; once logged in, a logger may stay silent for as long as it likes.
    std::chrono::steady_clock::duration login_timeout = std::chrono::seconds(30);
};

// Telnet's commands within what a client types: option negotiation (IAC WILL, WONT, DO or
// DONT and the option), subnegotiation (IAC SB ... IAC SE), other two-byte commands and
// the escaped 255 (IAC IAC). A telnet client sends them unasked; none belongs to a login.
class TelnetFilter {
public:
    // Whether `byte` is typed text, as opposed to part of a command.
    bool is_text(char byte);

private:
    enum class State : uint8_t { Text, Command, Option, Subnegotiation, SubnegotiationCommand };
    State state_ = State::Text;
};

struct SpotSession {
    TelnetFilter telnet;
    std::string line;        // the login line as it arrives
    bool discarding = false; // inside a line that grew too long
    bool logged_in = false;
    size_t received = 0; // bytes received in all
    std::string output;  // queued, not yet taken by the system
};

// Takes bytes a client sent: the first non-empty line that fits logs it in (it ends at LF,
// CR, CR LF or CR NUL), everything after that is ignored. False when the client has sent
// more than the limit allows and is to be dropped.
[[nodiscard]] bool take_client_input(SpotSession& session, std::string_view bytes,
                                     const SpotServerLimits& limits);

// Queues bytes for the client. False when they do not fit: the client does not read and is
// to be dropped.
[[nodiscard]] bool queue_output(SpotSession& session, std::string_view bytes,
                                const SpotServerLimits& limits);

} // namespace velkor
