// The radio daemon's text protocol: one-letter requests, answers of one value a line, and
// "RPRT <code>" lines for errors. Only the requests the receiver needs are spoken.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace velkor {

// Asks for the dial frequency; the answer is one line in Hz.
inline constexpr std::string_view kFrequencyRequest = "f\n";
// No receiver tunes above this: a dial beyond it is an answer gone wrong.
inline constexpr double kHighestDialHz = 10e9;
// Asks for the mode; the answer is the mode's name, then the passband in Hz.
inline constexpr std::string_view kModeRequest = "m\n";

// Asks for the CW pitch; the answer is one line in Hz, or an error where the radio has none.
inline constexpr std::string_view kCwPitchRequest = "l CWPITCH\n";

// Sets the dial, in whole hertz; the mode stays. The answer is "RPRT 0" when done.
std::string frequency_set_request(double dial_hz);

// A line longer than this is no answer of the daemon: the peer speaks something else.
inline constexpr size_t kLongestAnswerLine = 256;

struct RigMode {
    std::string name; // "CW", "USB", "CWR", ...
    int passband_hz = 0;
    bool operator==(const RigMode&) const = default;
};

// What the received bytes hold so far: nothing complete yet, or an answer (or the daemon's
// error) taken out of the buffer together with the lines it used.
template <class T> struct [[nodiscard]] RigAnswer {
    bool complete = false;
    Result<T> result = Result<T>::failure(ErrorKind::RigNoReply);
};

RigAnswer<double> take_frequency_answer(std::string& received);
RigAnswer<RigMode> take_mode_answer(std::string& received);
RigAnswer<double> take_cw_pitch_answer(std::string& received);
// The answer to a setting: true for "RPRT 0", refused for any other code.
RigAnswer<bool> take_set_answer(std::string& received);

} // namespace velkor
