// The sound card as a source on a real sound server: a monitor stream delivers silence all
// the time, so every read finds something that arrived since the last one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/sample_rate.h"
#include "devices/card_source.h"
#include "sound_server.h"

namespace velkor {
namespace {

TEST(CardSource, GivesAtMostWhatIsAskedKeepsTheRestAndDropsWhatArrivedWhilePaused) {
    Result<CardInput> input = open_input(test::kTestSinkMonitorName, InputChannel::Mono);
    ASSERT_TRUE(input.ok()) << input.error;
    CardSource card(std::move(*input.value));
    EXPECT_TRUE(card.is_live());
    EXPECT_EQ(card.rate_hz(), kSampleRateHz);

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<float> block;
    const Result<SourceRead> first = card.read(block, 100);
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_EQ(first.value->samples, 100u);
    EXPECT_EQ(block.size(), 100u);
    // The rest of the 300 ms is still there for the next read.
    const Result<SourceRead> rest = card.read(block, kAnySamples);
    ASSERT_TRUE(rest.ok()) << rest.error;
    EXPECT_GT(block.size(), 1000u);
    EXPECT_EQ(card.position(), block.size());

    // Paused for 300 ms: what arrived meanwhile is gone, not handed out late.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    card.discard_arrived();
    block.clear();
    ASSERT_TRUE(card.read(block, kAnySamples).ok());
    EXPECT_LT(block.size(), 1000u);
}

} // namespace
} // namespace velkor
