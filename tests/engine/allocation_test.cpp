// The per-sample path must not touch the heap once the engine has settled: it runs for
// hours, 11025 times a second for each decoder.
#include <gtest/gtest.h>

#include <random>

#include "allocation_counter.h"
#include "base/sample_rate.h"
#include "test_support.h"

namespace velkor {
namespace {

class Allocation : public ::testing::TestWithParam<DecoderKind> {};

TEST_P(Allocation, SettledEngineProcessesAudioWithoutAllocating) {
    // Two steady carriers: the main decoder on one, a skimmer channel on the other, the
    // spectrum, AFC, squelch, oscillogram trace, history and monitor all busy.
    std::vector<float> audio = test::tone(700.0f, 0.3f, 15 * kSampleRateHz);
    const std::vector<float> second = test::tone(1000.0f, 0.2f, audio.size());
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (size_t i = 0; i < audio.size(); ++i) audio[i] += second[i] + noise(random);

    DecoderParams params;
    params.decoder = GetParam();
    Engine engine(params, 700.0f);
    EngineSettings settings = engine.settings();
    settings.params = params;
    settings.afc = true;
    settings.squelch_on = true;
    settings.autogtm = true;
    settings.sound = SoundMode::Filtered;
    engine.apply_settings(settings);

    const std::span<const float> all(audio);
    const size_t warm_up = 5 * kSampleRateHz;
    for (size_t start = 0; start < warm_up; start += 2048)
        engine.process_block(all.subspan(start, 2048));
    ASSERT_FALSE(engine.skimmer_channels().empty());

    const long before = test::allocations_so_far();
    for (size_t start = warm_up; start + 2048 <= all.size(); start += 2048)
        engine.process_block(all.subspan(start, 2048));
    EXPECT_EQ(test::allocations_so_far() - before, 0);
    EXPECT_TRUE(engine.text().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryDecoder, Allocation,
                         ::testing::Values(DecoderKind::Classic, DecoderKind::Adaptive,
                                           DecoderKind::WeakSignal),
                         [](const ::testing::TestParamInfo<DecoderKind>& kind) {
                             return kind.param == DecoderKind::Classic    ? "Classic"
                                    : kind.param == DecoderKind::Adaptive ? "Adaptive"
                                                                          : "WeakSignal";
                         });

} // namespace
} // namespace velkor
