// Callsign and report rules, applied to a word with its punctuation stripped.
#include "morse/callsign.h"

#include <algorithm>

#include "base/utf8.h"

namespace velkor {

namespace {

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
// The slash counts as a word character, so trim_word leaves it at an edge. Bytes of multi-byte
// UTF-8 characters match none of the ranges, so at an edge they are dropped one by one.
bool is_word_char(char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '/';
}

char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Of a portable callsign such as QQ/QQ0QQQ or QQ0QQQ/P the longest piece is the call;
// between equally long pieces the later one.
std::string_view main_piece(std::string_view text) {
    std::string_view best;
    size_t start = 0;
    while (true) {
        const size_t slash = text.find('/', start);
        const std::string_view piece = text.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // With >= a later piece of equal length replaces the earlier one. For "K1ABC/P" the five
        // characters of "K1ABC" stand against one, so "K1ABC" is kept.
        if (piece.size() >= best.size()) best = piece;
        if (slash == std::string_view::npos) return best;
        // After a trailing slash, start equals text.size(). substr still accepts that and gives an
        // empty last piece, which cannot replace a longer one.
        start = slash + 1;
    }
}

// Unicode White_Space characters as UTF-8 sequences (ASCII ones handled separately).
constexpr std::string_view kWideSpaces[] = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// Gives the byte length of one white space character at the end, or 0 if there is none. The loop
// in last_word relies on that 0 to stop.
size_t trailing_space_bytes(std::string_view text) {
    if (text.empty()) return 0;
    const char last = text.back();
    if (last == ' ' || (last >= '\t' && last <= '\r')) return 1;
    // The whole sequence has to match: the last byte alone is not enough, since 0xA0 also ends
    // letters such as U+00E0 (C3 A0).
    for (std::string_view space : kWideSpaces)
        if (text.ends_with(space)) return space.size();
    return 0;
}

// A Maidenhead grid locator such as JN61FW: two field letters A-R, two digits and two
// subsquare letters A-X. Stations send it in the exchange; it has the shape of a callsign.
bool is_grid_locator(std::string_view piece) {
    const auto in = [](char c, char first, char last) {
        c = ascii_upper(c);
        return c >= first && c <= last;
    };
    // The size test comes first, as it guards the indexing. Without this rule "JN61FW" would pass
    // is_callsign, with four letters, two digits and its last digit inside.
    return piece.size() == 6 && in(piece[0], 'A', 'R') && in(piece[1], 'A', 'R') &&
           is_ascii_digit(piece[2]) && is_ascii_digit(piece[3]) && in(piece[4], 'A', 'X') &&
           in(piece[5], 'A', 'X');
}

} // namespace

std::string_view trim_word(std::string_view text) {
    while (!text.empty() && !is_word_char(text.front())) text.remove_prefix(1);
    while (!text.empty() && !is_word_char(text.back())) text.remove_suffix(1);
    return text;
}

// The 3 to 12 characters are counted on the whole trimmed word, slashes included, while letters
// and digits are counted only in the longest piece. "A/B/C" is long enough as a word but fails
// because its longest piece has one character.
bool is_callsign(std::string_view text) {
    const std::string_view word = trim_word(text);
    if (word.size() < 3 || word.size() > 12) return false;
    const std::string_view piece = main_piece(word);
    if (piece.size() < 3) return false;
    int letters = 0;
    int digits = 0;
    size_t last_digit = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
        if (is_ascii_letter(piece[i])) {
            ++letters;
        } else if (is_ascii_digit(piece[i])) {
            ++digits;
            last_digit = i;
        } else {
            return false;
        }
    }
    if (letters < 2 || digits < 1 || digits > 3 || is_grid_locator(piece)) return false;
    // The last digit must have something on both sides. "K1ABC" has it at index 1 of 0 to 4 and
    // passes; "5NN" has it at index 0 and fails, which keeps such reports from being read as
    // calls.
    return last_digit != 0 && last_digit != piece.size() - 1;
}

namespace {

// A report starting with a digit ("5NN", "599"), then up to four digits of a serial.
bool is_report_and_serial(std::string_view text) {
    constexpr size_t kLongestSerial = 4;
    // The upper bound is seven characters, three of report and four of serial. Demanding a digit
    // first leaves out "ENN", which is_report accepts, so letters ending a call are not cut off as
    // a report.
    if (text.size() < 3 || text.size() > 3 + kLongestSerial || !is_ascii_digit(text[0]))
        return false;
    return is_report(text.substr(0, 3)) &&
           std::all_of(text.begin() + 3, text.end(), is_ascii_digit);
}

// Tries cuts from left to right and takes the first that leaves a report and serial: "K1ABC5NN123"
// is cut at 5 and gives "K1ABC". Starting at 1 keeps at least one character, and a word without
// such an ending comes back whole.
std::string_view without_report(std::string_view word) {
    for (size_t at = 1; at < word.size(); ++at)
        if (is_report_and_serial(word.substr(at))) return word.substr(0, at);
    return word;
}

std::string_view glue_before(std::string_view word) {
    // No entry is a prefix of another, so their order does not matter. The length test must
    // precede std::equal, which is given no end for the word, and it also ensures something is
    // left after the glue.
    for (const std::string_view glue : {"DE", "TU", "R", "CQ", "TEST"})
        if (word.size() > glue.size() &&
            std::equal(glue.begin(), glue.end(), word.begin(),
                       [](char g, char c) { return g == ascii_upper(c); }))
            return word.substr(0, glue.size());
    return {};
}

// A call sent twice with no space between: no call is one repeated.
CallInWord twice_in(std::string_view rest, std::string_view word_before) {
    const std::string_view half = rest.substr(0, rest.size() / 2);
    // The is_callsign test keeps a doubled plain word such as "TESTTEST" from counting, and it
    // also rejects an empty rest, whose halves are trivially equal.
    if (rest.size() % 2 == 0 && rest.substr(half.size()) == half && is_callsign(half))
        return {half, word_before, 2};
    return {};
}

// A word that is a call on its own stays whole ("RA0QX" is no "R" before "A0QX"), unless it
// holds a call twice.
CallInWord call_in_run(std::string_view run) {
    const std::string_view glue = glue_before(run);
    const std::string_view after_glue = run.substr(glue.size());
    // Doubling is tested before is_callsign because a doubled call can pass as a single one:
    // "K1AK1A" has four letters, two digits and its last digit at index 4 of 0 to 5.
    if (CallInWord twice = twice_in(run, {}); twice.times > 0) return twice;
    if (!glue.empty())
        if (CallInWord twice = twice_in(after_glue, glue); twice.times > 0) return twice;
    if (is_callsign(run)) return {run, {}, 1};
    if (!glue.empty() && is_callsign(after_glue)) return {after_glue, glue, 1};
    return {};
}

} // namespace

// The views in the result point into the caller's text, which must outlive them. For "K5NN" the
// cut leaves "K", which is no call, so the whole word is tried next.
CallInWord call_in_word(std::string_view text) {
    const std::string_view word = trim_word(text);
    const std::string_view before_report = without_report(word);
    // A call that merely ends like a report ("K5NN") is read whole.
    if (before_report.size() < word.size())
        if (CallInWord call = call_in_run(before_report); call.times > 0) return call;
    return call_in_run(word);
}

std::string words_before_call(std::string_view words_before, const CallInWord& call) {
    std::string words(words_before);
    if (call.word_before.empty()) return words;
    if (!words.empty()) words += ' ';
    words += call.word_before;
    return words;
}

bool is_report(std::string_view text) {
    if (text.size() != 3) return false; // upper-casing ASCII never changes the length
    const auto is_report_char = [](char c) {
        return is_ascii_digit(c) || c == 'A' || c == 'E' || c == 'N' || c == 'T';
    };
    const char first = ascii_upper(text[0]);
    const char last = ascii_upper(text[2]);
    if (!std::all_of(text.begin(), text.end(),
                     [&](char c) { return is_report_char(ascii_upper(c)); }))
        return false;
    // The middle character may be any digit or cut letter; only the ends are restricted. "579" and
    // "ENN" pass, "5N5" does not.
    return (first == '3' || first == '4' || first == '5' || first == 'E') &&
           (last == '9' || last == 'N');
}

// Replaces these letters wherever they stand and does not check the shape, so callers should test
// with is_report first, as capture_contest_words does.
std::string normalize_report(std::string_view text) {
    std::string out = utf8_to_upper(text);
    for (char& c : out) {
        switch (c) {
        case 'N':
            c = '9';
            break;
        case 'T':
            c = '0';
            break;
        case 'A':
            c = '1';
            break;
        case 'E':
            c = '5';
            break;
        default:
            break;
        }
    }
    return out;
}

std::string_view last_word(std::string_view text) {
    while (size_t space = trailing_space_bytes(text)) text.remove_suffix(space);
    // Only the ASCII space separates words here, although any white space is stripped from the
    // end.
    const size_t blank = text.rfind(' ');
    return blank == std::string_view::npos ? text : text.substr(blank + 1);
}

std::string_view words_before_last(std::string_view text, size_t count) {
    const std::string_view word = last_word(text);
    // The pointer difference is the word's offset, which holds only because last_word returns a
    // view into this same text.
    std::string_view before = text.substr(0, word.data() - text.data());
    while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
    size_t start = before.size();
    for (size_t words = 0; words < count && start > 0; ++words) {
        // Each round moves start back over one word. With "CQ CQ DE K1ABC" and a count of 2,
        // before is "CQ CQ DE" and start goes 8, 5, 2; skipping the blank then gives "CQ DE".
        const size_t blank = before.rfind(' ', start - 1);
        start = blank == std::string_view::npos ? 0 : blank;
        while (start > 0 && before[start - 1] == ' ') --start;
    }
    while (start < before.size() && before[start] == ' ') ++start;
    return before.substr(start);
}

void capture_contest_words(const std::vector<std::string>& words, std::string& call,
                           std::string& report_received) {
    for (const std::string& word : words) {
        // The call test goes first, and this decides words that fit both rules, such as "E5N".
        // Later matches overwrite earlier ones, and a field with no match keeps its previous
        // value.
        if (is_callsign(word))
            call = word;
        else if (is_report(word))
            report_received = normalize_report(word);
    }
}

} // namespace velkor
