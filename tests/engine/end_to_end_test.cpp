// Real signals through the whole receive side: demo traffic, keyed practice text, and a
// recording read back from disk.
#include <gtest/gtest.h>

#include "audio/wav_reader.h"
#include "audio/wav_writer.h"
#include "base/sample_rate.h"
#include "engine/offline_decode.h"
#include "test_support.h"

namespace velkor {
namespace {

// Runs the samples through the caller's engine and joins the text pieces in the order the callback
// hands them over. The engine is taken by reference, so tests can look at its speed, channels and
// heard stations afterwards.
std::string decode_all(Engine& engine, std::span<const float> samples) {
    std::string out;
    decode_recording(engine, samples, [&](std::string_view text) { out += text; });
    return out;
}

const SkimmerChannel* channel_near(const Engine& engine, float hz) {
    for (const SkimmerChannel& channel : engine.skimmer_channels())
        if (std::fabs(channel.decoder.frequency_hz() - hz) < 20.0f) return &channel;
    return nullptr;
}

// One minute of the demo band, decoded once for all the checks below.
struct DemoMinute : ::testing::Test {
    // Static, so that one decode serves the whole suite. The tests must only read the engine, or
    // their results would depend on the order they run in.
    static inline std::unique_ptr<Engine> engine;
    static inline std::string text;

    static void SetUpTestSuite() {
        engine = std::make_unique<Engine>(DecoderParams{}, 700.0f);
        engine->set_utc_clock([] { return uint64_t{1797145542}; });
        text = decode_all(*engine, test::demo_audio(60.0));
    }
    static void TearDownTestSuite() { engine.reset(); }
};

TEST_F(DemoMinute, MainDecoderReadsStationOneWordForWord) {
    // The first characters go by while the speed estimate settles from 20 to 22 WPM.
    EXPECT_NE(text.find("CQ CQ DE IZ0XYZ IZ0XYZ PSE K IZ0XYZ DE DL0ABC = GM OM TNX FER CALL UR "
                        "RST 599 599 = NAME HANS QTH BERLIN ="),
              std::string::npos)
        << text;
    EXPECT_EQ(engine->text(), text);
    EXPECT_NEAR(engine->main_decoder().wpm(), 22.0f, 1.0f);
}

TEST_F(DemoMinute, SkimmerReadsTheStationsBesideTheReceiveFrequency) {
    const SkimmerChannel* contest = channel_near(*engine, 1040.0f);
    const SkimmerChannel* dx = channel_near(*engine, 460.0f);
    ASSERT_NE(contest, nullptr);
    ASSERT_NE(dx, nullptr);
    EXPECT_NE(contest->text.find("CQ TEST F5AAA F5AAA TEST TU 5NN 14"), std::string::npos)
        << contest->text;
    EXPECT_NE(dx->text.find("QRL? DE EA3QQ CQ DX DE EA3QQ K"), std::string::npos) << dx->text;
    EXPECT_NEAR(contest->decoder.wpm(), 28.0f, 1.5f);
    EXPECT_NEAR(dx->decoder.wpm(), 25.0f, 1.5f);
    EXPECT_LE(engine->skimmer_channels().size(), kMaxSkimmerChannels);
}

// A channel appears some tenths of a second after its signal but starts on the audio before:
// its text is what a decoder on its frequency from the first sample reads, and the cards
// begin with their stations' first characters.
TEST(DemoStart, SkimmerChannelsStartOnTheAudioBeforeThem) {
    const std::vector<float> audio = test::demo_audio(12.0);
    for (const DecoderKind decoder : {DecoderKind::Classic, DecoderKind::Adaptive}) {
        SCOPED_TRACE(decoder == DecoderKind::Classic ? "classic" : "adaptive");
        DecoderParams params;
        params.decoder = decoder;
        Engine engine(params, 700.0f);
        test::feed(engine, audio);
        ASSERT_EQ(engine.skimmer_channels().size(), 4u);
        for (const SkimmerChannel& channel : engine.skimmer_channels()) {
            ChannelDecoder from_the_start(channel.decoder.frequency_hz(), params);
            from_the_start.clear_speed_lock();
            std::string text;
            for (const float x : audio) from_the_start.process(x, params, text);
            EXPECT_EQ(channel.text, text) << channel.decoder.frequency_hz();
        }
        if (decoder != DecoderKind::Classic) continue;
        struct Start {
            float hz;
            const char* text;
        };
        for (const Start start : {Start{1040.0f, "CQ TEST F5AAA"}, Start{460.0f, "QRL? DE EA3QQ"},
                                  Start{1420.0f, "VVV VVV DE"}}) {
            const SkimmerChannel* channel = channel_near(engine, start.hz);
            ASSERT_NE(channel, nullptr) << start.hz;
            EXPECT_TRUE(channel->text.starts_with(start.text)) << channel->text;
        }
    }
}

TEST_F(DemoMinute, CallsignsHeardAreCollected) {
    for (const char* call : {"IZ0XYZ", "DL0ABC", "F5AAA", "EA3QQ"}) {
        SCOPED_TRACE(call);
        ASSERT_TRUE(engine->heard().contains(call));
        EXPECT_GE(engine->heard().at(call).count, 1u);
        EXPECT_EQ(engine->heard().at(call).first_seen, 1797145542u);
    }
    EXPECT_NEAR(engine->heard().at("F5AAA").frequency_hz, 1040.0f, 10.0f);
    EXPECT_NEAR(engine->heard().at("IZ0XYZ").frequency_hz, 700.0f, 3.0f);
}

TEST(KeyedText, RoundTripsAtSlowMediumAndFastSpeeds) {
    const std::string text = "CQ DE IZ0XYZ = TEST 1234567890 ? <AR> <KN> <SK> QRL? 5NN /";
    for (const float wpm : {12.0f, 25.0f, 40.0f}) {
        SCOPED_TRACE(wpm);
        Engine engine(DecoderParams{}, 700.0f);
        // A few letters first, so the speed estimate has settled when the text starts.
        const std::string decoded = decode_all(engine, test::keyed_text("VVV " + text, wpm));
        EXPECT_TRUE(decoded.ends_with(text + " ")) << decoded;
        EXPECT_NEAR(engine.main_decoder().wpm(), wpm, wpm * 0.05f);
    }
}

TEST(Recording, ReadBackDecodesToTheSameText) {
    test::TempDir dir;
    const auto path = dir / "demo.wav";
    const std::vector<float> audio = test::demo_audio(30.0);

    Engine live(DecoderParams{}, 700.0f);
    ASSERT_FALSE(live.start_recording(path));
    const std::string live_text = decode_all(live, audio);
    ASSERT_FALSE(live.finish_recording());

    const Result<WavData> wav = read_wav(path);
    ASSERT_TRUE(wav.ok()) << wav.error;
    EXPECT_EQ(wav.value->sample_rate, kSampleRate);
    const Result<std::vector<float>> converted = resample_to_engine_rate(*wav.value);
    ASSERT_TRUE(converted.ok());
    // The silence that ends the decoding is not recorded.
    EXPECT_EQ(converted.value->size(), audio.size() + 1);

    Engine replayed(DecoderParams{}, 700.0f);
    EXPECT_EQ(decode_all(replayed, *converted.value), live_text);
    EXPECT_GT(live_text.size(), 50u);
}

// A recording that stops on the last mark's falling edge: the silence after it brings out
// every character, however late the decoder in use decides.
TEST(Recording, TextKeyedUpToTheLastSampleComesOutWithEveryDecoder) {
    std::vector<float> audio = test::keyed_signal("CQ DE IZ0XYZ IZ0XYZ K", 20.0f, 200.0f);
    while (!audio.empty() && std::fabs(audio.back()) < 1e-3f) audio.pop_back();
    for (const DecoderKindRow& kind : decoder_kinds()) {
        SCOPED_TRACE(kind.name);
        DecoderParams params;
        params.decoder = kind.kind;
        Engine engine(params, 700.0f);
        EXPECT_EQ(decode_all(engine, audio), "CQ DE IZ0XYZ IZ0XYZ K ");
    }
}

// The silence after a noisy recording is no input, not a quiet band: the weak-signal
// decoder reads the recording's last seconds of noise against the noise it had, and prints
// nothing after the last word.
TEST(Recording, NoisyRecordingEndsOnItsLastWordWithTheWeakSignalDecoder) {
    DecoderParams params;
    params.decoder = DecoderKind::WeakSignal;
    for (const uint32_t seed : {2u, 4u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        Engine engine(params, 700.0f);
        const std::string text =
            decode_all(engine, test::keyed_signal("CQ DE IZ0XYZ IZ0XYZ K", 20.0f, -3.0f, seed));
        EXPECT_TRUE(text.ends_with("IZ0XYZ K ")) << text;
    }
}

} // namespace
} // namespace velkor
