// The monitor's way to a playback device: interpolation to the device rate, the half-second
// bound of the queue, and the buffer fill for float and 16-bit devices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/monitor_queue.h"
#include "audio/playback_fill.h"
#include "base/sample_rate.h"

namespace velkor {
namespace {

// Everything queued, by way of a float mono device buffer.
std::vector<float> take_all(MonitorQueue& queue) {
    std::vector<float> out(queued_monitor_samples(queue));
    fill_playback(queue, SampleFormat::F32, 1, out.data(), out.size());
    return out;
}

TEST(PushMonitor, InterpolatesLinearlyBetweenEngineSamples) {
    MonitorQueue queue(48000.0f);
    MonitorFeed feed(48000.0f);
    push_monitor(queue, feed, std::vector<float>{1.0f, -1.0f});
    const std::vector<float> out = take_all(queue);
    // The first sample ramps up from the silent start, the second down from 1.
    const double step = kSampleRateHz / 48000.0; // 0.2296875
    std::vector<float> expected;
    double phase = 0.0;
    for (auto [d, e] : {std::pair{0.0f, 1.0f}, std::pair{1.0f, -1.0f}}) {
        for (; phase < 1.0; phase += step)
            expected.push_back(d + static_cast<float>(phase) * (e - d));
        phase -= 1.0;
    }
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_EQ(out.size(), 9u); // 5 then 4
    for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST(PushMonitor, BlocksOfAnySizeGiveTheSameStreamAndTheRightCount) {
    std::vector<float> input(kSampleRateHz);
    for (size_t i = 0; i < input.size(); ++i) input[i] = std::sin(0.37f * static_cast<float>(i));

    MonitorQueue whole_queue(48000.0f);
    MonitorFeed whole_feed(48000.0f);
    push_monitor(whole_queue, whole_feed, std::span<const float>(input).first(4000));
    const std::vector<float> whole = take_all(whole_queue);

    MonitorQueue split_queue(48000.0f);
    MonitorFeed split_feed(48000.0f);
    std::vector<float> split;
    for (size_t start = 0; start < 4000; start += 333) {
        const size_t n = std::min<size_t>(333, 4000 - start);
        push_monitor(split_queue, split_feed, std::span<const float>(input).subspan(start, n));
        const std::vector<float> part = take_all(split_queue);
        split.insert(split.end(), part.begin(), part.end());
    }
    EXPECT_EQ(split, whole);

    // One second in gives one second out at 44100 Hz (exactly 4 per sample).
    MonitorQueue queue(44100.0f);
    MonitorFeed feed(44100.0f);
    size_t played = 0;
    for (size_t start = 0; start < input.size(); start += 1225) {
        push_monitor(queue, feed, std::span<const float>(input).subspan(start, 1225));
        played += take_all(queue).size();
    }
    EXPECT_EQ(played, 44100u);
}

TEST(PushMonitor, ClampsToFullScale) {
    MonitorQueue queue(kSampleRate);
    MonitorFeed feed(kSampleRate);
    push_monitor(queue, feed, std::vector<float>{2.0f, -3.0f, 0.5f});
    EXPECT_EQ(take_all(queue), (std::vector<float>{0.0f, 1.0f, -1.0f}));
}

TEST(PushMonitor, EmptiesAQueueHoldingMoreThanHalfASecond) {
    MonitorQueue queue(48000.0f);
    MonitorFeed feed(48000.0f);
    const std::vector<float> block(2048, 0.25f); // 8916 or 8917 samples at 48000 Hz
    size_t queued = 0;
    while (queued <= 24000) { // the playback side stalls
        push_monitor(queue, feed, block);
        const size_t now = queued_monitor_samples(queue);
        ASSERT_GT(now, queued) << "emptied before it held half a second";
        queued = now;
    }
    push_monitor(queue, feed, block);
    const size_t after = queued_monitor_samples(queue);
    EXPECT_GE(after, 8916u);
    EXPECT_LE(after, 8917u);
}

TEST(PushMonitor, ABlockLargerThanTheRingKeepsItsOrder) {
    MonitorQueue queue(kSampleRate);
    MonitorFeed feed(kSampleRate);
    std::vector<float> ramp(20000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 20000.0f;
    push_monitor(queue, feed, std::vector<float>{0.0f, 0.0f, 0.0f});
    std::vector<float> front(2);
    fill_playback(queue, SampleFormat::F32, 1, front.data(), 2); // the ring wraps
    push_monitor(queue, feed, ramp);
    const std::vector<float> out = take_all(queue);
    // One sample left over, then the ramp one sample late (each output starts at `last`).
    ASSERT_EQ(out.size(), 20001u);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    for (size_t i = 0; i + 1 < ramp.size(); ++i) ASSERT_EQ(out[i + 2], ramp[i]) << i;
}

TEST(PlaybackFill, FloatDevicesGetTheSampleOnEveryChannelThenSilence) {
    MonitorQueue queue(kSampleRate);
    MonitorFeed feed(kSampleRate);
    // At the engine's own rate each sample comes out one sample late, after the initial 0.
    push_monitor(queue, feed, std::vector<float>{0.5f, -0.25f, 0.75f, 0.0f});
    std::vector<float> stereo(6, 9.0f);
    fill_playback(queue, SampleFormat::F32, 2, stereo.data(), 3);
    EXPECT_EQ(stereo, (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f, -0.25f, -0.25f}));
    std::vector<float> mono(2, 9.0f);
    fill_playback(queue, SampleFormat::F32, 1, mono.data(), 2);
    EXPECT_EQ(mono, (std::vector<float>{0.75f, 0.0f}));
}

TEST(PlaybackFill, SixteenBitDevicesGetClampedTruncatedValues) {
    MonitorQueue queue(kSampleRate);
    MonitorFeed feed(kSampleRate);
    // The interpolation clamps already; the fill must clamp and truncate on its own too.
    push_monitor(queue, feed, std::vector<float>{1.0f, -1.0f, 0.5f, -0.5f, 0.99999f, 0.0f});
    std::vector<int16_t> stereo(12, 123);
    fill_playback(queue, SampleFormat::I16, 2, stereo.data(), 6);
    EXPECT_EQ(stereo, (std::vector<int16_t>{0, 0, 32767, 32767, -32767, -32767, 16383, 16383,
                                            -16383, -16383, 32766, 32766}));
}

} // namespace
} // namespace velkor
