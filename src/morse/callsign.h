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

// Words kept before a call to tell what its station was doing: enough for "CQ CQ TEST DE"
// or "VVV VVV DE".
constexpr size_t kCallContextWords = 4;

// Drops everything but ASCII letters, digits and "/" from both ends.
std::string_view trim_word(std::string_view text);

bool is_callsign(std::string_view text);
bool is_report(std::string_view text);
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
