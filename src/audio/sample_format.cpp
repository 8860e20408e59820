// Names and sizes of the sample formats, and the choice of a stream's format.
#include "audio/sample_format.h"

#include <algorithm>

namespace velkor {

// Lookups from a sample format to its display name and its size, and the match between what a
// device offers and what a stream can use. The switches list every enumerator and have no default,
// so a compiler can warn when a new format is added but not handled; the return after each switch
// serves only values outside the enumeration.
std::string_view short_name(SampleFormat format) {
    switch (format) {
    case SampleFormat::I8:
        return "I8";
    case SampleFormat::I16:
        return "I16";
    case SampleFormat::I24:
        return "I24";
    case SampleFormat::I32:
        return "I32";
    case SampleFormat::I64:
        return "I64";
    case SampleFormat::U8:
        return "U8";
    case SampleFormat::U16:
        return "U16";
    case SampleFormat::U24:
        return "U24";
    case SampleFormat::U32:
        return "U32";
    case SampleFormat::U64:
        return "U64";
    case SampleFormat::F32:
        return "F32";
    case SampleFormat::F64:
        return "F64";
    case SampleFormat::DsdU8:
        return "DsdU8";
    case SampleFormat::DsdU16:
        return "DsdU16";
    case SampleFormat::DsdU32:
        return "DsdU32";
    }
    return "?";
}

size_t bytes_per_sample(SampleFormat format) {
    switch (format) {
    case SampleFormat::I8:
    case SampleFormat::U8:
    case SampleFormat::DsdU8:
        return 1;
    case SampleFormat::I16:
    case SampleFormat::U16:
    case SampleFormat::DsdU16:
        return 2;
    case SampleFormat::I24:
    case SampleFormat::U24:
        // 24-bit samples count as packed, with no padding byte.
        return 3;
    case SampleFormat::I32:
    case SampleFormat::U32:
    case SampleFormat::F32:
    case SampleFormat::DsdU32:
        return 4;
    case SampleFormat::I64:
    case SampleFormat::U64:
    case SampleFormat::F64:
        return 8;
    }
    return 1;
}

std::optional<SampleFormat> choose_format(std::span<const SampleFormat> native,
                                          std::span<const SampleFormat> accepted) {
    // The outer loop runs over `accepted`, so its order decides and the device's order does not:
    // native I16, F32 with accepted F32, I32, I16 gives F32.
    for (SampleFormat wanted : accepted)
        if (std::find(native.begin(), native.end(), wanted) != native.end()) return wanted;
    if (native.empty()) return std::nullopt;
    // Reached only when nothing matched: a device offering just U8 gives U8.
    return native.front();
}

} // namespace velkor
