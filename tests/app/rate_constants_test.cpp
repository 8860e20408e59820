// The figures derived from the processing rate, pinned to their published values.
#include <gtest/gtest.h>

#include "base/sample_rate.h"
#include "dsp/adaptive_slicer.h"
#include "dsp/burst_filter.h"
#include "dsp/level_tracker.h"
#include "dsp/spectrum_analyzer.h"
#include "engine/engine.h"
#include "engine/offline_decode.h"
#include "sources/pacing.h"

namespace velkor {
namespace {

// EXPECT_EQ on floats allows no tolerance, so even a reordered multiplication that rounds
// differently fails here.
TEST(RateConstants, EveryDerivedFigureKeepsItsValue) {
    EXPECT_EQ(kSampleRateHz, 11025u);
    EXPECT_EQ(kSampleRate, 11025.0f);
    EXPECT_EQ(kDotSamplesPerLpm, 66150.0f);
    EXPECT_EQ(kSamplesPerMinute, 661500u);
    EXPECT_EQ(kHistorySamples, 661500u);
    // One float step above 52920: neighbouring floats lie 1/256 apart at this size.
    EXPECT_EQ(kTwoBurstWindowsPerLpm, 52920.004f);
    // A quarter of 11025 is 2756.25, cut to whole samples.
    EXPECT_EQ(kCatchUpSamples, 2756u);
    EXPECT_EQ(kMaxBacklog, 11025u);
    EXPECT_EQ(kTrailingSilence, 22050u);
    EXPECT_EQ(kBinWidth, 5.383301f);
    EXPECT_EQ(kBinWidth, 5.38330078125f); // exactly 11025 / 2048
    // The tuning limits fall on whole bins: 32 * 5.38330078125 = 172.265625 and 558 bins give
    // 3003.8818, leaving a span of 526.
    EXPECT_EQ(kMinTuneHz, 172.26563f);
    EXPECT_EQ(kMaxTuneHz, 3003.8818f);
    EXPECT_EQ(kFullSpanHz, 2831.6162f);
    EXPECT_EQ(LevelTracker::kNoiseMemorySamples, 2500u);
    EXPECT_EQ(LevelTracker::kNoiseWeight, 4.0f / 2500.0f);
    EXPECT_EQ(AdaptiveSlicer::kStepSamples, 32);
    EXPECT_EQ(AdaptiveSlicer::kPeakBlockSamples, 256u);
}

} // namespace
} // namespace velkor
