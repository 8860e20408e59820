#include "station/spot_watch.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace velkor {
namespace {

constexpr uint64_t kStart = 1'800'000'000;

TEST(SpotWatch, RepeatsACallOnlyAfterTenMinutesOrOnAnotherFrequency) {
    struct Step {
        const char* call;
        float audio_hz;
        uint64_t secs;
        bool with_rig;
        bool spotted;
    };
    const Step steps[] = {
        {"DL1ABC", 700.0f, kStart, false, true},        // first hearing
        {"DL1ABC", 700.0f, kStart + 60, false, false},  // again, same place
        {"DL1ABC", 740.0f, kStart + 70, false, false},  // 40 Hz away: the same signal
        {"DL1ABC", 760.0f, kStart + 80, false, true},   // 60 Hz away: moved
        {"DL1ABC", 760.0f, kStart + 679, false, false}, // 599 s after the last spot
        {"DL1ABC", 760.0f, kStart + 680, false, true},  // ten minutes after it
        {"F5AAA", 1040.0f, kStart + 680, false, true},  // another call in the same second
        // On the band the shift that counts is a kilohertz.
        {"OK1ZZ", 1420.0f, kStart + 700, true, true},
        {"OK1ZZ", 2020.0f, kStart + 710, true, false},
        {"OK1ZZ", 2500.0f, kStart + 720, true, true},
    };
    Engine engine(DecoderParams{}, 700.0f);
    SpotWatch watch;
    start_watch(watch, engine.heard);
    for (const Step& step : steps) {
        engine.record_word(step.call, step.audio_hz, 20.0f, step.secs);
        SpotOrigin origin{"IZ0ABC", std::nullopt};
        if (step.with_rig) origin.dial = RigDial{14'020'000.0, false};
        const std::vector<Spot> spots = new_spots(watch, engine, origin);
        ASSERT_EQ(spots.size(), step.spotted ? 1u : 0u) << step.call << " at " << step.secs;
        if (!step.spotted) continue;
        EXPECT_EQ(spots[0].call, step.call);
        EXPECT_EQ(spots[0].spotter, "IZ0ABC");
        EXPECT_EQ(spots[0].utc_seconds, step.secs);
        EXPECT_EQ(spots[0].wpm, 20.0f);
        EXPECT_DOUBLE_EQ(spots[0].frequency_khz,
                         step.with_rig ? 14020.0 + step.audio_hz / 1000.0 : step.audio_hz / 1000.0);
    }
    // Nothing new heard: nothing to spot.
    EXPECT_TRUE(new_spots(watch, engine, {"IZ0ABC", std::nullopt}).empty());
}

TEST(SpotWatch, CallsHeardBeforeTheStartAreNotSpottedButLaterHearingsAre) {
    Engine engine(DecoderParams{}, 700.0f);
    engine.record_word("DL1ABC", 700.0f, 20.0f, kStart);
    engine.record_word("EA3QQ", 460.0f, 25.0f, kStart);
    SpotWatch watch;
    start_watch(watch, engine.heard);
    EXPECT_TRUE(new_spots(watch, engine, {}).empty());
    // Two hearings in one frame, both seen; the earlier entry only once it changes.
    engine.record_word("OK1ZZ", 1420.0f, 16.0f, kStart + 5);
    engine.record_word("EA3QQ", 460.0f, 25.0f, kStart + 5);
    const std::vector<Spot> spots = new_spots(watch, engine, {});
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[0].call, "EA3QQ");
    EXPECT_EQ(spots[1].call, "OK1ZZ");
    // The list cleared by the user and the call heard again within ten minutes: not again.
    engine.heard.clear();
    engine.record_word("OK1ZZ", 1420.0f, 16.0f, kStart + 30);
    EXPECT_TRUE(new_spots(watch, engine, {}).empty());
    engine.heard.clear();
    engine.record_word("OK1ZZ", 1420.0f, 16.0f, kStart + 700);
    EXPECT_EQ(new_spots(watch, engine, {}).size(), 1u);
}

TEST(SpotWatch, SignalToNoiseFromTheSkimmerChannelOrTheSpectrum) {
    Engine engine(DecoderParams{}, 700.0f);
    engine.settings.skimmer = false; // only the tone below, no channel of its own
    test::feed(engine, test::tone(700.0f, 0.3f, 11025 * 2));
    engine.skimmer_channels.push_back(
        SkimmerChannel{ChannelDecoder(1040.0f, DecoderParams{}), "", 1, 0, 17.5f});
    EXPECT_FLOAT_EQ(heard_snr_db(engine, 1040.0f), 17.5f);
    const float main_snr = heard_snr_db(engine, 700.0f);
    EXPECT_GT(main_snr, 30.0f);
    EXPECT_NEAR(main_snr, engine.spectrum.level_db_at(700.0f) - engine.spectrum.noise_floor_db(),
                0.01f);
    EXPECT_LT(heard_snr_db(engine, 2000.0f), 10.0f);
}

} // namespace
} // namespace velkor
