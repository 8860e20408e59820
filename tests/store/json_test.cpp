// The JSON reader's grammar, escapes and numbers, and the writer's floats and escapes.
#include "store/json_reader.h"
#include "store/json_writer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velkor {
namespace {

using namespace std::string_literals;

// A count of zero or less gives an empty string, and nested_objects(1) relies on that for both of
// its repeated parts.
std::string repeated(const std::string& part, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += part;
    return text;
}

// The depth counts the innermost empty array too, so nested_arrays(2) is "[[]]".
std::string nested_arrays(int depth) {
    return repeated("[", depth) + repeated("]", depth);
}

// The innermost object is the literal {}, so only depth - 1 wrappers go around it: depth 2 gives
// {"k":{}}. This makes the depth mean the same as in nested_arrays, and one limit serves both.
std::string nested_objects(int depth) {
    return repeated("{\"k\":", depth - 1) + "{}" + repeated("}", depth - 1);
}

struct GrammarCase {
    std::string text;
    bool valid;
};

// Only the verdict is checked here; decoded values belong to the tests below. The last four rows
// hold the depth limit from both sides, for arrays and objects separately.
TEST(JsonReader, AcceptsExactlyTheJsonGrammar) {
    const GrammarCase cases[] = {
        {" \t\r\n{} \t\r\n", true},
        {"{\"a\": [1, -2.5e+3, 0, -0.0, 1E2, true, false, null, \"x\", {}]}", true},
        {"\f{}", false},           // form feed is not JSON whitespace
        {"{}\v", false},           // nor is vertical tab
        {"\xEF\xBB\xBF{}", false}, // byte-order mark
        {"{} x", false},
        {"{}{}", false},
        {"", false},
        {"   ", false},
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"{\"a\" 1}", false},
        {"{a:1}", false},
        {"[01]", false},
        {"[-]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[1e]", false},
        {"[+1]", false},
        {"[tru]", false},
        {"[nul]", false},
        {"[\"tab\there\"]", false}, // raw control character in a string
        {"[\"\\x\"]", false},
        {"[\"\\u12\"]", false},
        {"[\"\\uD800\"]", false},        // lone high surrogate
        {"[\"\\uDC00\"]", false},        // lone low surrogate
        {"[\"\\uDC00\\uD800\"]", false}, // pair in the wrong order
        {"[\"\\uD800\\u0041\"]", false},
        {"[\"\xC0\x80\"]", false},         // overlong NUL
        {"[\"\xED\xA0\x80\"]", false},     // surrogate encoded as UTF-8
        {"[\"\xF4\x90\x80\x80\"]", false}, // beyond U+10FFFF
        {"[\"\xC3\"]", false},             // truncated sequence
        {"[\"\xFF\"]", false},
        {"[\"unterminated]", false},
        {nested_arrays(kMaxJsonDepth), true},
        {nested_arrays(kMaxJsonDepth + 1), false},
        {nested_objects(kMaxJsonDepth), true},
        {nested_objects(kMaxJsonDepth + 1), false},
    };
    for (const GrammarCase& c : cases) EXPECT_EQ(parse_json(c.text).has_value(), c.valid) << c.text;
}

TEST(JsonReader, DecodesEveryEscapeToUtf8) {
    const auto value = parse_json(R"("\"\\\/\b\f\n\r\t\u0000\u00e9\u20AC\uD83D\uDE00é")");
    ASSERT_TRUE(value);
    EXPECT_EQ(std::get<std::string>(value->data), "\"\\/\b\f\n\r\t\0é€\xF0\x9F\x98\x80é"s);
}

// The reader keeps a number's text and whether it is written as an integer, so 2, 2.0 and 2e0 stay
// distinct. Repeated keys are kept in file order; refusing them is left to the settings reader.
TEST(JsonReader, KeepsRepeatedKeysAndNumberKinds) {
    const auto value = parse_json(R"({"a": 2, "a": 2.0, "b": 2e0})");
    ASSERT_TRUE(value);
    const JsonObject& object = std::get<JsonObject>(value->data);
    const std::pair<std::string, JsonNumber> expected[] = {
        {"a", {"2", true}}, {"a", {"2.0", false}}, {"b", {"2e0", false}}};
    // This must stop the test on a mismatch, because the loop below indexes both lists by the size
    // of one.
    ASSERT_EQ(object.size(), std::size(expected));
    for (size_t i = 0; i < object.size(); ++i) {
        EXPECT_EQ(object[i].key, expected[i].first);
        EXPECT_EQ(std::get<JsonNumber>(object[i].value.data), expected[i].second);
    }
}

// The limit is 2^64 - 1, and one more gives no value instead of wrapping to 0. The spelling counts
// as well as the value: -0, 2.0 and 2e0 are refused.
TEST(JsonReader, ReadsUnsignedIntegersOnly) {
    const std::pair<JsonNumber, std::optional<uint64_t>> cases[] = {
        {{"0", true}, 0},
        {{"18446744073709551615", true}, std::numeric_limits<uint64_t>::max()},
        {{"18446744073709551616", true}, std::nullopt},
        {{"-1", true}, std::nullopt},
        {{"-0", true}, std::nullopt},
        {{"2.0", false}, std::nullopt},
        {{"2e0", false}, std::nullopt},
    };
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(unsigned_from_json(number), expected) << number.text;
}

// 16777217 is 2^24 + 1, halfway between two floats, and goes to the one with the even significand.
// A number too small becomes zero, but one too large gives no value rather than infinity.
TEST(JsonReader, ReadsFloatsToTheNearestValue) {
    const std::pair<JsonNumber, std::optional<float>> cases[] = {
        {{"700", true}, 700.0f},
        {{"0.1", false}, 0.1f},
        {{"16777217", true}, 16777216.0f}, // ties to even
        {{"3.4028235e38", false}, std::numeric_limits<float>::max()},
        {{"1e-45", false}, std::numeric_limits<float>::denorm_min()},
        {{"1e-50", false}, 0.0f},
        {{"1e39", false}, std::nullopt},
        {{"-1e39", false}, std::nullopt},
        {{"1e400", false}, std::nullopt},
    };
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(float_from_json(number), expected) << number.text;
    // -0.0f equals 0.0f, so only the sign bit shows that a tiny negative number keeps its sign.
    EXPECT_TRUE(std::signbit(*float_from_json({"-1e-50", false})));
}

// Each text has a point or an exponent, so it reads back as a float and not as an integer. JSON
// has no token for infinity or NaN: infinities become the largest finite float of their sign, NaN
// becomes 0.0.
TEST(JsonWriter, WritesFloatsInShortestReadableForm) {
    const std::pair<float, std::string> cases[] = {
        {-55.0f, "-55.0"},
        {0.02f, "0.02"},
        {700.0f, "700.0"},
        {0.005f, "0.005"},
        {1e-7f, "1e-07"},
        {1e20f, "1e+20"},
        {-0.0f, "-0.0"},
        {std::numeric_limits<float>::infinity(), "3.4028235e+38"},
        {-std::numeric_limits<float>::infinity(), "-3.4028235e+38"},
        {std::numeric_limits<float>::quiet_NaN(), "0.0"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(json_float(value), expected);
}

// Random bit patterns cover subnormals, huge values and every exponent.
TEST(JsonWriter, EveryFiniteFloatReadsBackExactly) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int i = 0; i < 200000; ++i) {
        // The generator's result type may be wider than 32 bits, while bit_cast needs both sizes
        // equal.
        const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (!std::isfinite(value)) continue;
        const std::string text = json_float(value);
        const auto parsed = parse_json(text);
        ASSERT_TRUE(parsed) << text;
        const JsonNumber& number = std::get<JsonNumber>(parsed->data);
        ASSERT_FALSE(number.is_integer) << text;
        // Bits are compared, not values, so that a lost sign on zero is noticed.
        ASSERT_EQ(std::bit_cast<uint32_t>(*float_from_json(number)), std::bit_cast<uint32_t>(value))
            << text;
    }
}

// Delete (0x7f) and the slash need no escape in JSON and stay as they are. A byte that is not
// UTF-8 becomes U+FFFD, one for each of the two bad bytes in the last row.
TEST(JsonWriter, EscapesOnlyWhatJsonRequires) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", R"("plain")"},
        {"\"q\" \\b/", R"("\"q\" \\b/")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"\x01\x1f"s + '\0', R"("\u0001\u001f\u0000")"},
        {"\x7f", "\"\x7f\""},
        {"Mário € 😀", "\"Mário € 😀\""},
        {"a\xFFz\xC3", "\"a\xEF\xBF\xBDz\xEF\xBF\xBD\""}, // not UTF-8: replaced
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(json_string(text), expected);
        // The reader refuses bytes that are not UTF-8, so the replacement is what lets the last
        // row parse.
        EXPECT_TRUE(parse_json(json_string(text))) << expected;
    }
}

} // namespace
} // namespace velkor
