// The WAV writer: sample conversion, headers with the final sizes, read-back, and failures
// reported with the system's text.
#include "audio/wav_writer.h"
#include "base/sample_rate.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "audio/wav_reader.h"
#include "platform/file_io.h"
#include "test_support.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

// Each test writes into a folder of its own.
class WavWriterTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so file names cannot clash between
    // tests.
    test::TempDir directory;
};

// Reads raw characters without skipping white space. A file that cannot be opened gives an empty
// vector, which the size checks in the tests then report.
std::vector<uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The caller must make sure that offset + 3 is inside the vector; the tests assert the file's size
// first. The top byte is cast before the shift because a byte promotes to int, and 0x80 << 24 does
// not fit in one.
uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

uint16_t u16_at(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::string text_at(const std::vector<uint8_t>& bytes, size_t offset) {
    return std::string(bytes.begin() + offset, bytes.begin() + offset + 4);
}

TEST(WavWriterConversion, ClampsScalesAndTruncates) {
    // The sample is limited to the range -1 to 1, scaled by 32767 and cut toward zero: 0.5 gives
    // 16383.5 and so 16383, and -0.5 gives -16383, where rounding down would give -16384. Full
    // scale is symmetric, so -1.0 is -32767. NaN must be caught before the cast, which is
    // undefined for it.
    const std::pair<float, int16_t> cases[] = {
        {1.5f, 32767},
        {-1.5f, -32767},
        {1.0f, 32767},
        {-1.0f, -32767},
        {0.5f, 16383},
        {-0.5f, -16383},
        {0.00002f, 0},
        {0.0f, 0},
        {std::numeric_limits<float>::infinity(), 32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& [sample, expected] : cases) EXPECT_EQ(to_pcm16(sample), expected) << sample;
}

TEST_F(WavWriterTest, RecordingStoppedAtOnceIsAnEmptyValidFile) {
    const fs::path path = directory / "empty.wav";
    Result<WavWriter> writer = WavWriter::create(path, kSampleRateHz);
    ASSERT_TRUE(writer.ok()) << writer.error;
    // No value means success; a failure would carry its text.
    EXPECT_EQ(writer.value->finish(kSampleRateHz), std::nullopt);

    const std::vector<uint8_t> bytes = file_bytes(path);
    ASSERT_EQ(bytes.size(), 44u);
    // The RIFF size leaves out its own first eight bytes: 44 - 8 = 36 for a file that is only a
    // header.
    EXPECT_EQ(u32_at(bytes, 4), 36u);
    EXPECT_EQ(u32_at(bytes, 40), 0u);
    EXPECT_TRUE(read_wav(path).value->samples.empty());
}

TEST_F(WavWriterTest, HeaderCarriesTheFinalSizes) {
    const fs::path path = directory / "three.wav";
    Result<WavWriter> writer = WavWriter::create(path, kSampleRateHz);
    ASSERT_TRUE(writer.ok()) << writer.error;
    // Two calls, so the count and the sizes below must add up over calls rather than describe the
    // last one.
    writer.value->write(std::vector<float>{0.5f, -1.5f});
    writer.value->write(std::vector<float>{1.5f});
    EXPECT_EQ(writer.value->samples_written, 3u);
    EXPECT_EQ(writer.value->finish(kSampleRateHz), std::nullopt);

    const std::vector<uint8_t> bytes = file_bytes(path);
    // 44 bytes of header plus three samples of two bytes; the RIFF size is then 50 - 8 = 42 and
    // the data size 6.
    ASSERT_EQ(bytes.size(), 50u);
    EXPECT_EQ(text_at(bytes, 0), "RIFF");
    EXPECT_EQ(u32_at(bytes, 4), 42u);
    EXPECT_EQ(text_at(bytes, 8), "WAVE");
    EXPECT_EQ(text_at(bytes, 12), "fmt ");
    EXPECT_EQ(u32_at(bytes, 16), 16u);
    EXPECT_EQ(u16_at(bytes, 20), 1);
    EXPECT_EQ(u16_at(bytes, 22), 1);
    EXPECT_EQ(u32_at(bytes, 24), kSampleRateHz);
    // Bytes per second: 11025 samples of two bytes each.
    EXPECT_EQ(u32_at(bytes, 28), 22050u);
    EXPECT_EQ(u16_at(bytes, 32), 2);
    EXPECT_EQ(u16_at(bytes, 34), 16);
    EXPECT_EQ(text_at(bytes, 36), "data");
    EXPECT_EQ(u32_at(bytes, 40), 6u);
    EXPECT_EQ(static_cast<int16_t>(u16_at(bytes, 44)), 16383);
    EXPECT_EQ(static_cast<int16_t>(u16_at(bytes, 46)), -32767);
    EXPECT_EQ(static_cast<int16_t>(u16_at(bytes, 48)), 32767);
}

// Long enough to pass through the write buffer several times.
TEST_F(WavWriterTest, ReadsBackWhatWasWritten) {
    std::vector<float> samples(20000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.9f * std::sin(0.01f * static_cast<float>(i));
    const fs::path path = directory / "sine.wav";
    ASSERT_EQ(write_wav_file(path, samples), std::nullopt);

    const Result<WavData> read = read_wav(path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.value->sample_rate, kSampleRate);
    // Sizes must match before the loop indexes both vectors.
    ASSERT_EQ(read.value->samples.size(), samples.size());
    // Scaling by 32767 and reading back by 32768, plus truncation: under two steps.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(read.value->samples[i], samples[i], 2.0f / 32768) << i;
}

TEST_F(WavWriterTest, CreatesMissingFolders) {
    // Two levels are missing, so creating just the last folder would not be enough.
    const fs::path path = directory.path / "Waves" / "deeper" / "minute.wav";
    EXPECT_EQ(write_wav_file(path, std::vector<float>(10, 0.1f)), std::nullopt);
    // 44 bytes of header and ten samples of two bytes.
    EXPECT_EQ(fs::file_size(path), 64u);
}

TEST_F(WavWriterTest, UncreatableFileGivesTheSystemText) {
    // A regular file stands where the path needs a folder, so the system refuses with ENOTDIR, and
    // creating missing folders cannot help.
    std::ofstream(directory / "plain") << "not a folder";
    const Result<WavWriter> writer =
        WavWriter::create(directory.path / "plain" / "x.wav", kSampleRateHz);
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(writer.error, system_error(ENOTDIR));
}

TEST(WavWriterFinish, ReportsAFailedWriteOut) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs a device that is always full";
    // Opening this Linux device succeeds and only writing to it fails, so create must report
    // success here.
    Result<WavWriter> writer = WavWriter::create("/dev/full", kSampleRateHz);
    ASSERT_TRUE(writer.ok()) << writer.error;
    // Whenever the failed write reaches the device, finish has to report it, because the test
    // looks at no result of write itself.
    writer.value->write(std::vector<float>(100, 0.5f));
    const ErrorText error = writer.value->finish(kSampleRateHz);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, system_error(ENOSPC));
}

TEST(LastMinuteFileName, IsTheUtcTimeOfTheSave) {
    using namespace std::chrono;
    // The 999 ms are cut, not rounded up, so the name ends in 01 and not 02.
    const auto example = sys_days{2026y / June / 13} + 14h + 25min + 1s + 999ms;
    EXPECT_EQ(last_minute_file_name(example), "cw_20260613_142501.wav");
    // A time before 1970 is raised to the epoch instead of giving a negative or wrapped date.
    EXPECT_EQ(last_minute_file_name(sys_days{1969y / December / 31} + 23h),
              "cw_19700101_000000.wav");
}

} // namespace
} // namespace velkor
