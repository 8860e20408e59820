// A strict JSON reader: one value, whitespace only around it, UTF-8 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velkor {

struct JsonNull {};

// A number as written, so that each field can read it in its own type.
struct JsonNumber {
    std::string text;
    bool is_integer = false; // no fraction part and no exponent
    bool operator==(const JsonNumber&) const = default;
};

struct JsonValue;
struct JsonObjectMember;
using JsonArray = std::vector<JsonValue>;
// Members in the order written; a repeated key is kept, so the reader of a record decides.
using JsonObject = std::vector<JsonObjectMember>;

struct JsonValue {
    std::variant<JsonNull, bool, JsonNumber, std::string, JsonArray, JsonObject> data;
};

struct JsonObjectMember {
    std::string key;
    JsonValue value;
};

// Arrays and objects nested deeper than this make the text invalid, bounding the recursion.
constexpr int kMaxJsonDepth = 128;

// nullopt for anything that is not exactly one well-formed JSON value.
std::optional<JsonValue> parse_json(std::string_view text);

// Integers without a sign only; nullopt for fractions, exponents, minus signs or overflow.
std::optional<uint64_t> unsigned_from_json(const JsonNumber& number);

// The nearest 32-bit float; magnitudes too small for one give zero, too large give nullopt.
std::optional<float> float_from_json(const JsonNumber& number);

} // namespace velkor
