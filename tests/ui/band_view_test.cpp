// The band waterfall's zoom and pan: the part in view stays inside the band, keeps the
// frequency under the pointer in place and never narrows below a few hundred hertz.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "ui/views/band_view.h"

namespace velkor {
namespace {

constexpr float kLow = -24000.0f;
constexpr float kHigh = 24000.0f;

TEST(BandRange, ZoomKeepsThePointerFrequencyAndStaysInTheBand) {
    struct Case {
        const char* name;
        BandRange range;
        float factor, at_hz;
        BandRange expected;
    };
    const Case cases[] = {
        {"in at the centre", {kLow, kHigh}, 2.0f, 0.0f, {-12000.0f, 12000.0f}},
        {"in at a quarter", {kLow, kHigh}, 2.0f, -12000.0f, {-18000.0f, 6000.0f}},
        {"out past the whole band", {-1000.0f, 1000.0f}, 0.01f, 500.0f, {kLow, kHigh}},
        {"out near an edge moves inside",
         {-24000.0f, -20000.0f},
         0.5f,
         -24000.0f,
         {-24000.0f, -16000.0f}},
        {"no narrower than 400 Hz", {-300.0f, 300.0f}, 10.0f, 0.0f, {-200.0f, 200.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BandRange zoomed = zoom_band_range(c.range, c.factor, c.at_hz, kLow, kHigh);
        EXPECT_FLOAT_EQ(zoomed.left_hz, c.expected.left_hz);
        EXPECT_FLOAT_EQ(zoomed.right_hz, c.expected.right_hz);
    }
}

TEST(BandRange, PanStopsAtTheBandsEdges) {
    const BandRange view{-5000.0f, 5000.0f};
    EXPECT_FLOAT_EQ(pan_band_range(view, 3000.0f, kLow, kHigh).left_hz, -2000.0f);
    EXPECT_FLOAT_EQ(pan_band_range(view, 30000.0f, kLow, kHigh).right_hz, kHigh);
    EXPECT_FLOAT_EQ(pan_band_range(view, -30000.0f, kLow, kHigh).left_hz, kLow);
}

TEST(BandScale, RadioKilohertzOrOffsetsWhereTheCentreIsUnknown) {
    char label[32];
    band_scale_label(label, sizeof label, -2640.0f, 7030e3, 10000.0f);
    EXPECT_EQ(std::string(label), "7027");
    band_scale_label(label, sizeof label, 500.0f, 7030e3, 500.0f);
    EXPECT_EQ(std::string(label), "7030.5");
    band_scale_label(label, sizeof label, -2500.0f, std::nullopt, 500.0f);
    EXPECT_EQ(std::string(label), "-2.5");
}

} // namespace
} // namespace velkor
