// Paced sources: a WAV file or a generator delivers what the wall clock says is due.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/options.h"
#include "app/source.h"
#include "audio/wav_writer.h"
#include "test_support.h"

namespace velkor {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A file on disk at the engine rate, opened as the window opens it.
Source file_source(const test::TempDir& dir, std::span<const float> samples) {
    const std::string path = (dir / "x.wav").string();
    EXPECT_FALSE(write_wav_file(path, samples));
    Result<WavFileSource> file = open_wav_file_source(path);
    EXPECT_TRUE(file.ok()) << file.error;
    return std::move(*file.value);
}

TEST(TakeDueSamples, FileIsPacedByTheClockAndSpeedAndEndsOnItsLastSample) {
    const SteadyTime start{seconds(100)};
    test::TempDir dir;
    // The resampler puts one sample before the file's own: 30000 in all.
    Source source = file_source(dir, std::vector<float>(29999, 0.25f));
    EXPECT_EQ(std::get<WavFileSource>(source).length, 30000u);
    PacingClock clock;
    clock.restart(start);
    clock.speed = 2.0f;
    std::vector<float> block;

    EXPECT_FALSE(take_due_samples(source, clock, start + milliseconds(500), block));
    EXPECT_EQ(block.size(), 11025u); // half a second at twice real time
    block.clear();
    // Three seconds later the backlog beyond one second is dropped: a quarter second comes.
    EXPECT_FALSE(take_due_samples(source, clock, start + milliseconds(3500), block));
    EXPECT_EQ(block.size(), 2756u);
    block.clear();
    EXPECT_FALSE(take_due_samples(source, clock, start + milliseconds(3950), block));
    EXPECT_EQ(block.size(), 9922u);
    block.clear();
    EXPECT_TRUE(take_due_samples(source, clock, start + milliseconds(4300), block));
    EXPECT_EQ(block.size(), 30000u - 11025u - 2756u - 9922u); // only what was left
    EXPECT_EQ(std::get<WavFileSource>(source).position, 30000u);
}

// Two hours of 48 kHz stereo (1.4 GB, sparse: silence that takes no disk space) open at
// once: the length comes from the header, and a frame reads only what it plays.
TEST(TakeDueSamples, TwoHourFileOpensAtOnceAndReadsOnlyWhatIsDue) {
    test::TempDir dir;
    constexpr uint64_t kDataBytes = 48000ull * 4 * 7200;
    test::write_sparse_stereo_wav(dir / "long.wav", kDataBytes);
    Result<WavFileSource> file = open_wav_file_source((dir / "long.wav").string());
    ASSERT_TRUE(file.ok()) << file.error;
    EXPECT_NEAR(static_cast<double>(file.value->length), 7200.0 * 11025, 1.0);
    EXPECT_TRUE(file.value->ahead.empty());

    Source source = std::move(*file.value);
    const SteadyTime start{seconds(1)};
    PacingClock clock;
    clock.restart(start);
    std::vector<float> block;
    EXPECT_FALSE(take_due_samples(source, clock, start + milliseconds(30), block));
    EXPECT_EQ(block.size(), 330u);
    // What was read beyond the frame is a block or two, not the file.
    EXPECT_LT(std::get<WavFileSource>(source).ahead.size(), 3 * kEngineReadBlock);
}

TEST(TakeDueSamples, EmptyFileEndsAtOnceAndIdleDeliversNothing) {
    const SteadyTime start{seconds(5)};
    PacingClock clock;
    clock.restart(start);
    std::vector<float> block;
    test::TempDir dir;
    Source empty = file_source(dir, {});
    EXPECT_TRUE(take_due_samples(empty, clock, start + milliseconds(30), block));
    Source idle = IdleSource{};
    EXPECT_FALSE(take_due_samples(idle, clock, start + seconds(1), block));
    EXPECT_TRUE(block.empty());
}

TEST(TakeDueSamples, GeneratorRendersExactlyTheSamplesDue) {
    const SteadyTime start{seconds(5)};
    Source source = GeneratorSource{make_demo_generator()};
    PacingClock clock;
    clock.restart(start);
    std::vector<float> block;
    for (int frame = 1; frame <= 10; ++frame)
        take_due_samples(source, clock, start + milliseconds(30 * frame), block);
    EXPECT_EQ(block.size(), 3307u); // 0.3 s at 11025 Hz, truncated
    EXPECT_EQ(clock.samples_consumed, 3307u);
}

TEST(ParseOptions, FirstOccurrenceWinsAndTheFollowingArgumentIsTakenAsItIs) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> screenshot, wav;
    } cases[] = {
        {{"velkor"}, {}, {}},
        {{"velkor", "--wav"}, {}, {}},
        {{"velkor", "/w", "a.wav"}, {}, "a.wav"},
        {{"velkor", "-w", "a.wav", "--WAV", "b.wav"}, {}, {}},
        {{"velkor", "--screenshot", "s.png", "--wav", "a.wav"}, "s.png", "a.wav"},
        {{"velkor", "--wav", "--screenshot", "s.png"}, "s.png", "--screenshot"},
        {{"velkor", "--wav", "1.wav", "--wav", "2.wav"}, {}, "1.wav"},
    };
    for (const auto& c : cases) {
        const StartupOptions options = parse_options(c.arguments);
        EXPECT_EQ(options.screenshot_path, c.screenshot);
        EXPECT_EQ(options.wav_path, c.wav);
    }
}

TEST(ParseOptions, HelpAndVersionCountUnlessTakenAsAPath) {
    const struct {
        std::vector<std::string> arguments;
        bool help, version;
    } cases[] = {
        {{"velkor", "--help"}, true, false},
        {{"velkor", "--wav", "a.wav", "--version"}, false, true},
        {{"velkor", "--wav", "--help"}, false, false},
        {{"velkor", "--screenshot", "--version"}, false, false},
        {{"velkor", "-help", "--HELP", "version"}, false, false},
    };
    for (const auto& c : cases) {
        const StartupOptions options = parse_options(c.arguments);
        EXPECT_EQ(options.show_help, c.help) << c.arguments.back();
        EXPECT_EQ(options.show_version, c.version) << c.arguments.back();
    }
}

} // namespace
} // namespace velkor
