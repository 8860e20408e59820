// Parsing the daemon's answers line by line out of whatever has arrived.
#include "station/rig_protocol.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <type_traits>
#include <vector>

namespace velkor {

namespace {

// The first `count` complete lines without their ends (and a "\r" before them), or none
// while any is missing.
std::optional<std::vector<std::string>> peek_lines(const std::string& received, size_t count,
                                                   size_t& used) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < count) {
        const size_t end = received.find('\n', start);
        if (end == std::string::npos) return std::nullopt;
        std::string line = received.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    used = start;
    return lines;
}

// "RPRT -11": the daemon's error code, as text, when the line is one.
std::optional<std::string> report_code(std::string_view line) {
    constexpr std::string_view kReport = "RPRT ";
    if (!line.starts_with(kReport)) return std::nullopt;
    return std::string(line.substr(kReport.size()));
}

// The whole line as one finite number ("nan" and "inf" are none).
template <class Number> std::optional<Number> whole_number(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// The daemon's mode names are words such as "CW", "PKTUSB" or "D-STAR"; a number where the
// mode belongs means the answers are out of step.
bool is_mode_name(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return !text.empty() && letter(text.front()) &&
           std::all_of(text.begin(), text.end(),
                       [&](char c) { return letter(c) || digit(c) || c == '-'; });
}

// Takes the `count` lines of one answer, or the single "RPRT" line that replaces it, and
// hands complete ones to `parse`.
template <class T, class Parse>
RigAnswer<T> take_answer(std::string& received, size_t count, Parse parse) {
    size_t used = 0;
    std::optional<std::vector<std::string>> lines = peek_lines(received, 1, used);
    if (lines) {
        if (std::optional<std::string> code = report_code(lines->front())) {
            received.erase(0, used);
            return {true, Result<T>::failure(ErrorKind::RigRefused, *code)};
        }
        lines = peek_lines(received, count, used);
    }
    if (!lines) {
        // A peer that never ends its line is not the daemon.
        if (received.size() > kLongestAnswerLine * count)
            return {true, Result<T>::failure(ErrorKind::RigUnreadableReply,
                                             received.substr(0, kLongestAnswerLine))};
        return {};
    }
    received.erase(0, used);
    return {true, parse(*lines)};
}

} // namespace

RigAnswer<double> take_frequency_answer(std::string& received) {
    return take_answer<double>(received, 1, [](const std::vector<std::string>& lines) {
        const std::optional<double> hz = whole_number<double>(lines[0]);
        if (!hz || *hz <= 0.0 || *hz > kHighestDialHz)
            return Result<double>::failure(ErrorKind::RigUnreadableReply, lines[0]);
        return Result<double>::success(*hz);
    });
}

RigAnswer<double> take_cw_pitch_answer(std::string& received) {
    return take_answer<double>(received, 1, [](const std::vector<std::string>& lines) {
        const std::optional<double> hz = whole_number<double>(lines[0]);
        if (!hz) return Result<double>::failure(ErrorKind::RigUnreadableReply, lines[0]);
        return Result<double>::success(*hz);
    });
}

std::string frequency_set_request(double dial_hz) {
    char request[40];
    std::snprintf(request, sizeof request, "F %.0f\n", dial_hz);
    return request;
}

RigAnswer<bool> take_set_answer(std::string& received) {
    RigAnswer<bool> answer =
        take_answer<bool>(received, 1, [](const std::vector<std::string>& lines) {
            return Result<bool>::failure(ErrorKind::RigUnreadableReply, lines[0]);
        });
    // Here the report is the answer itself: code 0 is success.
    if (answer.complete && !answer.result.ok() &&
        answer.result.error.kind == ErrorKind::RigRefused && answer.result.error.detail == "0")
        answer.result = Result<bool>::success(true);
    return answer;
}

RigAnswer<RigMode> take_mode_answer(std::string& received) {
    return take_answer<RigMode>(received, 2, [](const std::vector<std::string>& lines) {
        const std::optional<int> passband = whole_number<int>(lines[1]);
        if (!is_mode_name(lines[0]) || !passband)
            return Result<RigMode>::failure(ErrorKind::RigUnreadableReply,
                                            lines[0] + " " + lines[1]);
        return Result<RigMode>::success(RigMode{lines[0], *passband});
    });
}

} // namespace velkor
