// The engine's own duties: history and replay, monitor output, capture file, recording,
// callsigns heard, settings hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "audio/wav_reader.h"
#include "base/sample_rate.h"
#include "base/utf8.h"
#include "engine/engine.h"
#include "engine_access.h"
#include "platform/file_io.h"
#include "test_support.h"

namespace velkor {
namespace {

using test::amplitude_at;
using test::feed;
using test::keyed_text;
using test::TempDir;
using test::tone;

// Keeps every block the engine hands to the monitor output.
struct RecordingSink : OutputSink {
    // Borrowed, not owned: the engine takes ownership of the sink, so a test sees the blocks only
    // through this vector, which has to outlive every push.
    std::vector<std::vector<float>>* blocks;
    explicit RecordingSink(std::vector<std::vector<float>>* target) : blocks(target) {}
    void push_monitor(std::span<const float> samples) override {
        // A span only views the caller's samples, so they are copied here. An empty span still
        // adds an empty vector, which lets a test count calls that carried no audio.
        blocks->emplace_back(samples.begin(), samples.end());
    }
};

// Block borders are lost here, so checks on sample values do not depend on how the input was cut
// into blocks. Empty blocks leave no trace.
std::vector<float> joined(const std::vector<std::vector<float>>& blocks) {
    std::vector<float> all;
    for (const auto& block : blocks) all.insert(all.end(), block.begin(), block.end());
    return all;
}

struct EngineTest : ::testing::Test {
    Engine engine{DecoderParams{}, 700.0f};
    std::vector<std::vector<float>> monitor;

    // The sink goes in before the settings, so sound is never wanted while the output is missing
    // and the result of apply_settings can be ignored. With the skimmer off, words heard come from
    // the main decoder alone.
    void attach_monitor(SoundMode sound, float volume = 1.0f) {
        engine.set_output_sink(std::make_unique<RecordingSink>(&monitor));
        EngineSettings settings = engine.settings();
        settings.sound = sound;
        settings.volume = volume;
        settings.skimmer = false;
        engine.apply_settings(settings);
    }
};

TEST_F(EngineTest, HistoryKeepsTheLastMinuteAndReplayCopiesItsTail) {
    // 70 seconds are 771750 samples, ten seconds more than the history holds. Each sample equals
    // its own index, and a float holds whole numbers of this size exactly, so one value proves a
    // position.
    std::vector<float> ramp(70 * kSampleRateHz);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    feed(engine, ramp);

    const std::vector<float> minute = engine.last_seconds(60.0f);
    ASSERT_EQ(minute.size(), 661500u);
    // The oldest ten seconds have dropped out: 771750 - 661500 = 110250 is the first index left.
    EXPECT_EQ(minute.front(), ramp[ramp.size() - 661500]);
    EXPECT_EQ(minute.back(), ramp.back());

    engine.replay_last(10.0f);
    EXPECT_EQ(engine.replay_queue().size(), 10u * kSampleRateHz);
    EXPECT_EQ(engine.replay_queue().front(), ramp[ramp.size() - 10 * kSampleRateHz]);
    // A request longer than the history is cut to the 60 seconds kept. It also replaces the ten
    // seconds queued above, which would otherwise make 771750 samples.
    engine.replay_last(100.0f);
    EXPECT_EQ(engine.replay_queue().size(), 661500u);
}

TEST_F(EngineTest, ACallsignHeardKeepsTheWordsSentBeforeIt) {
    attach_monitor(SoundMode::Off);
    feed(engine, keyed_text("CQ CQ TEST DE QQ0QQQ K ", 25.0f));
    ASSERT_TRUE(engine.heard().contains("QQ0QQQ")) << engine.text();
    // K is keyed after the call and so is not among the words; the call itself is left out too.
    EXPECT_EQ(engine.heard().at("QQ0QQQ").words_before, "CQ CQ TEST DE");
}

TEST_F(EngineTest, ReplayDuringTheFirstSecondsHoldsOnlyWhatArrived) {
    feed(engine, std::vector<float>(3 * kSampleRateHz, 0.1f));
    // Ten seconds are asked for but three have arrived: the queue gets 33075 samples and is not
    // padded to 110250.
    engine.replay_last(10.0f);
    EXPECT_EQ(engine.replay_queue().size(), 3u * kSampleRateHz);
}

TEST_F(EngineTest, FilteredMonitorKeepsTheTunedToneAndDropsAnother) {
    attach_monitor(SoundMode::Filtered);
    const std::vector<float> tuned = tone(700.0f, 0.4f, 3 * kSampleRateHz);
    const std::vector<float> other = tone(1200.0f, 0.4f, 3 * kSampleRateHz);
    std::vector<float> mix(tuned.size());
    for (size_t i = 0; i < mix.size(); ++i) mix[i] = tuned[i] + other[i];
    feed(engine, mix);

    const std::vector<float> out = joined(monitor);
    // The filter gives one output sample for each input sample, so the monitor keeps pace with the
    // input.
    ASSERT_EQ(out.size(), mix.size());
    // Only the last of the three seconds is measured, after the filter's start-up has died away.
    // That second holds whole cycles of both tones.
    const std::span<const float> settled = std::span<const float>(out).last(kSampleRateHz);
    EXPECT_NEAR(amplitude_at(settled, 700.0f), 0.4f, 0.02f);
    // From 0.4 to below 0.01 is a drop of more than 32 dB.
    EXPECT_LT(amplitude_at(settled, 1200.0f), 0.01f);
}

TEST_F(EngineTest, RawMonitorIsTheInputTimesTheVolume) {
    attach_monitor(SoundMode::Raw, 2.0f);
    const std::vector<float> input = tone(500.0f, 0.3f, 4096);
    feed(engine, input);
    const std::vector<float> out = joined(monitor);
    ASSERT_EQ(out.size(), input.size());
    // The step of 97 samples is no multiple of the tone's 22.05-sample period, so the checks fall
    // on different phases. The peak is 2.0 * 0.3 = 0.6, below full scale.
    for (size_t i = 0; i < out.size(); i += 97) EXPECT_FLOAT_EQ(out[i], 2.0f * input[i]);
}

TEST_F(EngineTest, OffMonitorStaysQuietButStillPlaysAReplay) {
    attach_monitor(SoundMode::Off, 0.5f);
    const std::vector<float> input = tone(600.0f, 0.5f, 5000);
    feed(engine, input);
    EXPECT_TRUE(monitor.empty());

    // The history fills even with the sound off, so the 5000 samples just fed are there to replay.
    engine.replay_last(10.0f);
    // The new input is all zeros, so any signal in the output must come from the replay queue. The
    // input also sets the pace: 6000 samples in give 6000 out, 5000 replayed and 1000 silent.
    feed(engine, std::vector<float>(6000, 0.0f));
    const std::vector<float> out = joined(monitor);
    ASSERT_EQ(out.size(), 6000u); // the replay of 5000 samples, then one block of silence
    // A replay passes through the volume as well, here 0.5.
    for (size_t i = 0; i < input.size(); i += 101) EXPECT_FLOAT_EQ(out[i], 0.5f * input[i]);
    EXPECT_TRUE(engine.replay_queue().empty());

    feed(engine, std::vector<float>(2048, 0.0f));
    EXPECT_EQ(joined(monitor).size(), 6000u); // silent again: nothing handed over
}

TEST_F(EngineTest, EmptyBlockResetsTheLevelAndStillReachesAnOpenMonitor) {
    attach_monitor(SoundMode::Raw);
    feed(engine, std::vector<float>(100, 0.5f));
    // 20 * log10(0.5) = -6.02 dB, relative to a full scale of 1.0.
    EXPECT_NEAR(engine.input_level_db(), -6.02f, 0.01f);
    engine.process_block({});
    // The logarithm of zero has no finite value, so an empty block reads as the floor of -100 dB.
    EXPECT_EQ(engine.input_level_db(), -100.0f);
    ASSERT_EQ(monitor.size(), 2u);
    EXPECT_TRUE(monitor.back().empty());
}

TEST_F(EngineTest, SettingsAskForTheOutputOnlyWhenSoundIsWantedAndMissing) {
    EngineSettings settings = engine.settings();
    EXPECT_FALSE(engine.apply_settings(settings));
    settings.sound = SoundMode::Raw;
    EXPECT_TRUE(engine.apply_settings(settings));
    // The request is tied to the change of settings, not to the missing sink: the sink is still
    // absent here, yet the answer is false.
    EXPECT_FALSE(engine.apply_settings(settings)); // unchanged: no second request
    engine.set_output_sink(std::make_unique<RecordingSink>(&monitor));
    settings.sound = SoundMode::Filtered;
    EXPECT_FALSE(engine.apply_settings(settings));
}

TEST_F(EngineTest, SettingsReachTheMainDecoderAndClampTuning) {
    EngineSettings settings = engine.settings();
    settings.params.burst_lpm = 100;
    engine.apply_settings(settings);
    // The cast needs the main decoder to be the classic one, which the fixture's default
    // parameters select.
    EXPECT_EQ(decoder_as<ClassicDecoder>(engine.main_decoder()).burst.window_samples(), 264u);

    // 150 Hz lies below the tuning range and is raised to its lower limit, for the engine and the
    // decoder alike. With false as the second argument the AFC centre stays at 700 Hz.
    engine.set_rx_freq(150.0f, false);
    EXPECT_FLOAT_EQ(engine.rx_freq_hz(), 172.26563f);
    EXPECT_FLOAT_EQ(engine.main_decoder().frequency_hz(), 172.26563f);
    EXPECT_FLOAT_EQ(engine.afc_center_hz(), 700.0f);
    engine.set_rx_freq(5000.0f, true);
    // With true the AFC centre follows, and it takes the clamped frequency, not the 5000 Hz asked
    // for.
    EXPECT_FLOAT_EQ(engine.afc_center_hz(), 3003.8818f);
}

TEST(TextTrimming, KeepsAboutTheLastPartOnACharacterBoundary) {
    std::string text;
    while (text.size() <= kTextLimit) text += "É"; // two bytes each
    // One single byte makes the length odd, so an even number of bytes kept would start inside a
    // letter. With three É and the X, 7 bytes, keeping 4 would start at byte 3, the second half of
    // an É; the cut has to move by one, leaving 3 or 5.
    text += "X";
    const size_t before = text.size();
    trim_text_front(text, kTextLimit, kTextKeep);
    EXPECT_LE(text.size(), kTextKeep + 1);
    EXPECT_GE(text.size(), kTextKeep - 1);
    EXPECT_EQ(text.substr(0, 2), "É");
    EXPECT_EQ(text.back(), 'X');
    EXPECT_LT(text.size(), before);

    std::string short_text = "ABC";
    // Text within the limit is left whole.
    trim_text_front(short_text, kTextLimit, kTextKeep);
    EXPECT_EQ(short_text, "ABC");
}

TEST(Utf8ToLower, LowersAsciiAndTheAccentedLettersOfTheMorseTable) {
    // À and Þ are the ends of the Latin-1 capitals, U+00C0 to U+00DE, whose small letters lie 32
    // higher. The sign × sits inside that range at U+00D7, and adding 32 blindly would turn it
    // into ÷.
    const struct {
        const char* text;
        const char* lower;
    } cases[] = {
        {"CQ DE QQ0QQQ <AR>", "cq de qq0qqq <ar>"},
        {"ÄÖÜÉ CH", "äöüé ch"},
        {"ÑÀÞ", "ñàþ"},
        {"äöüéñ", "äöüéñ"},
        {"×→…", "×→…"},     // not letters
        {"A\xC3", "a\xC3"}, // a stray byte stays as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8_to_lower(c.text), c.lower);
    }
}

TEST(TimeMark, IsAnIsoDateAndMinuteBetweenLineBreaks) {
    // 13 December 2026, 07:05:42 UTC
    EXPECT_EQ(time_mark_line(1797145542), "\r\n[2026-12-13 07:05 UTC]\r\n");
    // Zero is an ordinary time, not a sign for a missing clock.
    EXPECT_EQ(time_mark_line(0), "\r\n[1970-01-01 00:00 UTC]\r\n");
}

struct CaptureTest : EngineTest {
    TempDir dir;
    uint64_t now = 1797145542;

    void SetUp() override {
        // The clock reads the member at each call, so a test moves time by changing now. Feeding
        // audio does not advance it.
        engine.set_utc_clock([this] { return now; });
        EngineSettings settings = engine.settings();
        settings.skimmer = false;
        engine.apply_settings(settings);
    }
};

// Removes every time mark line, leaving the text that was written around them.
std::string without_marks(std::string content, int& marks) {
    marks = 0;
    // Each erase runs from the line break before the bracket through the 6 bytes of "UTC]\r\n", 26
    // bytes for one mark: the closing text is found 20 bytes after the start. Every opening must
    // have its closing. The search then restarts on the shortened text.
    for (size_t at; (at = content.find("\r\n[")) != std::string::npos; ++marks)
        content.erase(at, content.find("UTC]\r\n", at) + 6 - at);
    return content;
}

TEST_F(CaptureTest, AppendsAndMarksEachMinuteThatHasText) {
    const auto path = dir / "capture.txt";
    { std::ofstream(path) << "earlier watch\n"; }
    ASSERT_FALSE(engine.start_capture(path));

    feed(engine, keyed_text("VVV TEST", 25.0f));
    feed(engine, keyed_text("DE", 25.0f)); // same minute: no new mark
    now += 120;                            // a silent minute passes unmarked
    feed(engine, keyed_text("QQ0QQQ", 25.0f));
    engine.stop_capture();

    const std::string content = test::read_text_file(path);
    ASSERT_TRUE(content.starts_with("earlier watch\n\r\n[2026-12-13 07:05 UTC]\r\n"));
    EXPECT_NE(content.find("\r\n[2026-12-13 07:07 UTC]\r\n"), std::string::npos);
    int marks = 0;
    // The 14 bytes skipped are "earlier watch\n", which was in the file before. What is left
    // matches the engine's text, so the marks go to the file only.
    EXPECT_EQ(without_marks(content.substr(14), marks), engine.text());
    // 07:05 and 07:07 are marked, 07:06 is not.
    EXPECT_EQ(marks, 2);
}

TEST_F(CaptureTest, WithoutTimeMarksHoldsTheTextAlone) {
    EngineSettings settings = engine.settings();
    settings.time_marks = false;
    engine.apply_settings(settings);
    const auto path = dir / "plain.txt";
    ASSERT_FALSE(engine.start_capture(path));
    feed(engine, keyed_text("VVV TEST DE", 25.0f));
    engine.stop_capture();
    // Without this check, an empty file and an empty text would match and prove nothing.
    EXPECT_FALSE(engine.text().empty());
    EXPECT_EQ(test::read_text_file(path), engine.text());
}

TEST_F(CaptureTest, UnopenableFileGivesTheSystemText) {
    // A capture does not create missing folders, unlike a recording, which makes its "rec" folder
    // in the test below.
    const ErrorText error = engine.start_capture(dir / "missing-folder" / "capture.txt");
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, system_error(ENOENT));
    EXPECT_FALSE(engine.capture());
}

TEST_F(EngineTest, RecordingWritesEveryInputSampleAsSixteenBits) {
    TempDir dir;
    const auto path = dir / "rec" / "take.wav";
    ASSERT_FALSE(engine.start_recording(path));
    // The last sample is beyond full scale, to show that it is clamped and does not wrap around.
    feed(engine, {1.0f, -1.0f, 0.5f, 1.5f});
    EXPECT_EQ(engine.samples_written(), 4u);
    ASSERT_FALSE(engine.finish_recording());
    EXPECT_FALSE(engine.recording());

    const std::string bytes = test::read_text_file(path);
    // A 44-byte header, then four samples of two bytes.
    ASSERT_EQ(bytes.size(), 44u + 8u);
    // WAV samples are stored low byte first. The casts to uint8_t keep a byte of 0x80 or more from
    // being sign-extended: 01 80 becomes 0x8001, which is -32767 as int16_t.
    const auto sample = [&](size_t i) {
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) |
                                    static_cast<uint8_t>(bytes[45 + 2 * i]) << 8);
    };
    EXPECT_EQ(sample(0), 32767);
    EXPECT_EQ(sample(1), -32767);
    // 0.5 * 32767 = 16383.5, and the fraction is dropped.
    EXPECT_EQ(sample(2), 16383);
    EXPECT_EQ(sample(3), 32767);
}

TEST_F(EngineTest, EngineGoingAwayFinishesARunningRecording) {
    TempDir dir;
    const auto path = dir / "left-running.wav";
    {
        // The inner scope destroys this engine before the file is read. Nothing calls
        // finish_recording, so the destructor has to complete the file.
        Engine short_lived(DecoderParams{}, 700.0f);
        ASSERT_FALSE(short_lived.start_recording(path));
        feed(short_lived, tone(700.0f, 0.5f, 3000));
    }
    const Result<WavData> back = read_wav(path);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.value->samples.size(), 3000u);
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 6000u);
}

TEST_F(EngineTest, RecordWordKeepsEveryWordAndCountsCallsigns) {
    engine.record_word("QQ0QQQ.", 700.0f, 22.0f, 100);
    engine.record_word("  ", 700.0f, 22.0f, 101); // nothing left after trimming
    engine.record_word("TEST", 700.0f, 22.0f, 102);
    // No samples pass between the two hearings, but both come from the same default hearer, so
    // they count as two.
    engine.record_word("QQ0QQQ", 710.0f, 0.0f, 200);

    EXPECT_EQ(engine.take_words(), (std::vector<std::string>{"QQ0QQQ", "TEST", "QQ0QQQ"}));
    EXPECT_TRUE(engine.take_words().empty());
    ASSERT_EQ(engine.heard().size(), 1u);
    const HeardStation& station = engine.heard().at("QQ0QQQ");
    EXPECT_EQ(station.first_seen, 100u);
    EXPECT_EQ(station.last_seen, 200u);
    EXPECT_EQ(station.count, 2u);
    EXPECT_FLOAT_EQ(station.frequency_hz, 710.0f);
    EXPECT_FLOAT_EQ(station.wpm, 22.0f); // an unknown speed keeps the earlier one
}

// The main decoder and a skimmer channel on the same signal copy the same call within
// milliseconds: one hearing. Another frequency, a later call or the same decoder again count.
TEST_F(EngineTest, ACallHeardByBothDecodersOnOneSignalCountsOnce) {
    constexpr Hearer kMain = Hearer::MainDecoder;
    constexpr Hearer kChannel = Hearer::SkimmerChannel;
    // Every row keeps the UTC time at 100, so only the sample count separates the hearings: 2000
    // samples, about 0.18 s, are still one hearing, while 3 seconds make two.
    const struct {
        const char* name;
        Hearer second;
        float second_hz;
        uint64_t samples_between;
        uint32_t count;
    } cases[] = {
        {"channel on the main signal", kChannel, 700.0f, 20, 1},
        {"channel a bin away", kChannel, 705.4f, 2000, 1},
        {"channel on another signal", kChannel, 900.0f, 20, 2},
        {"channel's next call", kChannel, 700.0f, 3 * kSampleRateHz, 2},
        {"main decoder twice", kMain, 700.0f, 20, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.clear_heard();
        engine.record_word("QQ0QQQ", 700.0f, 22.0f, 100, kMain);
        // The sample counter is moved directly, which lets time pass without decoding any audio.
        EngineTestAccess::samples_taken(engine) += c.samples_between;
        engine.record_word("QQ0QQQ", c.second_hz, 22.0f, 100, c.second);
        EXPECT_EQ(engine.heard().at("QQ0QQQ").count, c.count);
    }
    // Heard first by a channel, then by the main decoder on its signal: once too, and a third
    // hearing (the next call, on the channel) counts again.
    engine.clear_heard();
    engine.record_word("QQ0QQQ", 700.0f, 22.0f, 100, kChannel);
    EngineTestAccess::samples_taken(engine) += 10;
    engine.record_word("QQ0QQQ", 700.0f, 22.0f, 100, kMain);
    EXPECT_EQ(engine.heard().at("QQ0QQQ").count, 1u);
    EngineTestAccess::samples_taken(engine) += 3 * kSampleRateHz;
    engine.record_word("QQ0QQQ", 700.0f, 22.0f, 103, kChannel);
    EXPECT_EQ(engine.heard().at("QQ0QQQ").count, 2u);
}

} // namespace
} // namespace velkor
