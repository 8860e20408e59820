// One logger's conversation with the spot server, apart from its socket: what it has typed
// towards its login and what is queued for it. The server hands it the bytes it received;
// anything else (a fuzz target, a test) can drive it the same way without a network.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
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

// How many spots the server keeps for "sh/dx", and how many it lists when not told.
constexpr size_t kKeptSpots = 100;
constexpr size_t kListedSpots = 20;

constexpr std::string_view kUnknownCommand = "Unknown command\r\n";
constexpr std::string_view kGoodbye = "73, goodbye.\r\n";
constexpr std::string_view kCommandHelp =
    "Commands: sh/dx [N] lists the last N spots (20 if not given), newest first; "
    "help shows this; bye or quit ends the session.\r\n";

// What the server tells every client alike: the spots sent lately and a note for the
// greeting (why no spots come, for one).
struct SpotBoard {
    std::deque<std::string> recent; // spot lines, oldest first, at most kKeptSpots
    std::string notice;             // one line without its line end; empty: none
};

void remember_spot(SpotBoard& board, std::string_view line);

struct SpotSession {
    TelnetFilter telnet;
    std::string line;                   // the line as it arrives
    bool discarding = false;            // inside a line that grew too long
    bool after_carriage_return = false; // an LF or NUL next ends no further line
    bool logged_in = false;
    bool closing = false; // said goodbye: closed once the output is sent
    std::string call;     // the callsign it logged in with
    size_t received = 0;  // bytes received in all
    std::string output;   // queued, not yet taken by the system
};

// The prompt after the greeting and after every answer: "CALL de VELKOR >".
std::string command_prompt(const SpotSession& session);

// Takes bytes a client sent, in lines that end at LF, CR, CR LF or CR NUL. The first
// non-empty line that fits logs it in; the lines after it are commands, answered as a
// cluster node does (sh/dx, help, bye, quit), until the client says goodbye. False when
// the client has sent more than the limit allows, or an answer does not fit its queue, and
// it is to be dropped.
[[nodiscard]] bool take_client_input(SpotSession& session, std::string_view bytes,
                                     const SpotServerLimits& limits, const SpotBoard& board);

// Queues bytes for the client. False when they do not fit: the client does not read and is
// to be dropped.
[[nodiscard]] bool queue_output(SpotSession& session, std::string_view bytes,
                                const SpotServerLimits& limits);

} // namespace velkor
