// The WAV reader: every encoding, malformed files with their reason, streaming and conversion
// to the engine rate.
#include "audio/wav_reader.h"
#include "base/sample_rate.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/error_text.h"
#include "audio/engine_rate_reader.h"
#include "engine/offline_decode.h"
#include "platform/file_io.h"
#include "test_support.h"

namespace velkor {
namespace {

using namespace std::string_view_literals;

using Bytes = std::vector<uint8_t>;

// Shifts rather than a memory copy put the low byte first whatever the host's byte order, as the
// format wants: 0x1234 becomes 34 12.
void append_u16(Bytes& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first, then high half, so 0x01020304 is stored as 04 03 02 01.
void append_u32(Bytes& bytes, uint32_t value) {
    append_u16(bytes, static_cast<uint16_t>(value));
    append_u16(bytes, static_cast<uint16_t>(value >> 16));
}

// The view's length decides how much is copied, so zero bytes inside the text go through and no
// terminator is added.
void append_text(Bytes& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// A chunk with its padding byte; `declared` overrides the size field.
Bytes chunk(std::string_view id, const Bytes& body, std::optional<uint32_t> declared = {}) {
    Bytes bytes;
    append_text(bytes, id);
    // The size field counts the body alone, without the eight header bytes or the pad. A
    // `declared` value changes this field only, which is how a test builds a header that promises
    // more than follows.
    append_u32(bytes, declared.value_or(static_cast<uint32_t>(body.size())));
    bytes.insert(bytes.end(), body.begin(), body.end());
    // Padding follows the real body, not the declared size, so a chunk built here takes an even
    // number of bytes.
    if (body.size() % 2 == 1) bytes.push_back(0);
    return bytes;
}

// Drops the pad byte that chunk() puts after an odd-sized body, as some writers do.
Bytes unpadded(Bytes bytes) {
    // Needs bytes that end in a pad byte, so a body of odd size. It also works on a whole file
    // whose last chunk is odd, because that pad is then the file's last byte.
    bytes.pop_back();
    return bytes;
}

// Builds the 16 bytes common to the plain and extensible forms: tag, channels, rate, byte rate,
// block size, bits. Nothing is checked, so the malformed cases can pass zero channels or odd bit
// depths straight through.
Bytes format_body(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    Bytes body;
    append_u16(body, tag);
    append_u16(body, channels);
    append_u32(body, rate);
    // The division is whole: 12 bits count as one byte and 4 bits as none. The "block size zero"
    // case gets its zero from this.
    append_u32(body, rate * channels * (bits / 8));
    append_u16(body, static_cast<uint16_t>(channels * (bits / 8)));
    append_u16(body, bits);
    return body;
}

Bytes format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    return chunk("fmt ", format_body(tag, channels, rate, bits));
}

// The 40-byte extensible form; the sub-format GUID begins with `sub_tag`.
Bytes extensible_format(uint16_t sub_tag, uint16_t channels, uint32_t rate, uint16_t bits,
                        size_t body_size = 40) {
    Bytes body = format_body(0xFFFE, channels, rate, bits);
    append_u16(body, 22);   // extension size
    append_u16(body, bits); // valid bits
    append_u32(body, 0);    // channel mask
    append_u16(body, sub_tag);
    // The sv suffix keeps all 14 bytes. Passed as a plain C string, the literal would end at its
    // first zero and add nothing.
    append_text(body, "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71"sv);
    // The fields above add up to 40 bytes, so the default changes nothing. A size of 24 keeps the
    // extension size, valid bits and channel mask but cuts off the sub-format.
    body.resize(body_size);
    return chunk("fmt ", body);
}

// Joins the chunks exactly as given, after a 12-byte header. Order, repetition and missing pad
// bytes stay in the caller's hands, and several cases depend on that.
Bytes wav(std::initializer_list<Bytes> chunks) {
    Bytes bytes;
    append_text(bytes, "RIFF");
    append_u32(bytes, 0); // ignored by the reader
    append_text(bytes, "WAVE");
    for (const Bytes& c : chunks) bytes.insert(bytes.end(), c.begin(), c.end());
    return bytes;
}

Bytes data(const Bytes& body, std::optional<uint32_t> declared = {}) {
    return chunk("data", body, declared);
}

Bytes float_bytes(std::span<const float> values) {
    Bytes bytes;
    for (const float value : values) {
        // Copying the bit pattern keeps NaN and the infinities intact, which the tests with
        // poisoned samples need, and avoids reading a float through an integer pointer.
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        append_u32(bytes, bits);
    }
    return bytes;
}

// Lets a test write the values in braces. The span points into the list's own array, which lives
// until the call is over.
Bytes float_bytes(std::initializer_list<float> values) {
    return float_bytes(std::span<const float>(values.begin(), values.size()));
}

// CI seeds the WAV fuzzer with every fixture of this file.
void save_to_corpus(const std::string& name, const Bytes& bytes) {
    test::write_fuzz_seed("VELKOR_WAV_CORPUS_DIR", name, "wav",
                          {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
    // The unnamed stream is flushed and closed at the end of this statement, so the file is
    // complete before the next line opens it. An existing file is replaced, which lets the loops
    // reuse one name.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct FormatCase {
    // Both the trace label and the name of the fuzz seed, so it should be unique within the table.
    std::string name;
    Bytes file;
    // Expected mono samples at the file's own rate, before any conversion to the engine's.
    std::vector<float> samples;
    float rate;
};

TEST(WavReader, ReadsEverySupportedEncoding) {
    // Expected values are exact floats, since each integer encoding is divided by a power of two:
    // 8-bit 192 gives (192 - 128) / 128 = 0.5, and 16-bit 0x4000 gives 16384 / 32768 = 0.5. Float
    // samples pass unscaled, even 1.5. Stereo frames are averaged: 0.5 and 0 give 0.25. An
    // incomplete frame is dropped: seven bytes in four-byte frames give one sample.
    const FormatCase cases[] = {
        {"pcm8",
         wav({format(1, 1, 8000, 8), data({128, 0, 255, 192})}),
         {0.0f, -1.0f, 127.0f / 128, 0.5f},
         8000},
        {"pcm16",
         wav({format(1, 1, kSampleRateHz, 16), data({0, 0, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40})}),
         {0.0f, -1.0f, 32767.0f / 32768, 0.5f},
         kSampleRateHz},
        {"pcm24",
         wav({format(1, 1, 22050, 24), data({0, 0, 0x80, 0xFF, 0xFF, 0x7F, 0, 0, 0x40})}),
         {-1.0f, 8388607.0f / 8388608, 0.5f},
         22050},
        {"pcm32",
         wav({format(1, 1, 44100, 32), data({0, 0, 0, 0x80, 0, 0, 0, 0x40})}),
         {-1.0f, 0.5f},
         44100},
        {"float32",
         wav({format(3, 1, 48000, 32), data(float_bytes({0.25f, -0.75f, 1.5f}))}),
         {0.25f, -0.75f, 1.5f},
         48000},
        {"extensible pcm",
         wav({extensible_format(1, 1, 96000, 16), data({0x00, 0xC0})}),
         {-0.5f},
         96000},
        {"extensible float",
         wav({extensible_format(3, 1, 32000, 32), data(float_bytes({-0.125f}))}),
         {-0.125f},
         32000},
        {"stereo mean",
         wav({format(1, 2, 44100, 16), data({0x00, 0x40, 0, 0, 0x00, 0x80, 0x00, 0x80})}),
         {0.25f, -1.0f},
         44100},
        {"odd chunk padded before data",
         wav({format(1, 1, 8000, 8), chunk("LIST", {1, 2, 3}), data({0, 255})}),
         {-1.0f, 127.0f / 128},
         8000},
        {"format after data", wav({data({64}), format(1, 1, 8000, 8)}), {-0.5f}, 8000},
        {"odd data at the end without its pad byte",
         unpadded(wav({format(1, 1, 8000, 8), data({0, 128, 255})})),
         {-1.0f, 0.0f, 127.0f / 128},
         8000},
        {"odd chunk without its pad byte before data",
         wav({format(1, 1, 8000, 8), unpadded(chunk("LIST", {1, 2, 3})), data({0, 255})}),
         {-1.0f, 127.0f / 128},
         8000},
        {"odd data without its pad byte before format",
         wav({unpadded(data({64})), format(1, 1, 8000, 8)}),
         {-0.5f},
         8000},
        {"last chunks win",
         wav({format(1, 1, 8000, 16), data({1, 2, 3, 4}), format(1, 1, 16000, 8), data({0})}),
         {-1.0f},
         16000},
        {"partial trailing frame ignored",
         wav({format(1, 2, 8000, 16), data({0, 0x40, 0, 0x40, 1, 2, 3})}),
         {0.5f},
         8000},
        {"data shorter than one frame", wav({format(1, 2, 8000, 16), data({1, 2, 3})}), {}, 8000},
        {"data runs past the end",
         wav({format(1, 1, 8000, 8), data({0, 128}, 1000)}),
         {-1.0f, 0.0f},
         8000},
    };
    test::TempDir dir;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        save_to_corpus(c.name, c.file);
        // The bytes in memory, and the same bytes streamed from a file on disk.
        write_bytes(dir / "case.wav", c.file);
        for (const Result<WavData>& result : {parse_wav(c.file), read_wav(dir / "case.wav")}) {
            // Stops the test here, because the next lines read the value, which a failed result
            // does not have.
            ASSERT_TRUE(result.ok()) << result.error;
            EXPECT_EQ(result.value->samples, c.samples);
            // Reading leaves the rate as the header states it; conversion is a separate step,
            // tested further down.
            EXPECT_EQ(result.value->sample_rate, c.rate);
        }
    }
}

struct ErrorCase {
    std::string name;
    Bytes file;
    std::string error;
};

TEST(WavReader, RejectsMalformedFilesWithTheirReason) {
    // The table also fixes which reason wins. A file with neither format nor data is reported as
    // having no data, so "header only" expects no_data; `invalid` needs a data chunk to be
    // present.
    const std::string not_wav = "Non è un file WAV";
    const std::string no_data = "File WAV senza dati";
    const std::string invalid = "Formato WAV non valido";
    Bytes riff_only = wav({});
    Bytes not_wave = wav({format(1, 1, 8000, 8), data({0})});
    // Offset 11 is the last letter of WAVE and offset 3, below, the last of RIFF. Each file thus
    // breaks one mark and is otherwise well formed.
    not_wave[11] = 'X';
    Bytes big_endian = wav({format(1, 1, 8000, 8), data({0})});
    big_endian[3] = 'X';
    Bytes short_format = format(1, 1, 8000, 8);
    // Offset 4 is the low byte of the chunk's size, which goes from 16 to 14. The resize then
    // drops the two bytes of the bit depth, so size field and body agree and only the length is
    // wrong.
    short_format[4] = 14;
    short_format.resize(8 + 14);
    // Some cases sit on an edge. "under twenty bytes" is 12 + 7 = 19 bytes, one short of a chunk
    // header. The huge chunk claims 0xFFFFFFFF bytes, so the data after it lies inside the claim;
    // adding 8 to that size in 32 bits would wrap round to 7. 12-bit PCM has a block size of one,
    // so it fails as unsupported, not as invalid. Without a sub-format the message shows the outer
    // tag, 0xFFFE, as 65534.
    const ErrorCase cases[] = {
        {"empty", {}, not_wav},
        {"eleven bytes", Bytes(riff_only.begin(), riff_only.begin() + 11), not_wav},
        {"not RIFF", big_endian, not_wav},
        {"not WAVE", not_wave, not_wav},
        {"header only", riff_only, no_data},
        {"under twenty bytes", wav({Bytes{'J', 'U', 'N', 'K', 0, 0, 0}}), no_data},
        {"no data chunk", wav({format(1, 1, 8000, 16)}), no_data},
        {"huge chunk before data", wav({chunk("JUNK", {}, 0xFFFFFFFF), data({0, 0})}), no_data},
        {"no format chunk", wav({data({0, 0})}), invalid},
        {"format chunk too short", wav({short_format, data({0, 0})}), invalid},
        {"no channels", wav({format(1, 0, 8000, 16), data({0, 0})}), invalid},
        {"rate zero", wav({format(1, 1, 0, 16), data({0, 0})}), invalid},
        {"block size zero", wav({format(1, 1, 8000, 4), data({0, 0})}), invalid},
        {"12-bit PCM", wav({format(1, 1, 8000, 12), data({0, 0})}),
         "Formato WAV non supportato (1, 12 bit)"},
        {"64-bit float", wav({format(3, 1, 8000, 64), data(Bytes(8))}),
         "Formato WAV non supportato (3, 64 bit)"},
        {"extensible ADPCM", wav({extensible_format(2, 1, 8000, 16), data({0, 0})}),
         "Formato WAV non supportato (2, 16 bit)"},
        {"extensible without sub-format",
         wav({extensible_format(1, 1, 8000, 16, 24), data({0, 0})}),
         "Formato WAV non supportato (65534, 16 bit)"},
    };
    test::TempDir dir;
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The prefix keeps these seeds apart from those of the table of valid files.
        save_to_corpus("bad " + c.name, c.file);
        write_bytes(dir / "case.wav", c.file);
        // The stream checks the header at opening, with the same texts.
        const Result<WavStream> stream = open_wav_stream(dir / "case.wav");
        // The list holds copies of both errors, so they outlive the temporary result of parse_wav.
        for (const Error& error : {parse_wav(c.file).error, stream.error}) {
            EXPECT_FALSE(stream.ok());
            // With false as its second argument, error_text gives the Italian texts the table
            // expects.
            EXPECT_EQ(error_text(error, false), c.error);
        }
    }
}

// Several seconds of three kinds of file, read block by block as decode and the window read
// them: the converted samples equal converting the whole file at once, sample for sample.
TEST(WavReader, StreamingGivesExactlyTheWholeFileConversion) {
    test::TempDir dir;
    const struct {
        std::string name;
        uint16_t tag, channels;
        uint32_t rate;
        uint16_t bits;
    } cases[] = {{"48k stereo 16-bit", 1, 2, 48000, 16},
                 {"44.1k mono 24-bit", 1, 1, 44100, 24},
                 {"8k mono float", 3, 1, 8000, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three seconds of audio: 48000 * 3 * 2 * 2 = 576000 bytes in the first case.
        Bytes body(static_cast<size_t>(c.rate) * 3 * c.channels * (c.bits / 8));
        uint32_t random = 12345;
        for (size_t i = 0; i < body.size(); ++i) {
            // Unsigned arithmetic wraps by definition, so the fixed seed gives the same bytes in
            // every run. The next line takes bits 16 to 23 because the low bits of such a
            // generator repeat after short periods.
            random = random * 1103515245u + 12345u;
            body[i] = static_cast<uint8_t>(random >> 16);
        }
        // Random bits read as floats would include NaN and huge values, so this case takes a tone.
        // The 96000 bytes of the body stand for 24000 samples, again three seconds.
        if (c.tag == 3) body = float_bytes(test::tone(700.0f, 0.5f, body.size() / 4, 8000.0f));
        const Bytes file =
            wav({format(c.tag, c.channels, c.rate, c.bits), data(body, std::nullopt)});
        write_bytes(dir / "long.wav", file);
        const Result<std::vector<float>> whole = resample_to_engine_rate(*parse_wav(file).value);

        Result<EngineRateReader> reader = open_engine_rate_reader(dir / "long.wav");
        ASSERT_TRUE(reader.ok()) << reader.error;
        // The length from the header, for progress: the resampler's running phase may put
        // an output that falls exactly on the last input on either side of it.
        EXPECT_NEAR(static_cast<double>(reader.value->expected_samples),
                    static_cast<double>(whole.value->size()), 1.0);
        std::vector<float> streamed;
        size_t reads = 0;
        while (read_engine_samples(*reader.value, streamed)) ++reads;
        // Guards the point of the test: a reader that delivered everything in one or two calls
        // would never cross a block's edge.
        EXPECT_GT(reads, 5u);
        // Exact equality, with no tolerance: a resampler that restarted or lost its phase between
        // two blocks would show here.
        EXPECT_EQ(streamed, *whole.value);
    }
}

// A file that shrinks while it is read (a recording cut short, a copy still running)
// plays as far as it goes and then ends, like one whose header promised too much.
TEST(WavReader, FileCutShortWhileStreamingEndsWhereItStops) {
    test::TempDir dir;
    // The 8-bit value 192 reads as 0.5, and the header promises 100000 of them.
    write_bytes(dir / "cut.wav", wav({format(1, 1, 8000, 8), data(Bytes(100000, 192))}));
    Result<WavStream> stream = open_wav_stream(dir / "cut.wav");
    ASSERT_TRUE(stream.ok()) << stream.error;
    std::vector<float> samples;
    // One block is read before the cut, so the stream is already under way and has taken its sizes
    // from the longer file.
    EXPECT_EQ(read_wav_frames(*stream.value, 1000, samples), 1000u);
    // The header is 12 + 24 + 8 = 44 bytes, so 30000 one-byte samples remain.
    std::filesystem::resize_file(dir / "cut.wav", 44 + 30000);
    // Each call appends to `samples`, so the total checked below includes the 1000 read before the
    // cut. A return of zero is the end of the stream.
    while (read_wav_frames(*stream.value, 1000, samples) > 0) {
    }
    EXPECT_EQ(samples, std::vector<float>(30000, 0.5f));
}

TEST(WavReader, UnreadablePathGivesTheSystemText) {
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "velkor-wav-reader-test" / "missing.wav";
    // Two different failures: a file whose folder does not exist either, and a path that exists
    // but is a folder. Both must carry the system's reason, not one of the texts for malformed
    // files.
    for (const std::filesystem::path& path : {missing, std::filesystem::temp_directory_path()}) {
        SCOPED_TRACE(path.string());
        const Result<WavData> result = read_wav(path);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error.kind, ErrorKind::System);
        EXPECT_FALSE(result.error.detail.empty());
    }
}

TEST(WavReader, ConvertsToTheEngineRate) {
    WavData same_rate{{0.5f, -0.5f, 0.25f}, kSampleRate};
    const Result<std::vector<float>> unchanged = resample_to_engine_rate(same_rate);
    ASSERT_TRUE(unchanged.ok());
    // Even at equal rates the output begins with a zero and is one sample longer than the input:
    // three in, four out.
    EXPECT_EQ(*unchanged.value, (std::vector<float>{0.0f, 0.5f, -0.5f, 0.25f}));

    const Result<std::vector<float>> quarter =
        resample_to_engine_rate({std::vector<float>(44100, 0.1f), 44100.0f});
    ASSERT_TRUE(quarter.ok());
    EXPECT_NEAR(static_cast<double>(quarter.value->size()), kSampleRateHz, 1.0);
}

// A header may claim any rate; an impossible amount of output must not end the program.
TEST(WavReader, AbsurdlyLowRateFailsInsteadOfCrashing) {
    const Result<std::vector<float>> result =
        resample_to_engine_rate({std::vector<float>(1000, 0.0f), 1e-12f});
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, system_error(ENOMEM));
}

// One poisoned sample used to turn the spectrum, the filters and the noise floor into NaN
// for good; the reader must hand on only numbers the receive side can square and sum.
TEST(WavReader, PoisonedFloatSamplesDecodeLikeTheCleanFile) {
    // Five seconds of lead-in; bad samples inside the traffic have their own test below.
    constexpr size_t kLeadIn = 5 * kSampleRateHz;
    std::vector<float> clean(kLeadIn, 0.0f);
    const std::vector<float> keyed = test::keyed_text("CQ DE IZ0XYZ K", 25.0f);
    clean.insert(clean.end(), keyed.begin(), keyed.end());
    std::vector<float> poisoned = clean;
    // Finite, but the square of either value overflows a float to infinity. Both fall in the
    // silent lead-in.
    poisoned[100] = 1e30f;
    poisoned[200] = -3e38f;
    const float not_numbers[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    for (size_t i = 0; i < std::size(not_numbers); ++i)
        poisoned[kLeadIn + keyed.size() / 4 * (i + 1)] = not_numbers[i];

    test::TempDir dir;
    const auto decode_file = [&](const std::string& name, std::span<const float> samples) {
        const Bytes file = wav({format(3, 1, kSampleRateHz, 32), data(float_bytes(samples))});
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        const Result<WavData> read = read_wav(dir / name);
        // EXPECT with a return of its own, since ASSERT returns nothing and cannot be used in a
        // lambda that returns a string.
        EXPECT_TRUE(read.ok()) << read.error;
        if (!read.ok()) return std::string();
        // A comparison with NaN is false, so this one test catches NaN, the infinities and
        // oversized values alike.
        for (const float x : read.value->samples) EXPECT_TRUE(std::fabs(x) <= 8.0f);
        // A new engine for each file, so nothing the clean run left in filters or noise floor can
        // affect the poisoned run.
        Engine engine(DecoderParams{}, 700.0f);
        std::string text;
        decode_recording(engine, *resample_to_engine_rate(*read.value).value,
                         [&](std::string_view part) { text += part; });
        // The waterfall turns these rows into palette indices: no NaN may reach it.
        size_t nan_levels = 0;
        for (size_t age = 0; age < engine.spectrum().rows_held(); ++age)
            for (const float level : engine.spectrum().row(age)) nan_levels += std::isnan(level);
        EXPECT_EQ(nan_levels, 0u);
        return text;
    };
    const std::string clean_text = decode_file("clean.wav", clean);
    EXPECT_TRUE(clean_text.ends_with("CQ DE IZ0XYZ K ")) << clean_text;
    EXPECT_EQ(decode_file("poisoned.wav", poisoned), clean_text);
}

// A float sample that is no audio at all (not a number, infinite, or far beyond full scale)
// is a fault of the file, not a click: wherever it falls in the traffic, the text read with
// either decoder is the text of the clean file.
TEST(WavReader, ASingleBadFloatSampleInTheTrafficLeavesTheTextUnchanged) {
    // The demonstration's band: four stations in noise, the one at 700 Hz calling CQ.
    const std::vector<float> clean = test::demo_audio(20.0);
    // Values of 50 and -50 are finite and square without trouble, so a check for NaN or overflow
    // alone would let them through.
    const float bad_values[] = {1e30f,
                                -3e38f,
                                50.0f,
                                -50.0f,
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
    // The bad sample goes to 1/8, 2/8 and so on up to 7/8 of the recording, so it is not at either
    // end.
    constexpr size_t kPlaces = 7;

    test::TempDir dir;
    const auto decode_file = [&](std::span<const float> samples, DecoderKind decoder) {
        const Bytes file = wav({format(3, 1, kSampleRateHz, 32), data(float_bytes(samples))});
        std::ofstream(dir / "traffic.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        const Result<WavData> read = read_wav(dir / "traffic.wav");
        EXPECT_TRUE(read.ok()) << read.error;
        if (!read.ok()) return std::string();
        DecoderParams params;
        params.decoder = decoder;
        Engine engine(params, 700.0f);
        std::string text;
        decode_recording(engine, *resample_to_engine_rate(*read.value).value,
                         [&](std::string_view part) { text += part; });
        return text;
    };
    for (const DecoderKind decoder : {DecoderKind::Classic, DecoderKind::Adaptive}) {
        // Each decoder is held to its own clean text, since the two need not read the noisy band
        // alike.
        const std::string clean_text = decode_file(clean, decoder);
        // Without this check two empty texts would compare equal and the loop below would prove
        // nothing.
        EXPECT_NE(clean_text.find("CQ DE IZ0XYZ IZ0XYZ PSE K"), std::string::npos) << clean_text;
        for (const float bad : bad_values) {
            for (size_t part = 1; part <= kPlaces; ++part) {
                const size_t place = clean.size() * part / (kPlaces + 1);
                // A fresh copy each time keeps it to one bad sample per run: seven values at seven
                // places make 49 runs for each decoder.
                std::vector<float> poisoned = clean;
                poisoned[place] = bad;
                EXPECT_EQ(decode_file(poisoned, decoder), clean_text)
                    << "decoder " << static_cast<int>(decoder) << ", " << bad << " at sample "
                    << place;
            }
        }
    }
}

} // namespace
} // namespace velkor
