// Groups and callsigns drawn from a seeded xorshift sequence, so one second gives one text.
#include "audio/practice_text.h"

#include <array>
#include <string_view>

#include "base/xorshift.h"

namespace velkor {

namespace {

// Both generators start their own random sequence from the seed and append characters by drawing
// indexes into these tables. The text depends on the order of the draws as well as on the tables,
// so changing either gives different text for the same seed.
constexpr std::string_view kGroupCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::array<std::string_view, 18> kPrefixes = {"I",  "IZ", "IK", "IU", "DL", "F",
                                                        "EA", "G",  "OK", "SP", "HA", "ON",
                                                        "PA", "OE", "W",  "K",  "VE", "JA"};

} // namespace

// A xorshift state of 0 would stay 0 forever, and the set bit rules that out. Seconds 1000 and
// 1001 both give seed 1001.
uint32_t practice_seed(uint64_t utc_seconds) {
    return static_cast<uint32_t>(utc_seconds) | 1u;
}

std::string random_groups(uint32_t seed) {
    Xorshift32 draw{seed};
    std::string text;
    for (int group = 0; group < 6; ++group) {
        if (group > 0) text += ' ';
        for (int i = 0; i < 5; ++i)
            text += kGroupCharacters[draw.next_below(kGroupCharacters.size())];
    }
    return text;
}

std::string random_callsigns(uint32_t seed) {
    Xorshift32 draw{seed};
    std::string text;
    for (int call = 0; call < 5; ++call) {
        if (call > 0) text += ' ';
        text += kPrefixes[draw.next_below(kPrefixes.size())];
        text += static_cast<char>('0' + draw.next_below(10));
        // The draw is 0 to 2, so the suffix has one to three letters and a whole callsign three to
        // six characters.
        const uint32_t suffix_length = draw.next_below(3) + 1;
        for (uint32_t i = 0; i < suffix_length; ++i)
            text += kLetters[draw.next_below(kLetters.size())];
    }
    return text;
}

} // namespace velkor
