// Lays the received text out in wrapped, coloured runs and finds the word under a point.
#include "ui/views/text_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/utf8.h"
#include "morse/callsign.h"

namespace velkor {

namespace {

// Breaks text into positioned runs and maps a point back to a word. lay_out_text cuts at blanks
// and line breaks, classifies each word and lets LineBuilder place it; the separators get runs
// too, so the runs cover the text in order without gaps. word_at relies on that order and on the
// runs' byte offsets, so it has to be given the same text that was laid out.
bool is_separator(char c) {
    return c == ' ' || c == '\n';
}

// Trimmed and in lower case, as classify_word expects it. A search of nothing but white space
// becomes empty and matches no word.
std::string needle_of(std::string_view search) {
    const auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!search.empty() && is_space(search.front())) search.remove_prefix(1);
    while (!search.empty() && is_space(search.back())) search.remove_suffix(1);
    return utf8_to_lower(search);
}

struct LineBuilder {
    TextLayout& layout;
    float wrap_width;
    float x = 0.0f;
    float y = 0.0f;

    void new_line() {
        x = 0.0f;
        y += layout.line_height;
    }
    // Places the run at the pen without checking the width; wrapping is the caller's decision.
    void place(size_t begin, size_t end, float width, WordKind kind) {
        layout.runs.push_back({begin, end, x, y, width, kind});
        x += width;
    }
};

// A word wider than a whole line is broken between characters.
void place_word(LineBuilder& lines, std::string_view text, size_t begin, size_t end, WordKind kind,
                const std::function<float(std::string_view)>& measure) {
    const float width = measure(text.substr(begin, end - begin));
    // At the start of a line there is nothing to gain from a new one, so the pen stays.
    if (lines.x > 0.0f && lines.x + width > lines.wrap_width) lines.new_line();
    if (width <= lines.wrap_width) return lines.place(begin, end, width, kind);
    size_t start = begin;
    while (start < end) {
        size_t stop = start;
        float used = 0.0f;
        while (stop < end) {
            // Advances by whole UTF-8 characters, so a piece never ends inside one.
            const size_t next = stop + utf8_sequence_length(text, stop);
            const float w = measure(text.substr(start, next - start));
            // At least one character is taken even if it is wider than the line; otherwise the
            // loop would never advance. With a width of 50 and characters 10 wide, a word of 12
            // breaks into 5, 5 and 2.
            if (w > lines.wrap_width - lines.x && stop > start) break;
            used = w;
            stop = next;
        }
        lines.place(start, stop, used, kind);
        // Not after the last piece, so that the following text continues on its line.
        if (stop < end) lines.new_line();
        start = stop;
    }
}

} // namespace

std::string_view displayed_tail(std::string_view text) {
    if (text.size() <= kDisplayedTail) return text;
    // Moving on to a character boundary can make the result a few bytes shorter than
    // kDisplayedTail.
    return text.substr(utf8_boundary_at_or_after(text, text.size() - kDisplayedTail));
}

WordKind classify_word(std::string_view word, std::string_view needle) {
    // Tested first, so a callsign that matches the search is marked as a hit.
    if (!needle.empty() && utf8_to_lower(word).find(needle) != std::string::npos)
        return WordKind::SearchHit;
    if (is_callsign(word)) return WordKind::Callsign;
    if (!word.empty() && word.front() == '[') return WordKind::Unknown;
    return WordKind::Normal;
}

TextLayout lay_out_text(std::string_view text, std::string_view search, float wrap_width,
                        float line_height, const std::function<float(std::string_view)>& measure) {
    TextLayout layout;
    layout.line_height = line_height;
    const std::string needle = needle_of(search);
    LineBuilder lines{layout, wrap_width};
    size_t word_start = 0;
    // The extra pass at text.size() places a last word that no separator follows.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !is_separator(text[i])) continue;
        // False between two separators in a row, where there is no word to place.
        if (i > word_start)
            place_word(lines, text, word_start, i,
                       classify_word(text.substr(word_start, i - word_start), needle), measure);
        if (i < text.size()) {
            if (text[i] == '\n') {
                // The line break gets a run without width on the line it ends, so an empty line
                // still has a run for word_at to find.
                lines.place(i, i + 1, 0.0f, WordKind::Normal);
                lines.new_line();
            } else {
                lines.place(i, i + 1, measure(" "), WordKind::Normal);
            }
        }
        word_start = i + 1;
    }
    layout.height = layout.runs.empty() ? 0.0f : lines.y + line_height;
    return layout;
}

std::string_view word_at(const TextLayout& layout, std::string_view text, float x, float y) {
    if (layout.runs.empty()) return {};
    // The runs of the point's line, clamped to the last line.
    const float last_line = layout.runs.back().y;
    // At a line height of 16, y = 37 falls on the line at 32. Points above the text count as the
    // first line.
    const float line_y = std::min(
        std::max(std::floor(y / layout.line_height), 0.0f) * layout.line_height, last_line);
    size_t first = 0;
    while (first < layout.runs.size() && layout.runs[first].y != line_y) ++first;
    size_t end = first;
    while (end < layout.runs.size() && layout.runs[end].y == line_y) ++end;
    if (first == end) return {};
    // The run under x: the last one that starts at or before it.
    size_t hit = first;
    // With "CQ" at 0, a blank at 20 and "DE" at 25, x = 22 hits the blank, and the step back below
    // then picks "CQ".
    for (size_t i = first; i < end; ++i)
        if (layout.runs[i].x <= x) hit = i;
    // On a blank or past the end of the line, the word the blank follows; before the first
    // word of the line, the next word.
    const auto is_blank = [&](size_t run) { return is_separator(text[layout.runs[run].begin]); };
    size_t word = hit;
    while (word > first && is_blank(word)) --word;
    if (is_blank(word)) {
        word = hit;
        while (word < end && is_blank(word)) ++word;
        // The line holds only blanks, so there is no word to return.
        if (word == end) return {};
    }
    // A word broken over lines is picked whole.
    size_t begin = layout.runs[word].begin;
    while (begin > 0 && !is_separator(text[begin - 1])) --begin;
    size_t stop = layout.runs[word].begin;
    while (stop < text.size() && !is_separator(text[stop])) ++stop;
    // A view into the caller's text, valid only as long as that text is.
    return text.substr(begin, stop - begin);
}

} // namespace velkor
