// UTF-8 sequences decoded by hand, the case mappings of Latin letters, and cuts on boundaries.
#include "base/utf8.h"

#include <cstdint>
#include <iterator>

namespace velkor {

namespace {

// Continuation bytes have the bit pattern 10xxxxxx, 0x80 to 0xBF. No lead byte and no ASCII
// character falls in that range, so a boundary can be found from any position by looking at single
// bytes.
bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes a well-formed sequence; returns false for anything else.
bool decode(std::string_view text, size_t pos, size_t length, uint32_t& cp) {
    // `char` may be signed; without the cast a byte such as 0xC3 would widen to a negative number
    // and spoil the arithmetic on `cp`.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    // The only case that can fail: a lone byte from 0x80 up. Longer lengths are taken on trust, so
    // `length` has to come from `utf8_sequence_length`, which has checked the bytes.
    if (length == 1) {
        cp = byte(0);
        return cp < 0x80;
    }
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C3 A9 gives 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9, é.
    cp = byte(0) & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return true;
}

// Upper-case form of one code point, or nullptr when it maps to itself.
const char* special_upper(uint32_t cp) {
    // Holds the letters whose capital is more than one character or lies at no fixed distance.
    // nullptr only means that `simple_upper` decides.
    switch (cp) {
    case 0x00DF:
        return "SS"; // ß
    case 0x0131:
        return "I"; // dotless i
    case 0x017F:
        return "S"; // long s
    case 0xFB00:
        return "FF";
    case 0xFB01:
        return "FI";
    case 0xFB02:
        return "FL";
    case 0xFB03:
        return "FFI";
    case 0xFB04:
        return "FFL";
    case 0xFB05:
    case 0xFB06:
        return "ST";
    default:
        return nullptr;
    }
}

uint32_t simple_upper(uint32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 0x20;
    // Latin-1 keeps small letters 0x20 above their capitals, é 0xE9 to É 0xC9. 0xF7 is the
    // division sign in the middle of that range.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
    // The capital of ÿ lies outside Latin-1; subtracting 0x20 would give 0xDF, which is ß.
    if (cp == 0xFF) return 0x178;
    if (cp == 0xB5) return 0x39C; // micro sign
    return cp;
}

// The inverse of simple_upper for the capitals of ASCII and Latin-1 (× is no letter).
uint32_t simple_lower(uint32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
    // Stops at 0xDE because 0xDF is ß, already a small letter. The capitals U+0178 and U+039C that
    // `simple_upper` can produce are not mapped back.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
    return cp;
}

} // namespace

// Picks the shortest form by size: 7, 11, 16 or 21 payload bits. The lead byte's high bits tell
// the length, and each later byte carries six bits.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+2026 takes this branch: 0xE0 | 2, 0x80 | 0, 0x80 | 0x26, so E2 80 A6.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Guesses the length from the lead byte, then confirms it against the bytes that follow. `pos`
// must be inside the text, since its byte is read at once. The result is at least 1, so a loop
// that adds it makes progress even over broken input.
size_t utf8_sequence_length(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC2 && lead < 0xE0)
        length = 2;
    // Leads from 0xF5 up also pass the three-byte test above, which has no upper bound; they start
    // no character and go back to 1.
    if (length > 1 && lead > 0xF4) length = 1;
    // A sequence cut off by the end of the text counts as a stray byte; this also keeps the loop
    // below within bounds.
    if (pos + length > text.size()) return 1;
    // Only the lead is given up when a continuation byte is absent: C3 41 yields 1, and the 'A' is
    // then read as a character of its own.
    for (size_t i = 1; i < length; ++i)
        if (!is_continuation(static_cast<unsigned char>(text[pos + i]))) return 1;
    return length;
}

std::string printable_excerpt(std::string_view text, size_t count) {
    std::string out;
    size_t kept = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = utf8_sequence_length(text, pos);
        const auto lead = static_cast<unsigned char>(text[pos]);
        // A length of 1 with a byte from 0x7F up is DEL or a stray byte. The C1 controls U+0080 to
        // U+009F are encoded as C2 80 to C2 9F, hence the look at the second byte.
        const bool control = length == 1
                                 ? lead < 0x20 || lead >= 0x7F
                                 : lead == 0xC2 && static_cast<unsigned char>(text[pos + 1]) < 0xA0;
        if (!control) {
            // Tested only when another printable character turns up, so "ab" followed by a newline
            // with a count of 2 stays "ab", while "abc" becomes "ab…".
            if (kept == count) return out + "…";
            out.append(text.substr(pos, length));
            ++kept;
        }
        pos += length;
    }
    return out;
}

size_t utf8_boundary_at_or_after(std::string_view text, size_t pos) {
    while (pos < text.size() && is_continuation(static_cast<unsigned char>(text[pos]))) ++pos;
    // A `pos` beyond the end is brought back to the size, so the result can go straight into
    // `substr` or `erase`.
    return pos < text.size() ? pos : text.size();
}

// The result is a view into the caller's text and lives no longer than it does.
std::string_view utf8_last_characters(std::string_view text, size_t count) {
    size_t start = text.size();
    for (size_t seen = 0; seen < count && start > 0; ++seen) {
        // Steps back one byte, then on over continuation bytes to the lead. For "aé" and a count
        // of 1, `start` goes from 3 to 2 (A9) to 1 (C3), giving "é".
        do --start;
        while (start > 0 && is_continuation(static_cast<unsigned char>(text[start])));
    }
    return text.substr(start);
}

namespace {

// Each character of the text through `append_mapped(out, code_point)`; a stray byte is kept
// as it is.
template <class AppendMapped>
std::string map_characters(std::string_view text, AppendMapped append_mapped) {
    std::string out;
    // None of the mappings used below yields more bytes than it reads, so this one reservation is
    // enough.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t length = utf8_sequence_length(text, pos);
        uint32_t cp = 0;
        // A stray byte must not pass as a code point: 0xE9 on its own would otherwise come out as
        // a two-byte letter.
        if (!decode(text, pos, length, cp) && length == 1)
            out.push_back(text[pos]);
        else
            append_mapped(out, cp);
        pos += length;
    }
    return out;
}

} // namespace

std::string utf8_to_upper(std::string_view text) {
    return map_characters(text, [](std::string& out, uint32_t cp) {
        // The special forms go first, because `simple_upper` would hand ß and the ligatures back
        // unchanged.
        if (const char* special = special_upper(cp))
            out += special;
        else
            append_utf8(out, simple_upper(cp));
    });
}

std::string utf8_to_lower(std::string_view text) {
    return map_characters(
        text, [](std::string& out, uint32_t cp) { append_utf8(out, simple_lower(cp)); });
}

namespace {

// ASCII forms of U+00A0 to U+017F: the Latin letters without their accents, ligatures spelt
// out, and "?" for the signs that have no ASCII form.
constexpr uint32_t kFirstLatinCode = 0x00A0;
// Indexed by code point minus 0xA0, eight entries a row, so the position is the meaning and an
// entry added or dropped shifts all after it. ß, U+00DF, is entry 63: the last of the eighth row.
constexpr const char* kLatinInAscii[] = {
    " ", "?", "?",  "?",  "?", "?", "?",  "?",  // U+00A0
    "?", "?", "a",  "?",  "?", "?", "?",  "?",  // U+00A8
    "?", "?", "?",  "?",  "?", "?", "?",  "?",  // U+00B0
    "?", "?", "o",  "?",  "?", "?", "?",  "?",  // U+00B8
    "A", "A", "A",  "A",  "A", "A", "AE", "C",  // U+00C0
    "E", "E", "E",  "E",  "I", "I", "I",  "I",  // U+00C8
    "D", "N", "O",  "O",  "O", "O", "O",  "x",  // U+00D0
    "O", "U", "U",  "U",  "U", "Y", "TH", "ss", // U+00D8
    "a", "a", "a",  "a",  "a", "a", "ae", "c",  // U+00E0
    "e", "e", "e",  "e",  "i", "i", "i",  "i",  // U+00E8
    "d", "n", "o",  "o",  "o", "o", "o",  "/",  // U+00F0
    "o", "u", "u",  "u",  "u", "y", "th", "y",  // U+00F8
    "A", "a", "A",  "a",  "A", "a", "C",  "c",  // U+0100
    "C", "c", "C",  "c",  "C", "c", "D",  "d",  // U+0108
    "D", "d", "E",  "e",  "E", "e", "E",  "e",  // U+0110
    "E", "e", "E",  "e",  "G", "g", "G",  "g",  // U+0118
    "G", "g", "G",  "g",  "H", "h", "H",  "h",  // U+0120
    "I", "i", "I",  "i",  "I", "i", "I",  "i",  // U+0128
    "I", "i", "IJ", "ij", "J", "j", "K",  "k",  // U+0130
    "k", "L", "l",  "L",  "l", "L", "l",  "L",  // U+0138
    "l", "L", "l",  "N",  "n", "N", "n",  "N",  // U+0140
    "n", "n", "N",  "n",  "O", "o", "O",  "o",  // U+0148
    "O", "o", "OE", "oe", "R", "r", "R",  "r",  // U+0150
    "R", "r", "S",  "s",  "S", "s", "S",  "s",  // U+0158
    "S", "s", "T",  "t",  "T", "t", "T",  "t",  // U+0160
    "U", "u", "U",  "u",  "U", "u", "U",  "u",  // U+0168
    "U", "u", "U",  "u",  "W", "w", "Y",  "y",  // U+0170
    "Y", "Z", "z",  "Z",  "z", "Z", "z",  "s",  // U+0178
};

// The last resort of `utf8_to_ascii`, for whatever is neither ASCII nor in the table above.
const char* ascii_punctuation(uint32_t cp) {
    switch (cp) {
    case 0x2018: // ‘
    case 0x2019: // ’
        return "'";
    case 0x201C: // “
    case 0x201D: // ”
        return "\"";
    case 0x2013: // –
    case 0x2014: // —
        return "-";
    case 0x2026: // …
        return "...";
    default:
        return "?";
    }
}

} // namespace

std::string utf8_to_ascii(std::string_view text) {
    std::string ascii = map_characters(text, [](std::string& out, uint32_t cp) {
        // The table's own size sets the upper limit, 0xA0 + 224 = 0x180, so the index cannot run
        // past its end.
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp >= kFirstLatinCode && cp < kFirstLatinCode + std::size(kLatinInAscii))
            out += kLatinInAscii[cp - kFirstLatinCode];
        else
            out += ascii_punctuation(cp);
    });
    // `map_characters` copies stray bytes without calling the lambda, so they can only be replaced
    // afterwards. Everything the lambda adds is ASCII already.
    for (char& c : ascii) // stray bytes come through as they were
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return ascii;
}

void trim_text_front(std::string& text, size_t limit, size_t keep) {
    if (text.size() <= limit) return;
    // `keep` must not exceed `limit`, or the subtraction could wrap around. The cut moves forward
    // to a boundary, so at most `keep` bytes stay: 1001 bytes with a limit of 1000 and a keep of
    // 500 are cut at 501 or just after. A `keep` well below `limit` makes these erasures rare.
    text.erase(0, utf8_boundary_at_or_after(text, text.size() - keep));
}

} // namespace velkor
