// Escaping strings, shortest round-trip floats and the one-member-per-line layout.
#include "store/json_writer.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "store/json_utf8.h"

namespace velkor {

namespace {

// Turns strings, floats and ready-made member lists into JSON text. Objects and arrays share one
// layout template, which escapes nothing itself: member keys go through the string writer, while
// values and array elements must arrive as finished JSON. Nested text is inserted as it stands, so
// the caller must build it with the indentation of its own level.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

void append_escaped_control(std::string& out, unsigned char c) {
    switch (c) {
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    default: {
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
    }
}

template <class Items, class AppendItem>
std::string lines(const Items& items, int indent, char open, char close, AppendItem append_item) {
    // The braces build a two-character string from the pair, such as "[]".
    if (items.empty()) return {open, close};
    const std::string inner(static_cast<size_t>(indent + 2), ' ');
    std::string out(1, open);
    bool first = true;
    for (const auto& item : items) {
        // The separator goes before each item, so no comma follows the last one, which JSON would
        // not allow.
        out += first ? "\n" : ",\n";
        first = false;
        out += inner;
        append_item(out, item);
    }
    out += '\n';
    out.append(static_cast<size_t>(indent), ' ');
    out += close;
    return out;
}

} // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    size_t pos = 0;
    while (pos < text.size()) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++pos;
        } else if (c < 0x20) {
            append_escaped_control(out, c);
            ++pos;
        } else if (const size_t length = utf8_character_length(text, pos); length != 0) {
            out.append(text.substr(pos, length));
            pos += length;
        } else {
            out += kReplacementCharacter;
            // Advancing by a single byte lets reading resume at the next possible lead byte. A
            // text ending in the cut-off pair E2 82 therefore gets two replacement characters.
            ++pos;
        }
    }
    out.push_back('"');
    return out;
}

std::string json_float(float value) {
    if (std::isnan(value)) value = 0.0f;
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<float>::max(), value);
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string out(buffer, end);
    // The shortest form of 700 is "700", which becomes "700.0"; "1e+20" already has an exponent
    // and stays.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

std::string json_object_lines(std::span<const JsonMember> members, int indent) {
    return lines(members, indent, '{', '}', [](std::string& out, const JsonMember& member) {
        out += json_string(member.first);
        out += ": ";
        out += member.second;
    });
}

std::string json_array_lines(std::span<const std::string> elements, int indent) {
    return lines(elements, indent, '[', ']',
                 [](std::string& out, const std::string& element) { out += element; });
}

} // namespace velkor
