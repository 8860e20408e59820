// The sources a reader meets: a WAV file paced by the clock or read block by block, and a
// generator that renders what is due.
#include <gtest/gtest.h>

#include "audio/wav_writer.h"
#include "base/sample_rate.h"
#include "sources/generator_source.h"
#include "sources/pacing.h"
#include "sources/wav_file_source.h"
#include "test_support.h"

namespace velkor {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A file on disk at the engine rate, opened as the window opens it.
WavFileSource file_source(const test::TempDir& dir, std::span<const float> samples) {
    const std::filesystem::path path = dir / "x.wav";
    EXPECT_FALSE(write_wav_file(path.string(), samples));
    Result<WavFileSource> file = open_wav_file_source(path);
    EXPECT_TRUE(file.ok()) << file.error;
    return std::move(*file.value);
}

// Whether the read succeeded and said the source ended.
bool ended(const Result<SourceRead>& read) {
    EXPECT_TRUE(read.ok()) << read.error;
    return read.ok() && read.value->ended;
}

TEST(TakeDueSamples, FileIsPacedByTheClockAndSpeedAndEndsOnItsLastSample) {
    const SteadyTime start{seconds(100)};
    test::TempDir dir;
    // The resampler puts one sample before the file's own: 30000 in all.
    WavFileSource source = file_source(dir, std::vector<float>(29999, 0.25f));
    EXPECT_EQ(source.length(), 30000u);
    EXPECT_EQ(source.file_name(), "x.wav");
    PacingClock clock;
    clock.restart(start);
    clock.speed = 2.0f;
    std::vector<float> block;

    EXPECT_FALSE(ended(take_due_samples(source, clock, start + milliseconds(500), block)));
    EXPECT_EQ(block.size(), kSampleRateHz); // half a second at twice real time
    block.clear();
    // Three seconds later the backlog beyond one second is dropped: a quarter second comes.
    EXPECT_FALSE(ended(take_due_samples(source, clock, start + milliseconds(3500), block)));
    EXPECT_EQ(block.size(), 2756u);
    block.clear();
    EXPECT_FALSE(ended(take_due_samples(source, clock, start + milliseconds(3950), block)));
    EXPECT_EQ(block.size(), 9922u);
    block.clear();
    EXPECT_TRUE(ended(take_due_samples(source, clock, start + milliseconds(4300), block)));
    EXPECT_EQ(block.size(), 30000u - kSampleRateHz - 2756u - 9922u); // only what was left
    EXPECT_EQ(source.position(), 30000u);
}

// Two hours of 48 kHz stereo (1.4 GB, sparse: silence that takes no disk space) open at
// once: the length comes from the header, and a frame reads only what it plays.
TEST(TakeDueSamples, TwoHourFileOpensAtOnceAndReadsOnlyWhatIsDue) {
    test::TempDir dir;
    constexpr uint64_t kDataBytes = 48000ull * 4 * 7200;
    test::write_sparse_stereo_wav(dir / "long.wav", kDataBytes);
    Result<WavFileSource> file = open_wav_file_source(dir / "long.wav");
    ASSERT_TRUE(file.ok()) << file.error;
    WavFileSource& source = *file.value;
    EXPECT_NEAR(static_cast<double>(*source.length()), 7200.0 * kSampleRateHz, 1.0);
    EXPECT_NEAR(*duration_seconds(source), 7200.0, 1e-3);
    EXPECT_EQ(source.samples_ahead(), 0u);

    const SteadyTime start{seconds(1)};
    PacingClock clock;
    clock.restart(start);
    std::vector<float> block;
    EXPECT_FALSE(ended(take_due_samples(source, clock, start + milliseconds(30), block)));
    EXPECT_EQ(block.size(), 330u);
    // What was read beyond the frame is a block or two, not the file.
    EXPECT_LT(source.samples_ahead(), 3 * kEngineReadBlock);
}

TEST(TakeDueSamples, EmptyFileEndsAtOnce) {
    const SteadyTime start{seconds(5)};
    PacingClock clock;
    clock.restart(start);
    std::vector<float> block;
    test::TempDir dir;
    WavFileSource empty = file_source(dir, {});
    EXPECT_TRUE(ended(take_due_samples(empty, clock, start + milliseconds(30), block)));
    EXPECT_TRUE(block.empty());
}

TEST(TakeDueSamples, GeneratorRendersExactlyTheSamplesDue) {
    const SteadyTime start{seconds(5)};
    GeneratorSource source{make_demo_generator()};
    PacingClock clock;
    clock.restart(start);
    std::vector<float> block;
    for (int frame = 1; frame <= 10; ++frame)
        EXPECT_FALSE(
            ended(take_due_samples(source, clock, start + milliseconds(30 * frame), block)));
    EXPECT_EQ(block.size(), 3307u); // 0.3 s at 11025 Hz, truncated
    EXPECT_EQ(clock.samples_consumed, 3307u);
    EXPECT_EQ(source.position(), 3307u);
}

// Read as fast as it goes, a file gives the converter's own blocks, whatever was asked, and
// says it ended with the block that holds its last sample.
TEST(WavFileSource, GivesTheConvertersBlocksAndEndsWithTheLast) {
    test::TempDir dir;
    std::vector<float> samples(3 * kEngineReadBlock + 100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 97) / 97.0f;
    WavFileSource source = file_source(dir, samples);
    Result<EngineRateReader> reader = open_engine_rate_reader(dir / "x.wav");
    ASSERT_TRUE(reader.ok());

    std::vector<float> expected, block;
    bool source_ended = false;
    while (read_engine_samples(*reader.value, expected)) {
        ASSERT_FALSE(source_ended);
        const Result<SourceRead> read = source.read(block, kAnySamples);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(block, expected);
        source_ended = read.value->ended;
        expected.clear();
        block.clear();
    }
    EXPECT_TRUE(source_ended);
    EXPECT_EQ(source.position(), *source.length());
}

} // namespace
} // namespace velkor
