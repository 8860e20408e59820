// Word wrapping, colouring and hit testing of the received text, independent of drawing.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace velkor {

constexpr size_t kDisplayedTail = 40000; // bytes of received text laid out each frame

enum class WordKind { Normal, SearchHit, Callsign, Unknown };

// One piece of text on one line: a word (or part of a long one) or a separator.
struct LaidOutRun {
    size_t begin = 0; // byte offsets into the laid-out text
    size_t end = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    WordKind kind = WordKind::Normal;
};

struct TextLayout {
    std::vector<LaidOutRun> runs;
    float line_height = 0.0f;
    float height = 0.0f;
};

// The last 40 000 bytes of the text, starting on a character boundary.
std::string_view displayed_tail(std::string_view text);

// How a word is shown: search hits first, then callsigns, then unknown patterns.
WordKind classify_word(std::string_view word, std::string_view needle);

// Lays the text out in lines no wider than `wrap_width`; `measure` gives a piece's width.
TextLayout lay_out_text(std::string_view text, std::string_view search, float wrap_width,
                        float line_height, const std::function<float(std::string_view)>& measure);

// The word under a point (relative to the layout's top left): the run of characters
// other than blank and line feed around the character there, clamped to the last one.
// On a blank or past the end of a line it is the word before on that line, or the next
// one when no word comes before; a line without words gives nothing.
std::string_view word_at(const TextLayout& layout, std::string_view text, float x, float y);

} // namespace velkor
