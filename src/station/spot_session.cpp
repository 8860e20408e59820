#include "station/spot_session.h"

#include <utility>

#include "station/spot_line.h"

namespace velkor {

namespace {

constexpr unsigned char kInterpretAsCommand = 255;
constexpr unsigned char kSubnegotiationBegin = 250;
constexpr unsigned char kSubnegotiationEnd = 240;
constexpr unsigned char kWill = 251; // WILL, WONT, DO and DONT follow in this order
constexpr unsigned char kDont = 254;

// What a client sees once it has logged in.
std::string greeting(std::string_view call) {
    return "Hello " + std::string(call) + ", this is VELKOR's spot server. " +
           "Spots follow as callsigns are heard.\r\n";
}

void end_login_line(SpotSession& session, const SpotServerLimits& limits) {
    const std::string call = spot_callsign(session.line);
    const bool was_discarding = std::exchange(session.discarding, false);
    session.line.clear();
    // Empty lines (the LF of a CR LF among them) and overlong ones are passed over.
    if (was_discarding || call.empty()) return;
    session.logged_in = true;
    // The queue is empty after the prompt, so the greeting always fits.
    (void)queue_output(session, greeting(call), limits);
}

void take_login_byte(SpotSession& session, char byte, const SpotServerLimits& limits) {
    if (byte == '\r' || byte == '\n') {
        end_login_line(session, limits);
        return;
    }
    if (session.discarding) return;
    session.line += byte;
    if (session.line.size() > limits.max_line) {
        session.line.clear();
        session.discarding = true;
    }
}

} // namespace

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
        state_ = code == kSubnegotiationEnd ? State::Text : State::Subnegotiation;
        return false;
    }
    return false;
}

bool take_client_input(SpotSession& session, std::string_view bytes,
                       const SpotServerLimits& limits) {
    session.received += bytes.size();
    if (session.received > limits.max_input) return false;
    for (const char byte : bytes) {
        if (session.logged_in) break;
        if (session.telnet.is_text(byte)) take_login_byte(session, byte, limits);
    }
    return true;
}

bool queue_output(SpotSession& session, std::string_view bytes, const SpotServerLimits& limits) {
    if (session.output.size() + bytes.size() > limits.max_output) return false;
    session.output += bytes;
    return true;
}

} // namespace velkor
