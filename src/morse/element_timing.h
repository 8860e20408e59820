// Turns key-down/key-up lengths into characters and word spaces, learning the speed.
#pragma once

#include <cstdint>
#include <string>

#include "morse/character_builder.h"

namespace velkor {

struct ElementTiming : CharacterBuilder {
    // The estimates start at 20 WPM.
    int32_t dot_len = kStartDotSamples;
    int32_t dash_len = 3 * kStartDotSamples;
    int32_t intra_gap = kStartDotSamples;
    int32_t letter_gap = 3 * kStartDotSamples;
    int32_t word_gap = 7 * kStartDotSamples;

    // One sample of key state; decoded characters and blanks are appended to `text`.
    void process(bool key, std::string& text);

private:
    void learn_gap(int32_t space, int32_t dot);
    void end_mark(int32_t dot);
    void continue_space(int32_t dot, std::string& text);
    void update_wpm();
};

} // namespace velkor
