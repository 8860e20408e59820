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

// Which decoder heard a word: the one on the receive frequency or a skimmer channel.
enum class Hearer : uint8_t { MainDecoder, SkimmerChannel };

// One station in the callsigns-heard list.
struct HeardStation {
    std::string call;
    uint64_t first_seen = 0; // UTC seconds since 1970
    uint64_t last_seen = 0;
    uint32_t count = 0;
    float freq = 0.0f; // Hz, of the decoder that heard it last
    float wpm = 0.0f;  // last known speed, 0 if never known
    // Where in the input it was heard: samples the engine had taken by then.
    uint64_t first_sample = 0;
    uint64_t last_sample = 0;
    Hearer last_hearer = Hearer::MainDecoder;
    // The words sent just before its last hearing ("CQ TEST", "VVV DE"): what the station
    // was doing.
    std::string words_before = {};
};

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
