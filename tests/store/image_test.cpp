// The Lanczos resize (sizes, transparency, detail) and PNG writing and reading.
#include "store/image.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/logo.h"
#include "platform/file_io.h"
#include "test_support.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

// Builds small synthetic images in memory, passes them through the resize or the PNG writer and
// decoder, and checks the resulting pixels. Images hold four bytes per pixel, row by row, with
// straight alpha, and the helpers here create and index them in that layout. The resize tests
// compare with values worked out from the input pattern, exactly where rounding allows it and
// within a tolerance elsewhere. The PNG tests write into a temporary directory and also cover
// failed writes and damaged input.
struct Rgba {
    uint8_t r, g, b, a;
};

RgbaImage filled(int width, int height, Rgba color) {
    RgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), {color.r, color.g, color.b, color.a});
    return image;
}

// Opaque white where lit(x, y), opaque black elsewhere.
template <class Lit> RgbaImage pattern(int width, int height, Lit lit) {
    // Starts opaque and changes just the three colour bytes below, so alpha stays 255 everywhere.
    RgbaImage image = filled(width, height, {0, 0, 0, 255});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (lit(x, y))
                for (int c = 0; c < 3; ++c) image.pixels[(y * width + x) * 4 + c] = 255;
    return image;
}

// The seed fixes the generator's sequence, so a failure can be repeated with the same pixels. A
// `min_alpha` of 1 rules out fully transparent pixels, whose colour the resize does not keep; 0
// lets them in.
RgbaImage random_image(int width, int height, uint8_t min_alpha, unsigned seed) {
    std::mt19937 random(seed);
    RgbaImage image{width, height, std::vector<uint8_t>(width * height * 4)};
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const auto value = static_cast<uint8_t>(random());
        image.pixels[i] = i % 4 == 3 ? std::max(value, min_alpha) : value;
    }
    return image;
}

// The pointer leads into the image's own vector: it is valid while the image lives and its pixels
// are not resized. Coordinates are not checked against the size.
const uint8_t* pixel(const RgbaImage& image, int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
}

struct SizeCase {
    int from_width, from_height, to_width, to_height;
};

class LanczosResizeSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LanczosResizeSizes, ConstantImageStaysConstantIncludingAlpha) {
    const SizeCase sizes = GetParam();
    // The partial alpha makes rounding visible. Green 100 premultiplied by 180/255 is 70.6;
    // rounded to 71 it would come back as 101, so the exact comparison below needs intermediate
    // values finer than a byte.
    const Rgba color{200, 100, 30, 180};
    const RgbaImage out = resize_lanczos3(filled(sizes.from_width, sizes.from_height, color),
                                          sizes.to_width, sizes.to_height);
    ASSERT_EQ(out.width, sizes.to_width);
    ASSERT_EQ(out.height, sizes.to_height);
    // Exact equality also covers the borders, where the kernel reaches past the image: its weights
    // must still add up to one there, or the edge pixels would turn darker or lighter.
    EXPECT_EQ(out.pixels, filled(sizes.to_width, sizes.to_height, color).pixels);
}

INSTANTIATE_TEST_SUITE_P(DownUpAndMixed, LanczosResizeSizes,
                         ::testing::Values(SizeCase{512, 512, 64, 64}, SizeCase{512, 512, 256, 256},
                                           SizeCase{7, 5, 13, 11}, SizeCase{10, 10, 3, 7},
                                           SizeCase{1, 1, 4, 4}, SizeCase{64, 64, 64, 64}));

TEST(LanczosResize, IdenticalSizeReturnsTheSamePixels) {
    // Minimum alpha 1, because a pixel with alpha 0 would come back with its colour cleared and
    // the comparison would fail.
    const RgbaImage source = random_image(31, 17, 1, 7);
    EXPECT_EQ(resize_lanczos3(source, 31, 17).pixels, source.pixels);
}

TEST(LanczosResize, FullyTransparentPixelsLoseTheirHiddenColour) {
    // The size does not change here either, so even a resize to the same size has to clear the
    // colour under alpha 0.
    const RgbaImage out = resize_lanczos3(filled(4, 4, {255, 0, 0, 0}), 4, 4);
    EXPECT_EQ(out.pixels, filled(4, 4, {0, 0, 0, 0}).pixels);
}

// An icon's opaque shape next to transparent black: filtering straight alpha would mix
// the black in and leave a dark fringe; premultiplied filtering keeps the colour.
TEST(LanczosResize, TransparentEdgeDoesNotDarkenTheColour) {
    const Rgba amber{251, 191, 36, 255};
    for (const uint8_t shape_alpha : {uint8_t{255}, uint8_t{128}}) {
        RgbaImage source = filled(16, 16, {0, 0, 0, 0});
        // Columns 0 to 6 are amber. The edge at 7 of 16 lands at 2.19 of 5 and at 17.5 of 40,
        // inside a target pixel both times, so partly covered pixels must appear.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 7; ++x) {
                uint8_t* p = &source.pixels[(y * 16 + x) * 4];
                p[0] = amber.r, p[1] = amber.g, p[2] = amber.b, p[3] = shape_alpha;
            }
        for (const int size : {5, 40}) {
            SCOPED_TRACE("alpha " + std::to_string(shape_alpha) + ", size " + std::to_string(size));
            const RgbaImage out = resize_lanczos3(source, size, size);
            int partly_covered = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const uint8_t* p = pixel(out, x, y);
                    // With alpha 0 there is no colour left to compare.
                    if (p[3] == 0) continue;
                    if (p[3] < shape_alpha) ++partly_covered;
                    EXPECT_NEAR(p[0], amber.r, 1) << x << "," << y;
                    EXPECT_NEAR(p[1], amber.g, 1) << x << "," << y;
                    EXPECT_NEAR(p[2], amber.b, 1) << x << "," << y;
                }
            EXPECT_GT(partly_covered, 0); // the edge itself was looked at
        }
    }
}

// `lit` is a plain function pointer, so the lambdas in the table cannot capture anything. `mean`
// is 255 times the share of white pixels in the pattern.
struct FineDetailCase {
    const char* name;
    bool (*lit)(int x, int y);
    double mean;
};

// Shrinking 8:1 must average detail finer than the target grid into a flat grey; a
// kernel that is not widened samples it and shows moiré.
TEST(LanczosResize, DownscaledFineDetailBecomesUniformGrey) {
    const FineDetailCase cases[] = {
        {"checkerboard", [](int x, int y) { return (x + y) % 2 == 0; }, 127.5},
        {"every third pixel", [](int x, int y) { return x % 3 == 0 && y % 3 == 0; }, 255.0 / 9},
        {"stripes of three", [](int x, int) { return x % 3 == 0; }, 255.0 / 3},
    };
    for (const FineDetailCase& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        const RgbaImage out = resize_lanczos3(pattern(512, 512, test_case.lit), 64, 64);
        // Leaves out two pixels along each border, where the kernel, three target pixels wide to
        // each side, runs well past the image and the average is less even.
        for (int y = 2; y < 62; ++y)
            for (int x = 2; x < 62; ++x) {
                const uint8_t* p = pixel(out, x, y);
                // An ASSERT, so that a bad kernel stops the test at its first wrong pixel instead
                // of reporting up to 3600 for each pattern.
                ASSERT_NEAR(p[0], test_case.mean, 3.0) << x << "," << y;
                ASSERT_EQ(p[3], 255);
            }
    }
}

// Two black then two white pixels, enlarged 4x: the edge stays in the middle and both
// halves mirror each other, so nothing is shifted by half a pixel or flipped.
TEST(LanczosResize, UpscaledEdgeStaysCentredAndSymmetric) {
    const RgbaImage out = resize_lanczos3(pattern(4, 1, [](int x, int) { return x >= 2; }), 16, 1);
    ASSERT_EQ(out.pixels.size(), 16u * 4);
    // Opposite pixels are complements: where one is black its mirror is white, and the tolerance
    // of 1 allows for rounding both.
    for (int x = 0; x < 16; ++x)
        EXPECT_NEAR(pixel(out, x, 0)[0] + pixel(out, 15 - x, 0)[0], 255, 1) << x;
    // The sums above would also hold for a flipped edge or a flat grey; these two pixels settle
    // that black is on the left.
    EXPECT_LT(pixel(out, 1, 0)[0], 10);
    EXPECT_GT(pixel(out, 14, 0)[0], 245);
    // The centre of pixel 7 lies at 7.5 / 4 = 1.875 in the source, just left of the edge at 2, so
    // it is a grey somewhat below the middle.
    EXPECT_NEAR(pixel(out, 7, 0)[0], 90, 40);
}

TEST(LanczosResize, UnusableSourceOrTargetGivesEmptyImage) {
    RgbaImage inconsistent = filled(4, 4, {1, 2, 3, 4});
    // Leaves 63 bytes where a 4 by 4 image needs 64.
    inconsistent.pixels.pop_back();
    const struct {
        const char* name;
        RgbaImage source;
        int width, height;
    } cases[] = {
        {"empty source", RgbaImage{}, 8, 8},
        {"pixels do not match the size", inconsistent, 8, 8},
        {"zero width", filled(4, 4, {1, 2, 3, 4}), 0, 8},
        {"negative height", filled(4, 4, {1, 2, 3, 4}), 8, -1},
    };
    for (const auto& test_case : cases) {
        const RgbaImage out = resize_lanczos3(test_case.source, test_case.width, test_case.height);
        EXPECT_EQ(out.width, 0) << test_case.name;
        EXPECT_EQ(out.height, 0) << test_case.name;
        EXPECT_TRUE(out.pixels.empty()) << test_case.name;
    }
}

class ImagePng : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture anew for each test, so no test sees another's directory
    // object.
    test::TempDir directory;
};

TEST_F(ImagePng, WrittenImageDecodesToTheSamePixels) {
    // Random alpha including 0: PNG keeps straight colour even where nothing is visible.
    const RgbaImage image = random_image(37, 23, 0, 11);
    const fs::path path = directory / "round trip.png";
    ASSERT_EQ(write_png(path, image), std::nullopt);
    const Result<std::vector<uint8_t>> bytes = read_whole_file(path);
    ASSERT_TRUE(bytes.ok()) << bytes.error;
    const std::optional<RgbaImage> decoded = decode_png(*bytes.value);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 37);
    EXPECT_EQ(decoded->height, 23);
    EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST_F(ImagePng, EmbeddedLogoDecodesAsA512SquareBadge) {
    const std::optional<RgbaImage> logo = decode_png(logo_png());
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->width, 512);
    EXPECT_EQ(logo->height, 512);
    EXPECT_EQ(logo->pixels.size(), 512u * 512 * 4);
    EXPECT_EQ(pixel(*logo, 0, 0)[3], 0);       // rounded corner
    EXPECT_EQ(pixel(*logo, 256, 256)[3], 255); // solid badge
}

TEST_F(ImagePng, WriteFailuresGiveTheSystemText) {
    const struct {
        const char* name;
        fs::path path;
        int error;
    } cases[] = {
        {"missing folder", directory / "no such folder" / "shot.png", ENOENT},
        {"path is a folder", directory.path, EISDIR},
    };
    // The expected text is built from the errno value, so the writer must pass on the system's own
    // reason. The first case also shows that it does not create missing folders.
    for (const auto& test_case : cases) {
        EXPECT_EQ(write_png(test_case.path, filled(8, 8, {1, 2, 3, 4})),
                  system_error(test_case.error))
            << test_case.name;
    }
}

// The device accepts the open and fails the writes: the error must not be lost in the
// encoder's yes/no answer or in buffered output that fails only at close.
TEST_F(ImagePng, WriteErrorAfterOpeningIsReported) {
    if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(write_png("/dev/full", random_image(64, 64, 0, 3)), system_error(ENOSPC));
    // A writer that deletes its output after an error, or puts a regular file in its place, must
    // not do so to a device.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(ImagePng, InconsistentImageIsNotWritten) {
    RgbaImage image = filled(8, 8, {1, 2, 3, 4});
    image.pixels.resize(10);
    const fs::path path = directory / "bad.png";
    EXPECT_EQ(write_png(path, image), system_error(EINVAL));
    // The size has to be checked before the file is opened, or an empty file would be left behind.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ImagePng, GarbageDoesNotDecode) {
    const std::span<const uint8_t> logo = logo_png();
    const std::vector<uint8_t> signature_only(logo.begin(), logo.begin() + 8);
    const std::vector<uint8_t> truncated(logo.begin(), logo.begin() + logo.size() / 2);
    std::vector<uint8_t> corrupted(logo.begin(), logo.end());
    // Starts past the signature and the header chunk, which end at byte 33, so the decoder accepts
    // the beginning and has to notice the damage further on. XOR with a nonzero value changes
    // every byte it touches.
    for (size_t i = 100; i < corrupted.size(); i += 97) corrupted[i] ^= 0x5A;
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    // The spans own nothing; the vectors above must outlive this table.
    const struct {
        const char* name;
        std::span<const uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", text},
        {"signature only", signature_only},
        {"truncated", truncated},
        {"corrupted", corrupted},
    };
    for (const auto& test_case : cases)
        EXPECT_EQ(decode_png(test_case.bytes), std::nullopt) << test_case.name;
}

} // namespace
} // namespace velkor
