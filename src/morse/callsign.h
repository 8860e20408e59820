// Recognising callsigns and signal reports in decoded words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// What a station was doing when it sent its call: calling CQ (or TEST), sending as a beacon,
// or anything else. Spots carry it.
enum class SpotType : uint8_t { Cq, Beacon, Dx };

// Words before a call that tell what its station was doing: enough for "CQ CQ TEST DE" or
// "VVV VVV DE". One more is kept, so the second of a call sent twice is read in the same
// words as the first.
constexpr size_t kCallContextWords = 4;
constexpr size_t kWordsKeptBeforeCall = kCallContextWords + 1;

// Drops everything but ASCII letters, digits and "/" from both ends.
std::string_view trim_word(std::string_view text);

bool is_callsign(std::string_view text);
bool is_report(std::string_view text);

// The call in a word that a lost word space ran together with the words around it: a call
// sent twice ("K1ABCK1ABC"), after "DE", "TU", "R", "CQ" or "TEST" ("DEK1ABC"), or before a
// report and serial ("K1ABC5NN123"). `times` is how often the word holds it (0: no call);
// `word_before` is the word run in before it, which tells what its station was doing.
struct CallInWord {
    std::string_view call;
    std::string_view word_before;
    uint32_t times = 0;
};
CallInWord call_in_word(std::string_view word);
// The words before a call with the one run into it appended: what its station was doing.
std::string words_before_call(std::string_view words_before, const CallInWord& call);
// Upper-cases and turns the cut digits back into digits: "5NN" -> "599".
std::string normalize_report(std::string_view text);

// The last blank-separated word of a text, ignoring trailing white space.
std::string_view last_word(std::string_view text);
// Up to `count` words before the last one, as they stand in the text.
std::string_view words_before_last(std::string_view text, size_t count);

// Contest mode: the latest callsign and report among a frame's words fill the form fields.
void capture_contest_words(const std::vector<std::string>& words, std::string& call,
                           std::string& report_received);

} // namespace velkor
