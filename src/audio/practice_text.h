// Random practice material: five-character groups and plausible callsigns.
#pragma once

#include <cstdint>
#include <string>

namespace velkor {

// A fresh random state for one click: the low 32 bits of the UTC seconds, lowest bit set,
// so two clicks within the same second draw the same text.
uint32_t practice_seed(uint64_t utc_seconds);

// Six groups of five letters or digits, separated by blanks.
std::string random_groups(uint32_t seed);
// Five callsigns (prefix, digit, one to three letters), separated by blanks.
std::string random_callsigns(uint32_t seed);

} // namespace velkor
