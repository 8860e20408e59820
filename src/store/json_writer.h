// Writing JSON text laid out one member per line, as the settings file keeps it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace velkor {

// A key with its value already written as JSON text.
using JsonMember = std::pair<std::string_view, std::string>;

// A quoted string: quote, backslash and control characters escaped, everything else as its
// UTF-8 bytes. Bytes that are not UTF-8 become U+FFFD so that the text always reads back.
std::string json_string(std::string_view text);

// The shortest form that reads back to the same float, always with a fraction or an
// exponent. Infinities become the largest finite float and NaN zero: JSON has neither.
std::string json_float(float value);

// "{", then each member on its own line indented by `indent` + 2 spaces, then "}" on a line
// indented by `indent`; "{}" without members.
std::string json_object_lines(std::span<const JsonMember> members, int indent);

// The same layout for an array of values already written; "[]" when empty.
std::string json_array_lines(std::span<const std::string> elements, int indent);

} // namespace velkor
