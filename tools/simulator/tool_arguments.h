// Argument reading shared by the simulator's programs.
#pragma once

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "conditions.h"

namespace velkor::simulator {

// The whole of `text` as a number, or nothing.
template <typename Number> std::optional<Number> parse_whole_number(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "conditions: clean snr+10 ..." and a newline, for a usage text.
inline void print_condition_names(std::FILE* out) {
    std::fputs("conditions:", out);
    for (const ConditionInfo& info : all_conditions())
        std::fprintf(out, " %.*s", static_cast<int>(info.name.size()), info.name.data());
    std::fputc('\n', out);
}

} // namespace velkor::simulator
