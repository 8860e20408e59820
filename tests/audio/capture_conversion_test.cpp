// The capture side of the sound card: device buffers of each format and channel layout
// become mono blocks, and the lock-free block queue carries them to the GUI thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "audio/block_queue.h"
#include "audio/capture_conversion.h"
#include "audio/sample_format.h"

namespace velkor {
namespace {

// Runs one buffer through convert_capture and returns the mono block. The output holds
// buffer.size() / channels values, so channels must not be 0, and samples past the last whole
// frame get no output. T follows from the argument when a vector is passed, but a braced list
// needs it spelled out, as in convert<int16_t>({...}).
template <class T>
std::vector<float> convert(const std::vector<T>& buffer, SampleFormat format, unsigned channels,
                           InputChannel channel) {
    // The filler -99 is a value no test expects, so a frame that the conversion leaves unwritten
    // shows up as a mismatch instead of passing as silence.
    std::vector<float> out(buffer.size() / channels, -99.0f);
    convert_capture(buffer.data(), CaptureLayout{format, channels, channel}, out);
    return out;
}

TEST(CaptureConversion, ScalesEachFormatToFullScale) {
    // The divisor is 32768 for both signs: -32768 gives exactly -1, while the largest positive
    // value stays one step short of 1. All these quotients are exact in a float, which is why the
    // vectors can be compared with plain equality.
    EXPECT_EQ(convert<int16_t>({-32768, 16384, 0, 32767}, SampleFormat::I16, 1, InputChannel::Mono),
              (std::vector<float>{-1.0f, 0.5f, 0.0f, 32767.0f / 32768.0f}));
    // Here the divisor is 2^31, so 2^30 gives 0.5 and -2^29 gives -0.25.
    EXPECT_EQ(convert<int32_t>({1 << 30, INT32_MIN, -(1 << 29)}, SampleFormat::I32, 1,
                               InputChannel::Mono),
              (std::vector<float>{0.5f, -1.0f, -0.25f}));
    EXPECT_EQ(convert<float>({0.25f, -1.5f}, SampleFormat::F32, 1, InputChannel::Mono),
              (std::vector<float>{0.25f, -1.5f}));
}

// A float device can deliver anything; what is not a number, or far beyond full scale, is no
// sound and becomes silence. A little over full scale is still audio.
TEST(CaptureConversion, FloatValuesThatAreNotNumbersOrHugeAreMadeSafe) {
    const float infinity = std::numeric_limits<float>::infinity();
    // The limit lies between 7.5, which passes unchanged, and 8.5, which becomes 0. Values beyond
    // it are replaced by silence, not clamped to the limit.
    EXPECT_EQ(convert<float>({std::numeric_limits<float>::quiet_NaN(), infinity, -infinity, 1e30f,
                              -3e38f, 50.0f, 8.5f, 7.5f, -2.0f},
                             SampleFormat::F32, 1, InputChannel::Mono),
              (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 7.5f, -2.0f}));
    // Two huge channels of one frame must not add up to infinity.
    EXPECT_EQ(
        convert<float>({3e38f, 3e38f, 0.5f, infinity}, SampleFormat::F32, 2, InputChannel::Mono),
        (std::vector<float>{0.0f, 0.25f}));
}

// The stereo buffer is interleaved: its frames are (0.5, -0.25) and (0.1, 0.3). Mono is the mean
// of a frame, so (0.5 - 0.25) / 2 = 0.125 and (0.1 + 0.3) / 2 = 0.2. With a single channel each
// choice yields that channel, even Right, which must not read past the frame.
TEST(CaptureConversion, ChoosesTheChannelOnStereoAndMonoDevices) {
    struct Case {
        unsigned channels;
        InputChannel channel;
        std::vector<float> expected;
    };
    const std::vector<float> stereo = {0.5f, -0.25f, 0.1f, 0.3f};
    const std::vector<float> mono = {0.5f, -0.25f};
    const Case cases[] = {
        {2, InputChannel::Left, {0.5f, 0.1f}},    {2, InputChannel::Right, {-0.25f, 0.3f}},
        {2, InputChannel::Mono, {0.125f, 0.2f}},  {1, InputChannel::Left, {0.5f, -0.25f}},
        {1, InputChannel::Right, {0.5f, -0.25f}}, {1, InputChannel::Mono, {0.5f, -0.25f}},
    };
    for (const Case& c : cases) {
        const std::vector<float> out = convert<float>(c.channels == 2 ? stereo : mono,
                                                      SampleFormat::F32, c.channels, c.channel);
        // The size check has to stop the test, because the loop below indexes both vectors by
        // out.size().
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i])
                << c.channels << " channels, choice " << static_cast<int>(c.channel) << ", frame "
                << i;
    }
}

TEST(CaptureConversion, IntegerFramesAreScaledBeforeTheyAreCombined) {
    // Four channels of 16-bit: left, right and the mean of all of them.
    const std::vector<int16_t> frame = {-32768, 16384, 8192, 0};
    EXPECT_FLOAT_EQ(convert(frame, SampleFormat::I16, 4, InputChannel::Left)[0], -1.0f);
    EXPECT_FLOAT_EQ(convert(frame, SampleFormat::I16, 4, InputChannel::Right)[0], 0.5f);
    // Each sample is scaled first: (-1 + 0.5 + 0.25 + 0) / 4 = -0.0625.
    EXPECT_FLOAT_EQ(convert(frame, SampleFormat::I16, 4, InputChannel::Mono)[0], -0.0625f);
    // Three stereo frames. The first pair cancels to 0, the others give (0.25 + 0) / 2 = 0.125 and
    // (0 + 0.5) / 2 = 0.25.
    const std::vector<int32_t> wide = {1 << 30, -(1 << 30), 1 << 29, 0, 0, 1 << 30};
    EXPECT_EQ(convert(wide, SampleFormat::I32, 2, InputChannel::Mono),
              (std::vector<float>{0.0f, 0.125f, 0.25f}));
}

TEST(CaptureConversion, SettingValuesMapToChannels) {
    EXPECT_EQ(input_channel_from_setting(0), InputChannel::Mono);
    EXPECT_EQ(input_channel_from_setting(1), InputChannel::Left);
    EXPECT_EQ(input_channel_from_setting(2), InputChannel::Right);
    // A value outside the known settings falls back to Mono instead of failing.
    EXPECT_EQ(input_channel_from_setting(7), InputChannel::Mono);
}

// The preference list decides, not the order in which the device names its formats: F32 wins
// although it comes last in the first case. If no native format is on the list, the first native
// one is returned, so a result is no promise that it can be converted. That is why I24 and U8 can
// be chosen here and still be refused by capture_format_supported. Only an empty list gives
// nullopt.
TEST(SampleFormatChoice, PrefersFloatThenWideIntegersAndNamesTheRest) {
    using F = SampleFormat;
    struct Case {
        std::vector<F> native;
        std::optional<F> capture;
        std::optional<F> playback;
    };
    const Case cases[] = {
        {{F::I16, F::I24, F::I32, F::F32}, F::F32, F::F32},
        {{F::I16, F::I32}, F::I32, F::I16},
        {{F::I16}, F::I16, F::I16},
        {{F::I24}, F::I24, F::I24},
        {{F::U8, F::I8}, F::U8, F::U8},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_format(c.native, kCaptureFormats), c.capture);
        EXPECT_EQ(choose_format(c.native, kPlaybackFormats), c.playback);
    }
    EXPECT_FALSE(capture_format_supported(F::I24));
    EXPECT_FALSE(capture_format_supported(F::U8));
    EXPECT_TRUE(capture_format_supported(F::I32));
}

TEST(SampleFormatChoice, ShortNamesAndSampleSizes) {
    using F = SampleFormat;
    const std::pair<F, const char*> names[] = {
        {F::I8, "I8"},       {F::I16, "I16"},       {F::I24, "I24"},       {F::I32, "I32"},
        {F::I64, "I64"},     {F::U8, "U8"},         {F::U16, "U16"},       {F::U24, "U24"},
        {F::U32, "U32"},     {F::U64, "U64"},       {F::F32, "F32"},       {F::F64, "F64"},
        {F::DsdU8, "DsdU8"}, {F::DsdU16, "DsdU16"}, {F::DsdU32, "DsdU32"},
    };
    for (const auto& [format, name] : names) EXPECT_EQ(short_name(format), name);
    EXPECT_EQ(bytes_per_sample(F::I16), 2u);
    // A 24-bit sample counts as three packed bytes, not as four with padding.
    EXPECT_EQ(bytes_per_sample(F::I24), 3u);
    EXPECT_EQ(bytes_per_sample(F::F32), 4u);
}

// Joins all waiting blocks into one vector. The optional sizes receives one entry per block, which
// keeps the block boundaries that the joined samples no longer show.
std::vector<float> drain_all(BlockQueue& queue, std::vector<size_t>* sizes = nullptr) {
    std::vector<float> out;
    queue.drain([&](std::span<const float> block) {
        out.insert(out.end(), block.begin(), block.end());
        if (sizes) sizes->push_back(block.size());
    });
    return out;
}

TEST(BlockQueue, CarriesBuffersInOrderAndSplitsThoseLargerThanASlot) {
    // Eight slots of four samples each; a buffer of more than four frames therefore needs more
    // than one slot.
    BlockQueue queue(8, 4);
    // The left samples are 16384, -16384, 8192, 0, 0 and 4096, which become 0.5, -0.5, 0.25, 0, 0
    // and 0.125.
    const std::vector<int16_t> stereo = {16384, 0, -16384, 0, 8192, 0, 0, 0, 0, 0, 4096, 0};
    const CaptureLayout layout{SampleFormat::I16, 2, InputChannel::Left};
    send_capture(queue, stereo.data(), layout, 6); // one buffer of 6 frames: 4 + 2
    const std::vector<float> second = {0.75f};
    // A default CaptureLayout reads mono floats. This single frame gets a slot of its own and does
    // not fill up the half-used slot before it, hence the sizes 4, 2, 1.
    send_capture(queue, second.data(), CaptureLayout{}, 1);

    std::vector<size_t> sizes;
    EXPECT_EQ(drain_all(queue, &sizes),
              (std::vector<float>{0.5f, -0.5f, 0.25f, 0.0f, 0.0f, 0.125f, 0.75f}));
    EXPECT_EQ(sizes, (std::vector<size_t>{4, 2, 1}));
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.dropped_samples(), 0u);
}

TEST(BlockQueue, WhenFullDropsNewAudioAndCountsItThenRecovers) {
    BlockQueue queue(2, 3);
    const std::vector<float> buffer = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    // Two slots of three samples take 0.1 to 0.6. The last two samples find no slot and are lost,
    // while what was already queued stays untouched.
    send_capture(queue, buffer.data(), CaptureLayout{}, 8); // room for 6
    EXPECT_EQ(queue.dropped_samples(), 2u);
    EXPECT_EQ(drain_all(queue), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));

    // Draining has freed the slots, so new audio fits again. The drop count is a running total: it
    // stays at 2 and is not reset by a drain.
    send_capture(queue, buffer.data() + 6, CaptureLayout{}, 2);
    EXPECT_EQ(drain_all(queue), (std::vector<float>{0.7f, 0.8f}));
    EXPECT_EQ(queue.dropped_samples(), 2u);
}

TEST(BlockQueue, SizesThePoolForTheWantedSpan) {
    // 30 s at 48000 Hz in blocks of 480 frames, plus one.
    EXPECT_EQ(block_queue_slots(48000.0f, 480, 30.0), 3001u);
    // 44100 / 1000 = 44.1 blocks round up to 45, and the one extra slot makes 46.
    EXPECT_EQ(block_queue_slots(44100.0f, 1000, 1.0), 46u);
}

TEST(BlockQueue, ProducerAndConsumerThreadsSeeEverySampleOnce) {
    // A counting signal sent from one thread and drained by another while it runs: any
    // lost, repeated or torn block breaks the sequence.
    constexpr size_t kBuffers = 20000;
    // The queue below gets slots of the same length, so each send needs exactly one free slot.
    constexpr size_t kFrames = 64;
    // Counts in steps of 2^-18, exact in a float, so the sequence (up to about 4.9) stays
    // inside the range a float device's samples may take.
    constexpr float kStep = 262144.0f;
    BlockQueue queue(16, kFrames);
    std::thread producer([&] {
        std::vector<float> buffer(kFrames);
        // Both threads count in a float. The count ends at 20000 × 64 = 1280000, below 2^24, so
        // each increment is exact.
        float next = 0.0f;
        for (size_t b = 0; b < kBuffers; ++b) {
            for (float& value : buffer) value = next++ / kStep;
            while (queue.claim().empty()) std::this_thread::yield();
            // An empty claim means that no slot is free. Once the loop above has seen a free one,
            // it stays free until this send, because no other thread fills slots, so nothing is
            // dropped.
            send_capture(queue, buffer.data(), CaptureLayout{}, kFrames);
        }
    });
    float expected = 0.0f;
    bool in_order = true;
    while (expected < static_cast<float>(kBuffers * kFrames)) {
        queue.drain([&](std::span<const float> block) {
            // The comparison stands before in_order on purpose: with the operands swapped, the
            // first mismatch would short-circuit the increment, expected would stop advancing and
            // the outer loop would not end.
            for (float value : block) in_order = value == expected++ / kStep && in_order;
        });
        std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(queue.dropped_samples(), 0u);
}

} // namespace
} // namespace velkor
