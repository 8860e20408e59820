// The length of one well-formed UTF-8 character, or zero for a malformed one.
#include "store/json_utf8.h"

namespace velkor {

// The lead byte fixes the length and the first payload bits, each continuation byte adds six more,
// and the finished code point is then range-checked. E2 82 AC builds 0x2, 0x82, then 0x20AC and
// returns 3. `pos` must lie inside the text, since the lead byte is read unchecked.
size_t utf8_character_length(std::string_view text, size_t pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint32_t code_point = 0;
    uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code_point = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code_point = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code_point = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - pos < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    // An overlong form shows only in the finished value: C0 80 decodes to 0, below the 0x80 where
    // two-byte characters begin.
    if (code_point < smallest || code_point > 0x10FFFF || surrogate) return 0;
    return length;
}

} // namespace velkor
