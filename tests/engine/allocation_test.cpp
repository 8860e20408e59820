// The per-sample path must not touch the heap once the engine has settled: it runs for
// hours, 11025 times a second for each decoder.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "test_support.h"

namespace {
std::atomic<long> allocation_count{0};
}

// Counting replacements of the global allocation functions, for this test binary.
void* operator new(std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// The non-throwing form too (std::stable_sort's temporary buffer uses it): otherwise the
// library's own version allocates what the replaced delete below frees.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
// The replacements pair malloc with free themselves; GCC cannot see that across the pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace velkor {
namespace {

class Allocation : public ::testing::TestWithParam<DecoderKind> {};

TEST_P(Allocation, SettledEngineProcessesAudioWithoutAllocating) {
    // Two steady carriers: the main decoder on one, a skimmer channel on the other, the
    // spectrum, AFC, squelch, oscillogram trace, history and monitor all busy.
    std::vector<float> audio = test::tone(700.0f, 0.3f, 15 * 11025);
    const std::vector<float> second = test::tone(1000.0f, 0.2f, audio.size());
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (size_t i = 0; i < audio.size(); ++i) audio[i] += second[i] + noise(random);

    DecoderParams params;
    params.decoder = GetParam();
    Engine engine(params, 700.0f);
    EngineSettings settings = engine.settings;
    settings.params = params;
    settings.afc = true;
    settings.squelch_on = true;
    settings.autogtm = true;
    settings.sound = SoundMode::Filtered;
    engine.apply_settings(settings);

    const std::span<const float> all(audio);
    const size_t warm_up = 5 * 11025;
    for (size_t start = 0; start < warm_up; start += 2048)
        engine.process_block(all.subspan(start, 2048));
    ASSERT_FALSE(engine.skimmer_channels.empty());

    const long before = allocation_count.load();
    for (size_t start = warm_up; start + 2048 <= all.size(); start += 2048)
        engine.process_block(all.subspan(start, 2048));
    EXPECT_EQ(allocation_count.load() - before, 0);
    EXPECT_TRUE(engine.text.empty());
}

INSTANTIATE_TEST_SUITE_P(BothDecoders, Allocation,
                         ::testing::Values(DecoderKind::Classic, DecoderKind::Adaptive),
                         [](const ::testing::TestParamInfo<DecoderKind>& kind) {
                             return kind.param == DecoderKind::Classic ? "Classic" : "Adaptive";
                         });

} // namespace
} // namespace velkor
