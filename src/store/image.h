// 8-bit RGBA images: PNG decoding and encoding, and high-quality resizing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"

namespace velkor {

// Straight (not premultiplied) alpha, row-major, four bytes per pixel, no row padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Any PNG the decoder understands, converted to RGBA; nullopt when the bytes are not one.
std::optional<RgbaImage> decode_png(std::span<const uint8_t> png);

// Three-lobe Lanczos, widened by the reduction factor when shrinking so that fine detail
// averages out instead of aliasing. Filters premultiplied alpha, so transparent pixels
// lend no colour to their neighbours; fully transparent results come out as (0,0,0,0).
// An empty or inconsistent source, or a target size that is not positive, gives an empty
// image.
RgbaImage resize_lanczos3(const RgbaImage& source, int width, int height);

// Fails with the operating system's text, e.g. "Permission denied", and removes the
// half-written file.
ErrorText write_png(const std::filesystem::path& path, const RgbaImage& image);

} // namespace velkor
