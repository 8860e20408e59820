// Normalising, splitting into received characters and the two-row edit distance.
#include "score.h"

#include <algorithm>

#include "base/utf8.h"

namespace velkor::simulator {

namespace {

// Compares a decoded text with the one sent and counts the errors in characters and in words.
// score_text normalises both texts first, because the two splitters rely on single blanks and none
// at the ends; edit_distance then runs once over the characters and once over the words.
// PooledScore adds up the raw counts and forms its rates only when asked, so long texts weigh more
// than short ones.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Length of the bracketed group starting at `pos` ("<AR>", "[.-..]"), or 0 when it does not
// close before the next blank.
size_t bracketed_length(std::string_view text, size_t pos) {
    const char close = text[pos] == '<' ? '>' : ']';
    // Stopping at a blank keeps a stray "<" from swallowing the words up to some later ">". The
    // length takes in both brackets, 4 for "<AR>".
    for (size_t i = pos + 1; i < text.size() && text[i] != ' '; ++i)
        if (text[i] == close) return i + 1 - pos;
    return 0;
}

std::vector<std::string> words_of(std::string_view normalized) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < normalized.size()) {
        // With no blank left, find returns npos and min turns it into the end of the text. Two
        // blanks in a row would yield an empty word.
        const size_t end = std::min(normalized.find(' ', start), normalized.size());
        words.emplace_back(normalized.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

} // namespace

std::string normalize_text(std::string_view text) {
    const std::string upper = utf8_to_upper(text);
    std::string out;
    bool pending_blank = false;
    for (const char c : upper) {
        if (is_blank(c)) {
            // A blank is only noted here and written once another character follows, so runs
            // shrink to one and blanks at either end vanish: " cq  de " becomes "CQ DE".
            pending_blank = !out.empty();
            continue;
        }
        if (pending_blank) out += ' ';
        pending_blank = false;
        out += c;
    }
    return out;
}

std::vector<std::string> text_characters(std::string_view normalized) {
    std::vector<std::string> characters;
    size_t pos = 0;
    while (pos < normalized.size()) {
        size_t length = 0;
        if (normalized[pos] == '<' || normalized[pos] == '[')
            length = bracketed_length(normalized, pos);
        // An unclosed bracket falls through to here and counts as a character of its own. The
        // length must be at least 1, or the loop would not advance.
        if (length == 0) length = utf8_sequence_length(normalized, pos);
        characters.emplace_back(normalized.substr(pos, length));
        pos += length;
    }
    return characters;
}

size_t edit_distance(const std::vector<std::string>& from, const std::vector<std::string>& to) {
    std::vector<size_t> previous(to.size() + 1);
    std::vector<size_t> current(to.size() + 1);
    // Turning nothing into the first j items takes j insertions.
    for (size_t j = 0; j <= to.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= from.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= to.size(); ++j) {
            // previous[j - 1] covers both sequences without their last items, so equal items cost
            // nothing more and different ones cost 1.
            const size_t substitution = previous[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // The finished row moves to previous, which is why the result is read from there; it is
        // also right when `from` is empty and the loop never runs.
        std::swap(previous, current);
    }
    return previous[to.size()];
}

TextScore score_text(std::string_view reference, std::string_view decoded) {
    const std::string sent = normalize_text(reference);
    const std::string received = normalize_text(decoded);
    const std::vector<std::string> sent_characters = text_characters(sent);
    const std::vector<std::string> sent_words = words_of(sent);
    const std::vector<std::string> received_characters = text_characters(received);
    const auto blanks = static_cast<size_t>(
        std::count(received_characters.begin(), received_characters.end(), " "));
    // The values are matched to TextScore's fields by position, so their order must follow the
    // struct. "CQ DE" decoded as "CQDE" gives 1 error in 5 characters, 2 in 2 words, and 4 decoded
    // characters.
    return {edit_distance(sent_characters, received_characters), sent_characters.size(),
            edit_distance(sent_words, words_of(received)), sent_words.size(),
            received_characters.size() - blanks};
}

void PooledScore::add(const TextScore& score, double audio_minutes) {
    minutes += audio_minutes;
    total.decoded_characters += score.decoded_characters;
    total.character_errors += score.character_errors;
    total.reference_characters += score.reference_characters;
    total.word_errors += score.word_errors;
    total.reference_words += score.reference_words;
}

double PooledScore::character_error_rate() const {
    // With nothing sent, any error counts as a full rate. Otherwise insertions can lift the rate
    // above 1: 5 errors on 2 characters give 2.5.
    if (total.reference_characters == 0) return total.character_errors > 0 ? 1.0 : 0.0;
    return static_cast<double>(total.character_errors) /
           static_cast<double>(total.reference_characters);
}

double PooledScore::characters_per_minute() const {
    return minutes > 0.0 ? static_cast<double>(total.decoded_characters) / minutes : 0.0;
}

double PooledScore::word_accuracy() const {
    if (total.reference_words == 0) return total.word_errors > 0 ? 0.0 : 1.0;
    // Extra words can outnumber the sent ones: 4 errors on 2 words would give -1, which is raised
    // to 0.
    const double accuracy =
        1.0 - static_cast<double>(total.word_errors) / static_cast<double>(total.reference_words);
    return std::max(accuracy, 0.0);
}

} // namespace velkor::simulator
