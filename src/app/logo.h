// The program's logo, a 512 x 512 RGBA PNG drawn by tools/make_logo.cpp and compiled in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velkor {

extern const unsigned char kLogoPng[];
extern const size_t kLogoPngSize;

inline std::span<const uint8_t> logo_png() {
    return {kLogoPng, kLogoPngSize};
}

} // namespace velkor
