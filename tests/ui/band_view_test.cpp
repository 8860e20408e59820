// The band waterfall's zoom and pan: the part in view stays inside the band, keeps the
// frequency under the pointer in place and never narrows below a few hundred hertz. The band
// map's labels stand at their calls' frequencies, stacked where they would overlap.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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

// Labels 8 px a character wide, in a view 1000 px wide of 10 kHz: 10 Hz a pixel.
std::vector<PlacedCall> place(const std::vector<BandCall>& calls, BandRange view = {0, 10000}) {
    return place_band_calls(calls, view, 1000.0f,
                            [](std::string_view call) { return 8.0f * call.size(); });
}

TEST(BandMap, LabelsStandCentredOnTheirCallsInsideTheView) {
    // "AB1CD" is 40 px of text and 6 px of padding: centred at 500 px its left is at 477.
    const std::vector<PlacedCall> placed = place({{"AB1CD", 5000.0f, true},
                                                  {"EF2GH", 100.0f, false},
                                                  {"IJ3KL", 9990.0f, false},
                                                  {"OUT1X", 10500.0f, true}});
    ASSERT_EQ(placed.size(), 3u) << "a call outside the view has no label";
    EXPECT_EQ(placed[0].index, 0u);
    EXPECT_FLOAT_EQ(placed[0].left, 477.0f);
    EXPECT_FLOAT_EQ(placed[0].width, 46.0f);
    // Near the edges the labels are pushed inside the view, still in the first lane.
    EXPECT_FLOAT_EQ(placed[1].left, 0.0f);
    EXPECT_FLOAT_EQ(placed[2].left, 1000.0f - 46.0f);
    for (const PlacedCall& label : placed) EXPECT_EQ(label.lane, 0);
}

TEST(BandMap, CrowdedCallsStackInLanesAndTheUncheckedGiveWayWhenNoneIsLeft) {
    // Five calls within 100 Hz (10 px): their labels would all overlap in one lane. The list
    // is the most recent first; the checked calls keep places before the unchecked.
    const std::vector<BandCall> calls = {{"NEW1X", 5000.0f, false},
                                         {"OLD1X", 5020.0f, true},
                                         {"OLD2X", 5040.0f, false},
                                         {"OLD3X", 5060.0f, true},
                                         {"OLD4X", 5080.0f, true}};
    const std::vector<PlacedCall> placed = place(calls);
    ASSERT_EQ(placed.size(), static_cast<size_t>(kBandMapLanes));
    std::vector<size_t> shown;
    for (const PlacedCall& label : placed) shown.push_back(label.index);
    EXPECT_EQ(shown, (std::vector<size_t>{1, 3, 4})) << "the checked calls, in their order";
    for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].lane, static_cast<int>(i));

    // Zoomed in to 0.1 Hz a pixel the same calls stand side by side in the first lane.
    const std::vector<PlacedCall> zoomed = place(calls, {4990.0f, 5090.0f});
    ASSERT_EQ(zoomed.size(), calls.size());
    for (const PlacedCall& label : zoomed) EXPECT_EQ(label.lane, 0) << calls[label.index].call;
}

TEST(BandMap, NoTwoLabelsOfALaneOverlap) {
    std::vector<BandCall> calls;
    const std::vector<std::string> names = {"K1ABC", "W9XYZ/P", "DL1AA", "G4B", "JA1ZZZ", "VE3QQ"};
    for (int i = 0; i < 60; ++i)
        calls.push_back({names[i % names.size()], 137.0f * i + 40.0f * (i % 3), i % 4 == 0});
    const std::vector<PlacedCall> placed = place(calls);
    EXPECT_GT(placed.size(), 20u);
    for (size_t a = 0; a < placed.size(); ++a)
        for (size_t b = a + 1; b < placed.size(); ++b) {
            if (placed[a].lane != placed[b].lane) continue;
            const bool apart = placed[a].left + placed[a].width <= placed[b].left ||
                               placed[b].left + placed[b].width <= placed[a].left;
            EXPECT_TRUE(apart) << calls[placed[a].index].call << " " << calls[placed[b].index].call;
        }
}

} // namespace
} // namespace velkor
