// 8-bit RGBA images: PNG decoding and encoding, high-quality resizing, and the textures the
// renderer makes of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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

// A texture on the GPU as the GUI toolkit refers to it (0 = none).
using TextureId = uintptr_t;

// How images reach the renderer's textures. Tests give a stand-in; the real window, OpenGL.
struct TextureUploads {
    // Creates (id 0) or replaces a texture's RGBA contents; returns its id.
    std::function<TextureId(TextureId, const RgbaImage&)> upload = [](TextureId, const RgbaImage&) {
        return TextureId{1};
    };
    // Sends rows [first_row, first_row + rows) of the image to its existing texture.
    std::function<void(TextureId, const RgbaImage&, int first_row, int rows)> update_rows =
        [](TextureId, const RgbaImage&, int, int) {};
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
