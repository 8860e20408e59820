// Small UTF-8 helpers for decoded text: no locale, no allocation beyond the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velkor {

// Appends one code point encoded as UTF-8.
void append_utf8(std::string& out, uint32_t code_point);

// Bytes of the character starting at `pos` (1 for a stray or truncated byte).
size_t utf8_sequence_length(std::string_view text, size_t pos);

// First character boundary at or after `pos` (text.size() if there is none).
size_t utf8_boundary_at_or_after(std::string_view text, size_t pos);

// The last `count` characters (not bytes) of a text; the whole text when it has fewer.
std::string_view utf8_last_characters(std::string_view text, size_t count);

// A text from elsewhere as one line can show it: control characters (C0, DEL, C1) and stray
// bytes removed, at most `count` characters kept and "…" after them when more followed.
std::string printable_excerpt(std::string_view text, size_t count);

// Upper-cases the letters that can reach the Morse table (ASCII, Latin-1, a few
// special mappings such as ß -> SS); every other character is copied unchanged.
std::string utf8_to_upper(std::string_view text);

// Lower-cases ASCII letters and the accented capitals of Latin-1 (Ä, Ö, Ü, É, Ñ, ...),
// which covers every letter the Morse table produces; everything else is copied unchanged.
std::string utf8_to_lower(std::string_view text);

// The text in ASCII: Latin letters without their accents (ß -> ss, Æ -> AE, Ł -> L),
// typographic quotes and dashes as their plain forms, "?" for every other character.
std::string utf8_to_ascii(std::string_view text);

// Keeps only the last part of `text` once it grows past `limit` bytes, so that
// about `keep` bytes remain and the text starts on a character boundary.
void trim_text_front(std::string& text, size_t limit, size_t keep);

} // namespace velkor
