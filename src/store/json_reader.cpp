// A recursive-descent JSON parser that refuses anything the standard does not allow.
#include "store/json_reader.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "store/json_utf8.h"

namespace velkor {

namespace {

// These four are all that JSON allows between tokens; std::isspace would also let through form
// feeds and vertical tabs.
bool is_json_whitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<uint32_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    return std::nullopt;
}

bool is_high_surrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// One cursor, pos_, moves forward through the text. A parse method starts with it on the first
// character of its item and, on success, leaves it just past the last. On failure the cursor is
// not put back: the empty result travels up through every caller and ends the parse. The text is
// only viewed, so it must outlive the parser.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    std::optional<JsonValue> parse_document() {
        skip_whitespace();
        std::optional<JsonValue> value = parse_value(0);
        if (!value) return std::nullopt;
        skip_whitespace();
        // Anything left over makes the whole text invalid: "1 2" parses the 1 and is then refused
        // at the 2.
        if (pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;

    bool at_end() const { return pos_ >= text_.size(); }
    // Callers must rule out at_end() first, as the index is not checked.
    char peek() const { return text_[pos_]; }

    void skip_whitespace() {
        while (!at_end() && is_json_whitespace(peek())) ++pos_;
    }

    bool consume(char expected) {
        if (at_end() || peek() != expected) return false;
        ++pos_;
        return true;
    }

    // Near the end substr returns a shorter piece, which compares unequal, so no length check is
    // needed. In "truex" the word matches and the caller then refuses the x.
    bool consume_word(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // The first character alone decides the kind of value, so the caller must have skipped
    // whitespace. The depth counts the containers already open; only objects and arrays raise it.
    std::optional<JsonValue> parse_value(int depth) {
        if (at_end()) return std::nullopt;
        switch (peek()) {
        case '{':
            return wrap(parse_object(depth + 1));
        case '[':
            return wrap(parse_array(depth + 1));
        case '"':
            return wrap(parse_string());
        case 't':
            return consume_word("true") ? std::optional(JsonValue{true}) : std::nullopt;
        case 'f':
            return consume_word("false") ? std::optional(JsonValue{false}) : std::nullopt;
        case 'n':
            return consume_word("null") ? std::optional(JsonValue{JsonNull{}}) : std::nullopt;
        default:
            return wrap(parse_number());
        }
    }

    template <class T> static std::optional<JsonValue> wrap(std::optional<T> value) {
        if (!value) return std::nullopt;
        return JsonValue{std::move(*value)};
    }

    std::optional<JsonObject> parse_object(int depth) {
        // Each level of nesting uses stack through recursion, so this limit bounds it. The
        // outermost container has depth 1, so exactly kMaxJsonDepth levels are accepted.
        if (depth > kMaxJsonDepth) return std::nullopt;
        ++pos_; // '{'
        JsonObject object;
        skip_whitespace();
        if (consume('}')) return object;
        for (;;) {
            skip_whitespace();
            // After a comma a key is required, so the trailing comma in {"a":1,} is refused here.
            if (at_end() || peek() != '"') return std::nullopt;
            std::optional<std::string> key = parse_string();
            if (!key) return std::nullopt;
            skip_whitespace();
            if (!consume(':')) return std::nullopt;
            skip_whitespace();
            std::optional<JsonValue> value = parse_value(depth);
            if (!value) return std::nullopt;
            // Members keep the order of the text, and a repeated key is appended again without a
            // lookup.
            object.push_back({std::move(*key), std::move(*value)});
            skip_whitespace();
            if (consume('}')) return object;
            if (!consume(',')) return std::nullopt;
        }
    }

    std::optional<JsonArray> parse_array(int depth) {
        if (depth > kMaxJsonDepth) return std::nullopt;
        ++pos_; // '['
        JsonArray array;
        skip_whitespace();
        // The empty array is recognised only before the first element. In "[1,]" the closing
        // bracket reaches parse_value, which finds no number there and fails.
        if (consume(']')) return array;
        for (;;) {
            skip_whitespace();
            std::optional<JsonValue> value = parse_value(depth);
            if (!value) return std::nullopt;
            array.push_back(std::move(*value));
            skip_whitespace();
            if (consume(']')) return array;
            if (!consume(',')) return std::nullopt;
        }
    }

    std::optional<uint32_t> parse_hex4() {
        // Checked once for all four digits, so the loop can index freely. The cursor never passes
        // the end, so the subtraction cannot wrap. "00e9" gives 14 * 16 + 9 = 233.
        if (text_.size() - pos_ < 4) return std::nullopt;
        uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const std::optional<uint32_t> digit = hex_digit(text_[pos_++]);
            if (!digit) return std::nullopt;
            unit = unit * 16 + *digit;
        }
        return unit;
    }

    // After "\u": one code unit, or a high and a low surrogate written as two escapes.
    std::optional<uint32_t> parse_unicode_escape() {
        const std::optional<uint32_t> unit = parse_hex4();
        // A low surrogate may only follow a high one; alone it is no character and has no valid
        // UTF-8 form.
        if (!unit || is_low_surrogate(*unit)) return std::nullopt;
        if (!is_high_surrogate(*unit)) return unit;
        if (!consume_word("\\u")) return std::nullopt;
        const std::optional<uint32_t> low = parse_hex4();
        if (!low || !is_low_surrogate(*low)) return std::nullopt;
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
    }

    // Starts just after the backslash and appends the decoded character to out. After a failure
    // out may hold a partial string, which parse_string discards.
    bool parse_escape(std::string& out) {
        if (at_end()) return false;
        const char kind = text_[pos_++];
        switch (kind) {
        case '"':
            out.push_back('"');
            return true;
        case '\\':
            out.push_back('\\');
            return true;
        case '/':
            out.push_back('/');
            return true;
        case 'b':
            out.push_back('\b');
            return true;
        case 'f':
            out.push_back('\f');
            return true;
        case 'n':
            out.push_back('\n');
            return true;
        case 'r':
            out.push_back('\r');
            return true;
        case 't':
            out.push_back('\t');
            return true;
        case 'u': {
            const std::optional<uint32_t> code_point = parse_unicode_escape();
            if (!code_point) return false;
            append_utf8(out, *code_point);
            return true;
        }
        default:
            return false;
        }
    }

    std::optional<std::string> parse_string() {
        ++pos_; // '"'
        std::string out;
        for (;;) {
            if (at_end()) return std::nullopt;
            const char c = peek();
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c == '\\') {
                ++pos_;
                if (!parse_escape(out)) return std::nullopt;
                continue;
            }
            // Control characters must be written as escapes. The cast matters where char is
            // signed: bytes from 0x80 up would be negative and be refused as well.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            // The whole character is copied at once, so its later bytes are never mistaken for a
            // quote or a backslash. A length of 0 ends the parse.
            const size_t length = utf8_character_length(text_, pos_);
            if (length == 0) return std::nullopt;
            out.append(text_.substr(pos_, length));
            pos_ += length;
        }
    }

    // The count lets parse_number refuse "1." and "1e", where at least one digit must follow.
    size_t skip_digits() {
        const size_t start = pos_;
        while (!at_end() && is_digit(peek())) ++pos_;
        return pos_ - start;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    std::optional<JsonNumber> parse_number() {
        const size_t start = pos_;
        consume('-');
        if (at_end() || !is_digit(peek())) return std::nullopt;
        // A leading zero stands alone: for "01" the number ends after the 0, and the 1 left behind
        // makes the caller fail.
        if (!consume('0')) skip_digits();
        bool is_integer = true;
        if (consume('.')) {
            if (skip_digits() == 0) return std::nullopt;
            // This flag follows the spelling, not the value: "1.0" and "1e3" do not count as
            // integers, so unsigned_from_json refuses them.
            is_integer = false;
        }
        if (consume('e') || consume('E')) {
            if (!consume('+')) consume('-');
            if (skip_digits() == 0) return std::nullopt;
            is_integer = false;
        }
        // The text is kept as written, so no precision is lost before the caller picks a target
        // type.
        return JsonNumber{std::string(text_.substr(start, pos_ - start)), is_integer};
    }
};

} // namespace

std::optional<JsonValue> parse_json(std::string_view text) {
    return JsonParser(text).parse_document();
}

// Any minus sign is refused, even in "-0". A value above the 64-bit range, such as
// 18446744073709551616, makes from_chars report an error and gives nullopt instead of wrapping.
std::optional<uint64_t> unsigned_from_json(const JsonNumber& number) {
    if (!number.is_integer || number.text.starts_with('-')) return std::nullopt;
    uint64_t value = 0;
    const char* end = number.text.data() + number.text.size();
    const auto [stop, error] = std::from_chars(number.text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<float> float_from_json(const JsonNumber& number) {
    const char* begin = number.text.data();
    const char* end = begin + number.text.size();
    float value = 0.0f;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc() && stop == end) return value;
    // Only a range error goes on to the second try; malformed or partly read text ends here.
    if (error != std::errc::result_out_of_range) return std::nullopt;
    // Out of range either way: below the smallest subnormal reads as a signed zero, like any
    // other rounding; beyond the largest float the value cannot be kept.
    double wide = 0.0;
    // The float error does not tell too small from too large, so the wider type decides: 1e-50 is
    // below 1 and becomes zero, while 1e50 is refused.
    const auto [wide_stop, wide_error] = std::from_chars(begin, end, wide);
    if (wide_error != std::errc() || wide_stop != end || std::fabs(wide) >= 1.0)
        return std::nullopt;
    return number.text.starts_with('-') ? -0.0f : 0.0f;
}

} // namespace velkor
