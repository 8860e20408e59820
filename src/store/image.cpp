// PNG through the image library, and a three-lobe Lanczos resize on premultiplied pixels.
#include "store/image.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <system_error>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/file_io.h"

namespace velkor {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLobes = 3;

// The width limit keeps the row stride, width * 4, inside an int for the PNG encoder. The size
// test lets the loops below index pixels without further checks.
bool has_consistent_size(const RgbaImage& image) {
    return image.width > 0 && image.height > 0 && image.width <= INT_MAX / 4 &&
           image.pixels.size() == static_cast<size_t>(image.width) * image.height * 4;
}

// The kernel is sinc(x) * sinc(x / 3), cut to zero from 3 on. The formula is 0/0 at the centre, so
// its limit of 1 is returned there. Between the lobes it goes negative, about -0.135 at 1.5, which
// is why filtered values can leave 0..255.
double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1.0;
    if (x >= kLobes) return 0.0;
    const double px = kPi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// The source samples and weights that make up each target sample along one axis.
// Every target sample has the same number of taps; indices beyond the edge repeat the
// edge sample.
struct TapTable {
    int taps_per_sample = 0;
    std::vector<int> index;
    std::vector<float> weight;
};

// Both sizes must be positive. Shrinking 8 samples to 4 gives scale 2, radius 6 and 13 taps;
// target 0 has its centre at 0.5 and takes source positions -5 to 7, of which -5 to -1 read sample
// 0.
TapTable make_taps(int source_size, int target_size) {
    const double scale = static_cast<double>(source_size) / target_size;
    // Shrinking stretches the kernel over the source so that it also low-passes.
    const double stretch = std::max(scale, 1.0);
    const double radius = kLobes * stretch;
    TapTable table;
    // A window of length 2 * radius can touch one more whole position than its length when both
    // ends fall on samples. A tap that lands outside the radius gets weight zero.
    table.taps_per_sample = static_cast<int>(std::ceil(2 * radius)) + 1;
    table.index.resize(static_cast<size_t>(target_size) * table.taps_per_sample);
    table.weight.resize(table.index.size());
    std::vector<double> weights(table.taps_per_sample);
    for (int target = 0; target < target_size; ++target) {
        // Pixel centres line up: target centre t + 0.5 maps to source position (t + 0.5) * scale.
        const double centre = (target + 0.5) * scale - 0.5;
        const int first = static_cast<int>(std::ceil(centre - radius));
        double sum = 0;
        for (int k = 0; k < table.taps_per_sample; ++k) {
            weights[k] = lanczos3((first + k - centre) / stretch);
            sum += weights[k];
        }
        const size_t base = static_cast<size_t>(target) * table.taps_per_sample;
        for (int k = 0; k < table.taps_per_sample; ++k) {
            table.index[base + k] = std::clamp(first + k, 0, source_size - 1);
            // The sampled weights rarely add up to exactly 1. Dividing by their sum keeps a flat
            // area at its own brightness, also at the edges.
            table.weight[base + k] = static_cast<float>(weights[k] / sum);
        }
    }
    return table;
}

// Premultiplied, 0..255 per channel.
std::vector<float> premultiplied(const RgbaImage& image) {
    std::vector<float> out(image.pixels.size());
    for (size_t i = 0; i < out.size(); i += 4) {
        // Only the colour is scaled; alpha itself stays 0..255. Colour 200 at alpha 128 becomes
        // about 100.4.
        const float alpha = image.pixels[i + 3] / 255.0f;
        for (size_t c = 0; c < 3; ++c) out[i + c] = image.pixels[i + c] * alpha;
        out[i + 3] = image.pixels[i + 3];
    }
    return out;
}

// The negative lobes can push a sum below 0 or above 255, and without the clamp the cast would
// wrap it to a wrong byte.
uint8_t to_byte(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

// Undoes the premultiplying: 100.4 / 128 * 255 is 200 again. The test uses the rounded alpha, so a
// zero, negative or tiny alpha never becomes the divisor.
void store_straight(const float* premultiplied_pixel, uint8_t* out) {
    const float alpha = premultiplied_pixel[3];
    out[3] = to_byte(alpha);
    for (int c = 0; c < 3; ++c)
        out[c] = out[3] == 0 ? 0 : to_byte(premultiplied_pixel[c] / alpha * 255.0f);
}

struct FileSink {
    std::FILE* file = nullptr;
    int error = 0;
};

// The encoder's callback has no return value, so a failure is kept in the sink for write_png to
// find. After the first error later blocks are ignored, which preserves the original cause.
void write_to_file(void* context, void* data, int size) {
    auto* sink = static_cast<FileSink*>(context);
    if (sink->error != 0) return;
    errno = 0;
    if (std::fwrite(data, 1, static_cast<size_t>(size), sink->file) != static_cast<size_t>(size))
        sink->error = errno != 0 ? errno : EIO;
}

} // namespace

std::optional<RgbaImage> decode_png(std::span<const uint8_t> png) {
    if (png.empty() || png.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
    int width = 0;
    int height = 0;
    int channels_in_file = 0;
    // Asking for 4 channels makes the buffer RGBA whatever the file holds, so channels_in_file is
    // not used afterwards. The buffer belongs to the library and is freed once its pixels are
    // copied.
    stbi_uc* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width,
                                             &height, &channels_in_file, 4);
    if (decoded == nullptr) return std::nullopt;
    RgbaImage image{width, height, {}};
    image.pixels.assign(decoded, decoded + static_cast<size_t>(width) * height * 4);
    stbi_image_free(decoded);
    return image;
}

// The kernel is separable, so each axis is filtered alone: one tap table serves every row and
// another every column. This costs the sum of the two tap counts per pixel instead of their
// product.
RgbaImage resize_lanczos3(const RgbaImage& source, int width, int height) {
    if (!has_consistent_size(source) || width <= 0 || height <= 0) return {};
    const std::vector<float> input = premultiplied(source);
    const TapTable columns = make_taps(source.width, width);
    const TapTable rows = make_taps(source.height, height);

    // Horizontal pass: source.height rows of the target width.
    std::vector<float> across(static_cast<size_t>(source.height) * width * 4);
    for (int y = 0; y < source.height; ++y) {
        const float* in_row = &input[static_cast<size_t>(y) * source.width * 4];
        float* out_row = &across[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            const size_t base = static_cast<size_t>(x) * columns.taps_per_sample;
            for (int k = 0; k < columns.taps_per_sample; ++k) {
                const float weight = columns.weight[base + k];
                const float* pixel = in_row + static_cast<size_t>(columns.index[base + k]) * 4;
                for (int c = 0; c < 4; ++c) sum[c] += weight * pixel[c];
            }
            // Kept as unclamped floats, so overshoot from this pass can still cancel out in the
            // vertical one and rounding happens only once.
            std::copy(sum, sum + 4, out_row + static_cast<size_t>(x) * 4);
        }
    }

    // Vertical pass, straight into 8-bit straight alpha.
    RgbaImage result{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    // Adds up a whole output row at a time, so memory is read along the rows instead of jumping
    // down each column. It must be cleared for every target row.
    std::vector<float> row_sum(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(row_sum.begin(), row_sum.end(), 0.0f);
        const size_t base = static_cast<size_t>(y) * rows.taps_per_sample;
        for (int k = 0; k < rows.taps_per_sample; ++k) {
            const float weight = rows.weight[base + k];
            const float* in_row = &across[static_cast<size_t>(rows.index[base + k]) * width * 4];
            for (size_t i = 0; i < row_sum.size(); ++i) row_sum[i] += weight * in_row[i];
        }
        uint8_t* out_row = &result.pixels[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x)
            store_straight(&row_sum[static_cast<size_t>(x) * 4],
                           out_row + static_cast<size_t>(x) * 4);
    }
    return result;
}

// The size is checked before the file is opened, so an invalid image leaves an existing file
// untouched.
ErrorText write_png(const std::filesystem::path& path, const RgbaImage& image) {
    if (!has_consistent_size(image)) return system_error(EINVAL);
    errno = 0;
    FileSink sink{open_file(path, "wb"), 0};
    if (sink.file == nullptr) return system_error(errno != 0 ? errno : EIO);
    if (!stbi_write_png_to_func(write_to_file, &sink, image.width, image.height, 4,
                                image.pixels.data(), image.width * 4) &&
        sink.error == 0)
        sink.error = ENOMEM; // the encoder fails only when it cannot allocate
    errno = 0;
    // Closing writes out what is still buffered, so a full disk may show up only here. The close
    // stands first in the condition so that it runs after an earlier error too, and that earlier
    // error is kept.
    if (std::fclose(sink.file) != 0 && sink.error == 0) sink.error = errno != 0 ? errno : EIO;
    if (sink.error == 0) return std::nullopt;
    // A half-written PNG is useless; but never unlink a device such as /dev/full.
    std::error_code ignored;
    // The error_code overloads do not throw, and a failed removal does not replace the error being
    // reported.
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    return system_error(sink.error);
}

} // namespace velkor
