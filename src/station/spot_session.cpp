// One client's login, commands and reply queue, byte by byte, without a socket.
#include "station/spot_session.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "station/spot_line.h"

namespace velkor {

namespace {

// Turns the raw bytes a client sends into lines, and the lines into a login or command replies,
// all held in the client's session. Each byte passes the telnet filter first, and only typed text
// reaches the line assembler. A finished line logs the client in while it has no callsign; after
// that it is answered as a command from the shared board. Replies are only appended to the
// session's output, which the caller must send. A false result travels up through every step and
// means the client is to be dropped.
constexpr unsigned char kInterpretAsCommand = 255;
constexpr unsigned char kSubnegotiationBegin = 250;
constexpr unsigned char kSubnegotiationEnd = 240;
constexpr unsigned char kWill = 251; // WILL, WONT, DO and DONT follow in this order
constexpr unsigned char kDont = 254;

// What a client sees once it has logged in.
std::string greeting(const SpotSession& session, const SpotBoard& board) {
    std::string text = "Hello " + session.call + ", this is VELKOR's spot server. " +
                       "Spots follow as callsigns are heard.\r\n";
    if (!board.notice.empty()) text += board.notice + "\r\n";
    return text + command_prompt(session);
}

std::string lower_trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// How many spots "sh/dx" or "sh/dx N" asks for; nothing when the line is another command.
std::optional<size_t> listed_spots(std::string_view command) {
    for (std::string_view name : {"sh/dx", "show/dx"}) {
        if (!command.starts_with(name)) continue;
        std::string_view rest = command.substr(name.size());
        if (rest.empty()) return kListedSpots;
        // The name must end here, so "sh/dxx" is not taken for "sh/dx" with an argument.
        if (rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        size_t count = 0;
        for (char c : rest) {
            if (c < '0' || c > '9') return std::nullopt;
            // Capping at each digit keeps a long number from overflowing: "999" goes 9, 99, then
            // 100. A count of 0 is accepted and lists nothing.
            count = std::min(count * 10 + static_cast<size_t>(c - '0'), kKeptSpots);
        }
        return count;
    }
    return std::nullopt;
}

std::string answer(SpotSession& session, std::string_view line, const SpotBoard& board) {
    const std::string command = lower_trimmed(line);
    if (command == "bye" || command == "quit") {
        session.closing = true;
        return std::string(kGoodbye);
    }
    std::string reply;
    if (command == "help") {
        reply = kCommandHelp;
    } else if (const std::optional<size_t> count = listed_spots(command)) {
        // The reverse walk below must not step past the oldest spot when fewer are kept than asked
        // for.
        const size_t listed = std::min(*count, board.recent.size());
        for (auto spot = board.recent.rbegin(); spot != board.recent.rbegin() + listed; ++spot)
            reply += *spot;
    } else if (!command.empty()) {
        // An empty line skips this and gets just the prompt again.
        reply = kUnknownCommand;
    }
    return reply + command_prompt(session);
}

// False when the reply does not fit the client's queue.
bool end_line(SpotSession& session, const SpotServerLimits& limits, const SpotBoard& board) {
    // Line and discard flag are both reset before any return, so the next line starts afresh
    // whatever becomes of this one.
    const std::string line = std::exchange(session.line, {});
    const bool was_discarding = std::exchange(session.discarding, false);
    // Overlong lines are passed over, and so are empty ones before the login.
    if (was_discarding) return true;
    if (session.logged_in) return queue_output(session, answer(session, line, board), limits);
    session.call = spot_callsign(line);
    // The client stays logged out and may try again with its next line.
    if (session.call.empty()) return true;
    session.logged_in = true;
    return queue_output(session, greeting(session, board), limits);
}

bool take_line_byte(SpotSession& session, char byte, const SpotServerLimits& limits,
                    const SpotBoard& board) {
    // Stores whether this byte is a CR and yields the same for the byte before. With CR LF, the CR
    // ends the line and the LF is swallowed, so one Enter does not count as two lines.
    const bool after_carriage_return = std::exchange(session.after_carriage_return, byte == '\r');
    if (after_carriage_return && (byte == '\n' || byte == '\0')) return true;
    if (byte == '\r' || byte == '\n') return end_line(session, limits, board);
    if (session.discarding) return true;
    session.line += byte;
    // With the default limit of 128, the 129th byte empties the line and the rest is ignored up to
    // its end.
    if (session.line.size() > limits.max_line) {
        session.line.clear();
        session.discarding = true;
    }
    return true;
}

} // namespace

// The state outlives the call, so a command split between two reads is still recognised. For 255,
// 253, 1 it goes Command, Option, Text, and none of the three counts as text.
bool TelnetFilter::is_text(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    switch (state_) {
    case State::Text:
        if (code != kInterpretAsCommand) return true;
        state_ = State::Command;
        return false;
    case State::Command:
        if (code >= kWill && code <= kDont)
            state_ = State::Option;
        else if (code == kSubnegotiationBegin)
            state_ = State::Subnegotiation;
        else
            state_ = State::Text; // a two-byte command, or the escaped 255
        return false;
    case State::Option:
        state_ = State::Text;
        return false;
    case State::Subnegotiation:
        if (code == kInterpretAsCommand) state_ = State::SubnegotiationCommand;
        return false;
    case State::SubnegotiationCommand:
        // Only 255, 240 ends the block; a 255 followed by another byte leaves it open.
        state_ = code == kSubnegotiationEnd ? State::Text : State::Subnegotiation;
        return false;
    }
    return false;
}

void remember_spot(SpotBoard& board, std::string_view line) {
    board.recent.emplace_back(line);
    if (board.recent.size() > kKeptSpots) board.recent.pop_front();
}

std::string command_prompt(const SpotSession& session) {
    return session.call + " de VELKOR >\r\n";
}

bool take_client_input(SpotSession& session, std::string_view bytes, const SpotServerLimits& limits,
                       const SpotBoard& board) {
    // Counted before filtering, so telnet commands use up the allowance too.
    session.received += bytes.size();
    if (session.received > limits.max_input) return false;
    for (const char byte : bytes) {
        // Whatever follows a goodbye in the same read is ignored.
        if (session.closing) break;
        if (session.telnet.is_text(byte) && !take_line_byte(session, byte, limits, board))
            return false;
    }
    return true;
}

bool queue_output(SpotSession& session, std::string_view bytes, const SpotServerLimits& limits) {
    // All or nothing: a reply that does not fit leaves the queue unchanged, so no partial line is
    // queued.
    if (session.output.size() + bytes.size() > limits.max_output) return false;
    session.output += bytes;
    return true;
}

} // namespace velkor
