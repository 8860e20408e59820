// Two-channel I/Q WAV files: channel order, refused formats, where the centre frequency comes from.
#include "audio/iq_wav.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace velkor {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low size bytes of value, lowest first; size may be at most 8. Higher bytes are
// dropped, so a sign-extended negative number keeps its two's complement form at any width: -1 in
// three bytes is FF FF FF.
void append_le(Bytes& bytes, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void append_chunk(Bytes& bytes, std::string_view id, const Bytes& body) {
    bytes.insert(bytes.end(), id.begin(), id.end());
    append_le(bytes, body.size(), 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
    // RIFF chunks start at even offsets. The length written above leaves out this padding byte, so
    // a reader has to skip it by itself.
    if (body.size() % 2 == 1) bytes.push_back(0);
}

// One channel value as the file stores it: integers scaled to full scale, or a float.
void append_value(Bytes& bytes, float value, uint16_t tag, uint16_t bits) {
    // Floats are written as four bytes whatever bits says. The 64-bit float case below therefore
    // has a header that does not match its data, which is enough for a file that must be refused
    // by its format.
    if (tag == 3) {
        uint32_t raw;
        std::memcpy(&raw, &value, 4);
        append_le(bytes, raw, 4);
        return;
    }
    // For 16 bits the scale is 32768, so 0.9 is stored as 29491. A value of 1.0 would round to
    // 32768 and wrap to the negative end, so the test signals have to stay below full scale.
    const double scale = std::ldexp(1.0, bits - 1);
    append_le(bytes, static_cast<uint64_t>(static_cast<int64_t>(std::lround(value * scale))),
              bits / 8);
}

// The body of an "auxi" chunk: two 16-byte times, the centre, then the fields after it.
Bytes auxiliary_body(uint32_t center_hz, size_t size = 72) {
    Bytes body;
    // Sixteen fields of two bytes fill 32 bytes, which puts the centre at offset 32.
    for (uint16_t field : {2026, 12, 4, 31, 21, 0, 0, 0, 2026, 12, 4, 31, 21, 5, 0, 0})
        append_le(body, field, 2);
    append_le(body, center_hz, 4);
    // The resize can also cut: with a size of 35 only three of the centre's four bytes remain, so
    // the chunk has no complete centre. 36 is the least that holds it.
    body.resize(size, 0);
    return body;
}

// Describes a test file; the defaults give a 16-bit integer stereo file with samples. The cases
// below fill it by position, so the order of the fields matters. Without auxiliary no "auxi" chunk
// is written, and without with_data the "data" chunk is left out altogether.
struct IqFile {
    uint16_t tag = 1;
    uint16_t bits = 16;
    uint16_t channels = 2;
    uint32_t rate = 48000;
    std::optional<Bytes> auxiliary;
    bool with_data = true;
};

// Frame n holds I = in_phase(n) and Q = quadrature(n), written left then right.
float in_phase(size_t n) {
    return 0.9f * std::sin(0.01f * static_cast<float>(n));
}
// Differs from in_phase in amplitude, frequency and starting point (-0.6 against 0 at frame 0), so
// exchanged channels cannot pass for the right ones.
float quadrature(size_t n) {
    return -0.6f * std::cos(0.013f * static_cast<float>(n));
}

// Builds the whole file in memory, since each chunk and the RIFF header state their length ahead
// of their content. The "auxi" chunk goes before "data", so a reader that walks the chunks in
// order meets the centre before the samples.
void write_iq_file(const std::filesystem::path& path, const IqFile& file, size_t frames) {
    Bytes body;
    append_chunk(body, "fmt ", [&] {
        Bytes format;
        append_le(format, file.tag, 2);
        append_le(format, file.channels, 2);
        append_le(format, file.rate, 4);
        // Bytes per second, then bytes per frame: 192000 Hz with two 32-bit channels gives 1536000
        // and 8.
        append_le(format, file.rate * file.channels * (file.bits / 8u), 4);
        append_le(format, file.channels * (file.bits / 8u), 2);
        append_le(format, file.bits, 2);
        return format;
    }());
    if (file.auxiliary) append_chunk(body, "auxi", *file.auxiliary);
    if (file.with_data) {
        Bytes data;
        for (size_t n = 0; n < frames; ++n) {
            append_value(data, in_phase(n), file.tag, file.bits);
            // Only a two-channel file gets a second value. A header with four channels is followed
            // by one value per frame, so such a file serves only to be refused.
            if (file.channels == 2) append_value(data, quadrature(n), file.tag, file.bits);
        }
        append_chunk(body, "data", data);
    }
    Bytes bytes{'R', 'I', 'F', 'F'};
    // The RIFF length also counts the four letters of "WAVE", but not itself or the "RIFF" tag.
    append_le(bytes, body.size() + 4, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E'});
    bytes.insert(bytes.end(), body.begin(), body.end());
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete when the caller opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct FormatCase {
    const char* name;
    uint16_t tag;
    uint16_t bits;
    // The largest allowed error per value: one quantization step for 16 bits, and zero for floats,
    // whose bit pattern has to come back unchanged.
    float tolerance;
};

class IqWavFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(IqWavFormats, StreamsEveryFrameAsInPhaseAndQuadratureInEitherOrder) {
    const FormatCase& format = GetParam();
    test::TempDir dir;
    const std::filesystem::path path = dir / "band.wav";
    const size_t frames = 5000;
    write_iq_file(path, {format.tag, format.bits, 2, 192000, std::nullopt, true}, frames);
    for (const bool swap : {false, true}) {
        Result<IqWavStream> stream = open_iq_wav_stream(path, swap);
        ASSERT_TRUE(stream.ok()) << stream.error;
        EXPECT_EQ(stream.value->sample_rate_hz(), 192000u);
        std::vector<IqSample> samples;
        // Small reads, so that the frames cross several blocks.
        while (read_iq_frames(*stream.value, 777, samples) > 0) {
        }
        // Reads append to samples: six of 777 frames, a last one of 338, and then 0 ends the loop.
        // The exact total shows that no frame is lost or read twice where blocks meet.
        ASSERT_EQ(samples.size(), frames);
        for (size_t n = 0; n < frames; n += 97) {
            const float left = in_phase(n), right = quadrature(n);
            EXPECT_NEAR(samples[n].real(), swap ? right : left, format.tolerance) << n;
            EXPECT_NEAR(samples[n].imag(), swap ? left : right, format.tolerance) << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllSampleFormats, IqWavFormats,
    ::testing::Values(FormatCase{"Int16", 1, 16, 1.0f / 32768}, FormatCase{"Int24", 1, 24, 1e-6f},
                      FormatCase{"Int32", 1, 32, 1e-7f}, FormatCase{"Float32", 3, 32, 0.0f}),
    [](const ::testing::TestParamInfo<FormatCase>& format) { return format.param.name; });

TEST(IqWav, RefusesFilesThatAreNotTwoChannelSamples) {
    test::TempDir dir;
    // Each file differs from a readable one in one respect, so the error kind shows which check
    // refused it. The last has a valid centre but no samples, and the centre alone does not make
    // it usable.
    const struct {
        IqFile file;
        ErrorKind kind;
    } cases[] = {
        {{1, 16, 1, 48000, std::nullopt, true}, ErrorKind::IqWavNotStereo},
        {{1, 16, 4, 48000, std::nullopt, true}, ErrorKind::IqWavNotStereo},
        {{3, 64, 2, 48000, std::nullopt, true}, ErrorKind::UnsupportedWav},
        {{1, 16, 2, 48000, auxiliary_body(7000000), false}, ErrorKind::WavWithoutData},
    };
    for (const auto& bad : cases) {
        write_iq_file(dir / "bad.wav", bad.file, 100);
        const Result<IqWavStream> stream = open_iq_wav_stream(dir / "bad.wav", false);
        ASSERT_FALSE(stream.ok()) << bad.file.channels;
        EXPECT_EQ(stream.error.kind, bad.kind) << stream.error;
    }
    write_iq_file(dir / "mono.wav", cases[0].file, 100);
    EXPECT_EQ(error_text(open_iq_wav_stream(dir / "mono.wav", false).error, true),
              "An I/Q file needs two channels, I and Q (this one has 1)");
}

// The first source with a usable value wins: the given frequency, the "auxi" chunk, then the file
// name. In a name, the number and its unit must fill a whole part between underscores, so
// "rec14025000Hz" and "Hzx" do not count. A fraction is accepted with kHz but not with Hz, a
// number too large is rejected, and parts without a unit, such as "2026", are passed over.
TEST(IqWav, CenterFrequencyComesFromTheUserThenTheRecordingThenTheName) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::optional<Bytes> auxiliary;
        std::optional<double> given_hz;
        CenterSource source;
        double hz;
    } cases[] = {
        {"plain.wav", std::nullopt, std::nullopt, CenterSource::Unknown, 0.0},
        {"plain.wav", std::nullopt, 3550000.0, CenterSource::Given, 3550000.0},
        {"band_14025000Hz.wav", std::nullopt, std::nullopt, CenterSource::FileName, 14025000.0},
        {"rec_7010kHz_x.wav", std::nullopt, std::nullopt, CenterSource::FileName, 7010000.0},
        {"rec_10110.5KHz.wav", std::nullopt, std::nullopt, CenterSource::FileName, 10110500.0},
        {"rec_14025000Hz.wav", auxiliary_body(7030000), std::nullopt, CenterSource::Recording,
         7030000.0},
        {"rec_14025000Hz.wav", auxiliary_body(7030000), 1830000.0, CenterSource::Given, 1830000.0},
        // A short chunk or an absurd value is no centre: the name is next.
        {"rec_14025000Hz.wav", auxiliary_body(7030000, 35), std::nullopt, CenterSource::FileName,
         14025000.0},
        {"rec_14025000Hz.wav", auxiliary_body(0), std::nullopt, CenterSource::FileName, 14025000.0},
        {"rec_14025000Hz.wav", auxiliary_body(0xFFFFFFFF), std::nullopt, CenterSource::FileName,
         14025000.0},
        {"plain.wav", auxiliary_body(999), std::nullopt, CenterSource::Unknown, 0.0},
        // Parts that only look like a frequency.
        {"rec_14025000Hzx.wav", std::nullopt, std::nullopt, CenterSource::Unknown, 0.0},
        {"rec14025000Hz.wav", std::nullopt, std::nullopt, CenterSource::Unknown, 0.0},
        {"rec_7010.5Hz.wav", std::nullopt, std::nullopt, CenterSource::Unknown, 0.0},
        {"rec_99999999999999999999Hz.wav", std::nullopt, std::nullopt, CenterSource::Unknown, 0.0},
        {"2026_1231_rec_3525kHz.wav", std::nullopt, std::nullopt, CenterSource::FileName,
         3525000.0},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = dir / c.name;
        write_iq_file(path, {1, 16, 2, 96000, c.auxiliary, true}, 10);
        Result<IqWavStream> stream = open_iq_wav_stream(path, false);
        ASSERT_TRUE(stream.ok()) << stream.error;
        const CenterFrequency center = choose_center_frequency(c.given_hz, *stream.value, path);
        EXPECT_EQ(center.source, c.source) << c.name;
        // Without a source there is no frequency to compare, so the hz of those cases is only a
        // filler.
        if (c.source != CenterSource::Unknown) {
            EXPECT_DOUBLE_EQ(center.hz, c.hz) << c.name;
        }
        // Reading the chunk leaves the stream at the samples.
        std::vector<IqSample> samples;
        // Asks for more than the file has; getting exactly 10 shows that looking for the centre
        // used up no frames.
        EXPECT_EQ(read_iq_frames(*stream.value, 100, samples), 10u) << c.name;
        EXPECT_NEAR(samples[0].imag(), quadrature(0), 1e-4f) << c.name;
        std::filesystem::remove(path);
    }
}

} // namespace
} // namespace velkor
