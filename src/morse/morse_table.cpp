// The 62 rows, the lookup of a received pattern and the keying of typed text.
#include "morse/morse_table.h"

#include <array>

#include "base/utf8.h"

namespace velkor {

namespace {

// One constant table serves both directions by linear search. Received bits become a dot and dash
// string that is compared with the row patterns, while typed text is upper-cased, cut into
// characters or bracketed prosigns, and expanded into timed elements through the matching row's
// pattern. The rows never change, so pointers and views into them stay valid and calls share no
// mutable state.
constexpr std::array<MorseRow, 62> kRows = {{
    {".", "E"},          {"-", "T"},
    {"..", "I"},         {".-", "A"},
    {"-.", "N"},         {"--", "M"},
    {"...", "S"},        {"..-", "U"},
    {".-.", "R"},        {".--", "W"},
    {"-..", "D"},        {"-.-", "K"},
    {"--.", "G"},        {"---", "O"},
    {"....", "H"},       {"...-", "V"},
    {"..-.", "F"},       {"..--", "Ü"},
    {".-..", "L"},       {".-.-", "Ä"},
    {".--.", "P"},       {".---", "J"},
    {"-...", "B"},       {"-..-", "X"},
    {"-.-.", "C"},       {"-.--", "Y"},
    {"--..", "Z"},       {"--.-", "Q"},
    {"---.", "Ö"},       {"----", "CH"},
    {".....", "5"},      {"....-", "4"},
    {"...--", "3"},      {"..-..", "É"},
    {"..---", "2"},      {".-...", "<AS>"},
    {".-.-.", "<AR>"},   {".----", "1"},
    {"-....", "6"},      {"-...-", "="},
    {"-..-.", "/"},      {"-.-.-", "<KA>"},
    {"-.--.", "<KN>"},   {"--...", "7"},
    {"---..", "8"},      {"----.", "9"},
    {"-----", "0"},      {"...-.-", "<SK>"},
    {"..--..", "?"},     {"..--.-", "_"},
    {".-..-.", "\""},    {".-.-.-", "."},
    {".----.", "'"},     {"-....-", "-"},
    {"-.-.-.", ";"},     {"-.--.-", ")"},
    {"--..--", ","},     {"---...", ":"},
    {".--.-.", "@"},     {"-.-.--", "!"},
    {"-...-.-", "<BK>"}, {"........", "<ERR>"},
}};

const MorseRow* find_by_text(std::string_view text) {
    for (const MorseRow& row : kRows)
        if (row.text == text) return &row;
    return nullptr;
}

// Closes with a letter gap, so ".-" gives down 1, up 1, down 3, up 3. encode_text relies on that
// last key-up element when a space follows.
void append_character(std::vector<Element>& elements, std::string_view pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i > 0) elements.push_back({false, 1});
        elements.push_back({true, pattern[i] == '-' ? 3u : 1u});
    }
    elements.push_back({false, 3});
}

} // namespace

std::span<const MorseRow> morse_table() {
    return kRows;
}

std::string decode_pattern(uint32_t bits) {
    // Zero has no sentinel, so the search below would run past bit 0; one is a sentinel with no
    // elements.
    if (bits <= 1) return {};
    int count = 31;
    while (((bits >> count) & 1u) == 0) --count;
    // The sentinel's bit index equals the element count: 6 is binary 110, so count is 2 and the
    // bits below the sentinel, 1 then 0, give "-.", which is N.
    std::string pattern(static_cast<size_t>(count), '.');
    for (int i = 0; i < count; ++i)
        if ((bits >> (count - 1 - i)) & 1u) pattern[static_cast<size_t>(i)] = '-';
    for (const MorseRow& row : kRows)
        if (row.pattern == pattern) return std::string(row.text);
    return "[" + pattern + "]";
}

std::vector<Element> encode_text(std::string_view text) {
    const std::string upper = utf8_to_upper(text);
    std::vector<Element> elements;
    size_t i = 0;
    while (i < upper.size()) {
        const char c = upper[i];
        if (c == ' ' || c == '\n') {
            // Widening the letter gap instead of adding to it keeps a word space at 7 units in
            // total, and a run of spaces or line feeds still yields one gap.
            if (!elements.empty() && !elements.back().key_down)
                elements.back().units = 7;
            else
                elements.push_back({false, 7});
            ++i;
            continue;
        }
        size_t length;
        if (c == '<') {
            // A prosign is looked up as one piece with its brackets; without a closing bracket the
            // piece runs to the end of the text.
            const size_t close = upper.find('>', i);
            length = (close == std::string::npos ? upper.size() : close + 1) - i;
        } else {
            length = utf8_sequence_length(upper, i);
        }
        if (const MorseRow* row = find_by_text(std::string_view(upper).substr(i, length)))
            append_character(elements, row->pattern);
        i += length;
    }
    return elements;
}

} // namespace velkor
