// The one Morse table of the program: the decoder reads it forwards, the keyer backwards.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

struct MorseRow {
    std::string_view pattern; // dots and dashes, 1 to 8 elements
    std::string_view text;    // prosigns carry their angle brackets, e.g. "<AR>"
};

// The 62 rows in table order; patterns and texts are unique.
std::span<const MorseRow> morse_table();

// One keying element; lengths are in dot units (1 or 3 key-down, 1, 3 or 7 key-up).
struct Element {
    bool key_down = false;
    uint32_t units = 0;
    bool operator==(const Element&) const = default;
};

// `bits` holds a sentinel 1 followed by one bit per element (dash = 1, dot = 0).
// Unknown patterns come back as "[.-..]" so nothing received is silently lost.
std::string decode_pattern(uint32_t bits);

// Text to key-down/key-up elements; characters not in the table are dropped.
std::vector<Element> encode_text(std::string_view text);

} // namespace velkor
