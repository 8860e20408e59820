// The bookkeeping of the character being keyed, which both timing stages share.
#include "morse/character_builder.h"

#include <limits>

namespace velkor {

void CharacterBuilder::lengthen_mark() {
    if (mark_len < std::numeric_limits<int32_t>::max()) ++mark_len;
}

void CharacterBuilder::add_element(bool dash) {
    if (element_bits < kMaxElementBits) element_bits = 2 * element_bits + (dash ? 1 : 0);
}

void CharacterBuilder::count_silence(float dot_samples) {
    if (silence_dots <= 10.0f) silence_dots += 1.0f / dot_samples;
}

uint32_t CharacterBuilder::end_character() {
    const uint32_t pattern = element_bits;
    if (pattern != 1) word_done = false;
    element_bits = 1;
    char_done = true;
    ++char_count;
    return pattern;
}

} // namespace velkor
