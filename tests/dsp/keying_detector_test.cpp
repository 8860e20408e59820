// The keying detector: noise and peak statistics, the threshold in each mode, the key integrator.
#include "dsp/keying_detector.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_access.h"

namespace velkor {
namespace {

constexpr int kBlock = 8193; // samples per statistics block

struct Input {
    float a = 0.0f; // current moving average
    float b = 0.0f; // previous moving average
    float d = 0.0f; // decision signal
};

// Feeds the same input `count` times; returns the key states.
std::vector<bool> feed(KeyingDetector& detector, Input input, int count,
                       const DecoderParams& params = {}) {
    std::vector<bool> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        keys.push_back(detector.process(input.a, input.b, input.d, params).key);
    return keys;
}

KeyingDetector detector_at_200_lpm() {
    KeyingDetector detector;
    detector.set_key_limit(200);
    return detector;
}

DecoderParams manual_threshold(float threshold) {
    DecoderParams params;
    params.auto_threshold = false;
    params.manual_threshold = threshold;
    return params;
}

TEST(KeyingStatistics, NoiseLevelIsTheScaledMeanOverNoiseSamplesOfABlock) {
    KeyingDetector detector;
    for (int i = 0; i < 8192; ++i) {
        const float a = (i % 2 == 0) ? 0.01f : 0.03f;
        detector.process(a, a, 0.0f, {});
    }
    EXPECT_EQ(detector.noise_level(), 0.0f); // the block has not ended yet
    EXPECT_EQ(detector.statistics_counter(), 8192u);
    detector.process(0.5f, 0.5f, 0.0f, {}); // the 8193rd sample closes the block first
    EXPECT_NEAR(detector.noise_level(), 0.02f * KeyingDetector::kNoiseLevelOverMean, 1e-6f);
    EXPECT_EQ(detector.statistics_counter(), 0u);
    EXPECT_EQ(detector.noise_count(), 1u);
    EXPECT_FLOAT_EQ(detector.recent_peak(), 0.03f);
    EXPECT_FLOAT_EQ(detector.peak_level(), 0.5f);
}

TEST(KeyingStatistics, SpansFromSharpRiseToSharpFallAreNotNoise) {
    KeyingDetector detector;
    feed(detector, {0.01f, 0.01f}, 1000);
    feed(detector, {0.1f, 0.01f}, 1); // rise: A > 3B
    EXPECT_TRUE(detector.in_signal());
    feed(detector, {0.1f, 0.1f}, 3000);
    feed(detector, {0.02f, 0.1f}, 1); // fall: B > 3A, already a noise sample
    EXPECT_FALSE(detector.in_signal());
    feed(detector, {0.02f, 0.02f}, kBlock - 1 - 1000 - 1 - 3000 - 1);
    EXPECT_EQ(detector.noise_count(), static_cast<uint32_t>(kBlock - 1 - 3001));
    // This sample closes the block and begins the next one with a sharp rise.
    feed(detector, {0.3f, 0.02f}, 1);
    const double noise_mean = (1000 * 0.01 + 4191 * 0.02) / 5191.0;
    EXPECT_NEAR(detector.noise_level(),
                static_cast<float>(noise_mean) * KeyingDetector::kNoiseLevelOverMean, 1e-6f);
    EXPECT_FLOAT_EQ(detector.recent_peak(), 0.1f);

    // A block with no noise sample at all keeps the old estimate.
    const float noise_before = detector.noise_level();
    feed(detector, {0.3f, 0.3f}, kBlock);
    EXPECT_EQ(detector.noise_level(), noise_before);
    EXPECT_FLOAT_EQ(detector.recent_peak(), 0.3f);
}

TEST(KeyingStatistics, PeakCoversTheLastFourBlocksAndTheCurrentOne) {
    KeyingDetector detector;
    const float block_maxima[] = {0.5f, 0.2f, 0.1f, 0.1f, 0.1f, 0.05f};
    const float peak_after_block[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.2f, 0.1f};
    for (size_t block = 0; block < std::size(block_maxima); ++block) {
        SCOPED_TRACE(block);
        feed(detector, {block_maxima[block], block_maxima[block]}, kBlock - 1);
        feed(detector, {0.01f, 0.01f}, 1); // closes the block
        EXPECT_FLOAT_EQ(detector.recent_peak(), peak_after_block[block]);
        EXPECT_FLOAT_EQ(detector.peak_level(), peak_after_block[block]);
    }
    // The current block counts as soon as it exceeds the recent blocks.
    feed(detector, {0.7f, 0.7f}, 1);
    EXPECT_FLOAT_EQ(detector.peak_level(), 0.7f);
}

TEST(KeyingThreshold, AutomaticManualAndNoiseLimited) {
    // Right after construction the noise estimate is 0: a third of the largest A so far.
    KeyingDetector fresh;
    feed(fresh, {0.3f, 0.3f}, 1);
    feed(fresh, {0.1f, 0.1f}, 1);
    EXPECT_FLOAT_EQ(fresh.threshold(), 0.33f * 0.3f);

    KeyingDetector settled;
    feed(settled, {0.02f, 0.02f}, kBlock - 1);
    feed(settled, {0.2f, 0.2f}, 1); // closes the block (noise 0.02, scaled), then peak 0.2
    feed(settled, {0.02f, 0.02f}, 1);
    const float noise = 0.02f * KeyingDetector::kNoiseLevelOverMean;
    EXPECT_NEAR(settled.threshold(), noise + 0.33f * (0.2f - noise), 1e-6f);

    DecoderParams limited;
    limited.noise_limit = 0.05f;
    feed(settled, {0.02f, 0.02f}, 1, limited);
    EXPECT_NEAR(settled.threshold(), 0.05f + 0.33f * (0.2f - 0.05f), 1e-6f);
    limited.noise_limit = 0.5f; // above the peak: the threshold is the limit itself
    feed(settled, {0.02f, 0.02f}, 1, limited);
    EXPECT_FLOAT_EQ(settled.threshold(), 0.5f);
    limited.noise_limit = 0.001f; // below the estimate: no effect
    feed(settled, {0.02f, 0.02f}, 1, limited);
    EXPECT_NEAR(settled.threshold(), noise + 0.33f * (0.2f - noise), 1e-6f);

    feed(settled, {0.02f, 0.02f}, 1, manual_threshold(0.123f));
    EXPECT_FLOAT_EQ(settled.threshold(), 0.123f);
}

TEST(KeyingThreshold, SilenceNeverKeysDown) {
    DecoderParams limited;
    limited.noise_limit = 0.005f;
    const DecoderParams cases[] = {limited, manual_threshold(0.0f), DecoderParams{}};
    for (const DecoderParams& params : cases) {
        KeyingDetector detector = detector_at_200_lpm();
        for (bool key : feed(detector, {}, 2 * kBlock, params)) ASSERT_FALSE(key);
        EXPECT_EQ(detector.key_integrator(), 0);
        if (params.noise_limit) {
            EXPECT_FLOAT_EQ(detector.threshold(), 0.005f);
        }
    }
}

// A run of m samples above the threshold (m ≥ key_limit) is reported as exactly m samples of
// key-down, starting key_limit − 1 samples late.
TEST(KeyIntegrator, DebouncesPulsesAndKeepsTheirLength) {
    struct Case {
        int above;         // samples with d above the threshold
        int key_down_from; // -1 when the key never goes down
        int key_down_samples;
    };
    const Case cases[] = {
        {174, -1, 0}, {175, 174, 175}, {176, 174, 176}, {1000, 174, 1000}, {30, -1, 0},
    };
    const DecoderParams params = manual_threshold(0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above);
        KeyingDetector detector = detector_at_200_lpm();
        ASSERT_EQ(detector.key_limit(), 175);
        std::vector<bool> keys = feed(detector, {0, 0, 0.2f}, c.above, params);
        const std::vector<bool> after = feed(detector, {0, 0, 0.1f}, 1000, params); // not above
        keys.insert(keys.end(), after.begin(), after.end());
        int first = -1;
        int count = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!keys[i]) continue;
            if (first < 0) first = static_cast<int>(i);
            ++count;
        }
        EXPECT_EQ(first, c.key_down_from);
        EXPECT_EQ(count, c.key_down_samples);
        EXPECT_EQ(detector.key_integrator(), 0);
    }
}

TEST(KeyIntegrator, HysteresisHoldsTheKeyBetweenTheLimits) {
    const DecoderParams params = manual_threshold(0.1f);
    KeyingDetector detector = detector_at_200_lpm();
    feed(detector, {0, 0, 0.2f}, 175, params);
    ASSERT_TRUE(detector.key());
    // Alternating samples leave the integrator hovering below the limit: the key stays down.
    for (int i = 0; i < 400; ++i) {
        const float d = (i % 2 == 0) ? 0.0f : 0.2f;
        ASSERT_TRUE(detector.process(0, 0, d, params).key) << i;
    }
    EXPECT_GE(detector.key_integrator(), 173);
    // And from below, the same pattern cannot bring it down.
    KeyingDetector idle = detector_at_200_lpm();
    for (int i = 0; i < 400; ++i) {
        const float d = (i % 2 == 0) ? 0.2f : 0.0f;
        ASSERT_FALSE(idle.process(0, 0, d, params).key) << i;
    }
}

TEST(KeyIntegrator, ClosedSquelchReleasesTheKeyAndBlocksNewKeyDowns) {
    const DecoderParams params = manual_threshold(0.1f);
    KeyingDetector detector = detector_at_200_lpm();
    feed(detector, {0, 0, 0.5f}, 300, params);
    ASSERT_TRUE(detector.key());
    detector.set_squelch_open(false);
    const std::vector<bool> keys = feed(detector, {0, 0, 0.5f}, 2000, params);
    EXPECT_TRUE(keys[173]);
    EXPECT_FALSE(keys[174]); // released key_limit samples later at most
    for (size_t i = 174; i < keys.size(); ++i) ASSERT_FALSE(keys[i]) << i;
    detector.set_squelch_open(true);
    feed(detector, {0, 0, 0.5f}, 175, params);
    EXPECT_TRUE(detector.key());
}

TEST(KeyIntegrator, NewKeyLimitClampsTheIntegrator) {
    KeyingDetector detector = detector_at_200_lpm();
    feed(detector, {0, 0, 0.5f}, 150, manual_threshold(0.1f));
    ASSERT_EQ(detector.key_integrator(), 150);
    detector.set_key_limit(400); // 88
    EXPECT_EQ(detector.key_limit(), 88);
    EXPECT_EQ(detector.key_integrator(), 88);
    detector.set_key_limit(100); // 350: no change to the integrator
    EXPECT_EQ(detector.key_limit(), 350);
    EXPECT_EQ(detector.key_integrator(), 88);
}

// The squelch compares the peak-hold level at the receive frequency with squelch_db in each
// analysis step (the first one after 2048 + 3 × 512 samples).
TEST(EngineSquelch, OpensOnlyAboveTheLevelAtTheReceiveBin) {
    struct Case {
        bool squelch_on;
        float level; // peak hold at the receive bin
        bool open;
    };
    const Case cases[] = {
        {true, 0.1f, true},    // -20 dB
        {true, 0.001f, false}, // -60 dB
        {false, 0.001f, true}, // squelch off
        {true, 0.0f, false},   // nothing at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.squelch_on << " " << c.level);
        Engine engine(DecoderParams{}, 700.0f);
        EngineSettings settings;
        settings.skimmer = false;
        settings.squelch_on = c.squelch_on;
        settings.squelch_db = -40.0f;
        engine.apply_settings(settings);
        EngineTestAccess::main_decoder(engine).set_squelch_open(!c.open);
        EngineTestAccess::peak_hold(engine)[130] = c.level;
        EngineTestAccess::peak_hold(engine)[131] = 1.0f; // a neighbour does not count
        const std::vector<float> silence(2048, 0.0f);
        engine.process_block(silence);
        engine.process_block(std::span<const float>(silence).first(3 * 512));
        ASSERT_EQ(engine.analysis_steps(), 1u);
        EXPECT_EQ(engine.main_decoder().squelch_open(), c.open);
    }
}

} // namespace
} // namespace velkor
