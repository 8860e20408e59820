#include "audio/practice_text.h"

#include <array>
#include <string_view>

namespace velkor {

namespace {

constexpr std::string_view kGroupCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::array<std::string_view, 18> kPrefixes = {"I",  "IZ", "IK", "IU", "DL", "F",
                                                        "EA", "G",  "OK", "SP", "HA", "ON",
                                                        "PA", "OE", "W",  "K",  "VE", "JA"};

// Each choice advances the xorshift state once and takes it modulo the number of choices.
struct Draw {
    uint32_t state;
    uint32_t next(uint32_t choices) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % choices;
    }
};

} // namespace

uint32_t practice_seed(uint64_t utc_seconds) {
    return static_cast<uint32_t>(utc_seconds) | 1u;
}

std::string random_groups(uint32_t seed) {
    Draw draw{seed};
    std::string text;
    for (int group = 0; group < 6; ++group) {
        if (group > 0) text += ' ';
        for (int i = 0; i < 5; ++i) text += kGroupCharacters[draw.next(kGroupCharacters.size())];
    }
    return text;
}

std::string random_callsigns(uint32_t seed) {
    Draw draw{seed};
    std::string text;
    for (int call = 0; call < 5; ++call) {
        if (call > 0) text += ' ';
        text += kPrefixes[draw.next(kPrefixes.size())];
        text += static_cast<char>('0' + draw.next(10));
        const uint32_t suffix_length = draw.next(3) + 1;
        for (uint32_t i = 0; i < suffix_length; ++i) text += kLetters[draw.next(kLetters.size())];
    }
    return text;
}

} // namespace velkor
