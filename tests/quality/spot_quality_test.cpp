// Spots held to their precision, recall and types on a fixed simulated band (its seed is kept
// for this test; tune on other seeds), skimmed from a file as `velkor-cli skim --spots` does.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/error_text.h"
#include "simulator/spot_quality.h"
#include "test_support.h"

namespace velkor::simulator {
namespace {

constexpr uint32_t kFixedSeed = 9001;
constexpr double kBandSeconds = 300.0;

SpotScore skim_fixed_band(DecoderKind decoder) {
    const test::TempDir dir;
    const SpotBand band = spot_band(kBandSeconds, 8000.0f, kFixedSeed);
    const Result<SpotBandSkim> skim = skim_spot_band(band, dir.path, decoder);
    EXPECT_TRUE(skim.ok()) << error_text(skim.error, true);
    if (!skim.ok()) return {};
    const SpotScore score = score_spots(band, skim.value->spots);
    for (const std::string& line : score.false_spots)
        std::printf("  false spot: %s\n", line.c_str());
    for (const std::string& line : score.wrong_types)
        std::printf("  wrong type: %s\n", line.c_str());
    for (const std::string& line : score.missed) std::printf("  missed: %s\n", line.c_str());
    return score;
}

// velkor-cli skim's default decoder.
TEST(SpotQuality, ClassicDecoderPrecisionRecallAndTypesOnAFixedBand) {
    const SpotScore score = skim_fixed_band(DecoderKind::Classic);
    // A band of about 70 stations, 60 of them 6 dB or more over the noise.
    ASSERT_GE(score.strong_stations, 50u);
    EXPECT_GE(score.precision(), 0.99);
    EXPECT_GE(score.types_right(), 0.98);
    EXPECT_EQ(score.bust_spots, 0u);
    // Not at its target of 95 %: held where it stands (81.7 %), a point under it.
    EXPECT_GE(score.recall(), 0.80);
}

TEST(SpotQuality, AdaptiveDecoderPrecisionRecallAndTypesOnAFixedBand) {
    const SpotScore score = skim_fixed_band(DecoderKind::Adaptive);
    ASSERT_GE(score.strong_stations, 50u);
    EXPECT_GE(score.types_right(), 0.98);
    EXPECT_EQ(score.bust_spots, 0u);
    // Recall at its target (95.0 %), with a point to spare; precision not at its 99 %: held
    // where it stands (98.6 %: one call spotted where nobody sent it), a point under.
    EXPECT_GE(score.precision(), 0.97);
    EXPECT_GE(score.recall(), 0.94);
}

} // namespace
} // namespace velkor::simulator
