// Which hearings become spots: repeats, checks, CQ callers only, the radio frequency and the SNR.
#include "base/sample_rate.h"
#include "station/spot_watch.h"

#include <gtest/gtest.h>

#include "engine_access.h"
#include "test_support.h"

namespace velkor {
namespace {

constexpr uint64_t kStart = 1'800'000'000;

// The spots of the engine's calls heard, each with the engine's signal-to-noise ratio.
std::vector<Spot> spots_of(SpotWatch& watch, const Engine& engine, const SpotOrigin& origin) {
    return new_spots(
        watch, engine.heard(), [&engine](float hz) { return engine.snr_db_at(hz); }, origin);
}

constexpr RigDial kDial{14'020'000.0, false};

// A station sends its call twice ("CQ DE DL1ABC DL1ABC"): one hearing alone checks nothing.
void hear_twice(Engine& engine, const char* call, float audio_hz, uint64_t secs,
                const char* words_before) {
    for (int i = 0; i < 2; ++i)
        engine.record_word(call, audio_hz, 20.0f, secs, Hearer::MainDecoder, words_before);
}

SpotOrigin with_dial(const CallList* calls = nullptr, bool cq_only = false) {
    return {"IZ0ABC", kDial, SpotRules{calls, cq_only}};
}

TEST(SpotWatch, RepeatsACallOnlyAfterTenMinutesOrOnAnotherFrequency) {
    struct Step {
        const char* call;
        float audio_hz;
        uint64_t secs;
        bool spotted;
    };
    const Step steps[] = {
        {"DL1ABC", 700.0f, kStart, true},         // first hearing
        {"DL1ABC", 700.0f, kStart + 60, false},   // again, same place
        {"DL1ABC", 1600.0f, kStart + 70, false},  // 900 Hz away: the same signal
        {"DL1ABC", 1750.0f, kStart + 80, true},   // 1050 Hz away: moved
        {"DL1ABC", 1750.0f, kStart + 679, false}, // 599 s after the last spot
        {"DL1ABC", 1750.0f, kStart + 680, true},  // ten minutes after it
        {"F5AAA", 1040.0f, kStart + 680, true},   // another call in the same second
    };
    Engine engine(DecoderParams{}, 700.0f);
    SpotWatch watch;
    start_watch(watch, engine.heard());
    for (const Step& step : steps) {
        hear_twice(engine, step.call, step.audio_hz, step.secs, "CQ DE");
        const std::vector<Spot> spots = spots_of(watch, engine, with_dial());
        ASSERT_EQ(spots.size(), step.spotted ? 1u : 0u) << step.call << " at " << step.secs;
        if (!step.spotted) continue;
        EXPECT_EQ(spots[0].call, step.call);
        EXPECT_EQ(spots[0].spotter, "IZ0ABC");
        EXPECT_EQ(spots[0].utc_seconds, step.secs);
        EXPECT_EQ(spots[0].wpm, 20.0f);
        EXPECT_EQ(spots[0].type, SpotType::Cq);
        EXPECT_DOUBLE_EQ(spots[0].frequency_khz, 14020.0 + step.audio_hz / 1000.0);
    }
    // Nothing new heard: nothing to spot.
    EXPECT_TRUE(spots_of(watch, engine, with_dial()).empty());
}

TEST(SpotWatch, EachHearingIsCheckedAndTheSpotTyped) {
    struct Step {
        const char* words_before;
        const char* call;
        float audio_hz;
        uint64_t secs;
        std::optional<SpotType> spot;
    };
    const Step steps[] = {
        {"CQ CQ DE", "DL1ABC", 700.0f, kStart, std::nullopt}, // once: not yet, even in a CQ
        {"CQ DE DL1ABC", "DL1ABC", 700.0f, kStart, SpotType::Cq},
        {"", "OK1ZZ", 900.0f, kStart + 1, std::nullopt},  // heard once
        {"", "DL1ABC", 700.0f, kStart + 2, std::nullopt}, // spotted a moment ago
        {"TU", "OK1ZZ", 910.0f, kStart + 5, SpotType::Dx},
        {"VVV VVV DE", "DB0ABC", 1200.0f, kStart + 6, std::nullopt},
        {"VVV DE DB0ABC", "DB0ABC", 1200.0f, kStart + 6, SpotType::Beacon},
        {"MY RIG", "TS590SG", 1500.0f, kStart + 7, std::nullopt},
        {"IS", "TS590SG", 1500.0f, kStart + 8, std::nullopt},
        {"", "EA3QQ", 2000.0f, kStart + 9, SpotType::Dx},           // on the list
        {"DE", "DL1ABD", 700.0f, kStart + 10, std::nullopt},        // a bust of DL1ABC,
        {"DE DL1ABD", "DL1ABD", 700.0f, kStart + 10, std::nullopt}, // heard more often
    };
    const CallList list = parse_call_list("EA3QQ\n");
    Engine engine(DecoderParams{}, 700.0f);
    SpotWatch watch;
    start_watch(watch, engine.heard());
    for (const Step& step : steps) {
        engine.record_word("JN61FW", step.audio_hz, 20.0f, step.secs); // a locator: never
        engine.record_word(step.call, step.audio_hz, 20.0f, step.secs, Hearer::MainDecoder,
                           step.words_before);
        const std::vector<Spot> spots = spots_of(watch, engine, with_dial(&list));
        ASSERT_EQ(spots.size(), step.spot ? 1u : 0u) << step.call << " at " << step.secs;
        if (!step.spot) continue;
        EXPECT_EQ(spots[0].call, step.call);
        EXPECT_EQ(spots[0].type, *step.spot) << step.call;
    }
}

TEST(SpotWatch, OnlyCallersOfCqWhenAsked) {
    Engine engine(DecoderParams{}, 700.0f);
    SpotWatch watch;
    hear_twice(engine, "DL1ABC", 700.0f, kStart, "CQ TEST");
    hear_twice(engine, "W2XYZ", 1200.0f, kStart, "DL1ABC DE");
    hear_twice(engine, "DB0ABC", 1500.0f, kStart, "VVV DE");
    const std::vector<Spot> spots = spots_of(watch, engine, with_dial(nullptr, true));
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0].call, "DL1ABC");
}

TEST(SpotWatch, NoSpotWithoutARadioFrequency) {
    Engine engine(DecoderParams{}, 700.0f);
    SpotWatch watch;
    hear_twice(engine, "DL1ABC", 700.0f, kStart, "CQ DE");
    EXPECT_TRUE(spots_of(watch, engine, {"IZ0ABC", spot_dial(std::nullopt, 0.0), {}}).empty());
    // The dial entered for a radio without CAT: the tone above it, as in USB. The call is
    // checked again on the band.
    hear_twice(engine, "DL1ABC", 700.0f, kStart + 1, "CQ DE");
    const std::vector<Spot> spots =
        spots_of(watch, engine, {"IZ0ABC", spot_dial(std::nullopt, 7025.0), {}});
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_DOUBLE_EQ(spots[0].frequency_khz, 7025.7);
    // A rig's dial comes first.
    EXPECT_DOUBLE_EQ(spot_dial(kDial, 7025.0)->dial_hz, kDial.dial_hz);
}

TEST(SpotWatch, CallsHeardBeforeTheStartAreNotSpottedButLaterHearingsAre) {
    Engine engine(DecoderParams{}, 700.0f);
    engine.record_word("DL1ABC", 700.0f, 20.0f, kStart);
    engine.record_word("EA3QQ", 460.0f, 25.0f, kStart);
    SpotWatch watch;
    start_watch(watch, engine.heard());
    EXPECT_TRUE(spots_of(watch, engine, with_dial()).empty());
    // Two hearings in one frame, both seen; the earlier entry only once it changes.
    hear_twice(engine, "OK1ZZ", 1420.0f, kStart + 5, "DE");
    hear_twice(engine, "EA3QQ", 460.0f, kStart + 5, "DE");
    const std::vector<Spot> spots = spots_of(watch, engine, with_dial());
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[0].call, "EA3QQ");
    EXPECT_EQ(spots[1].call, "OK1ZZ");
    // The list cleared by the user and the call heard again within ten minutes: not again.
    engine.clear_heard();
    engine.record_word("OK1ZZ", 1420.0f, 16.0f, kStart + 30, Hearer::MainDecoder, "DE");
    EXPECT_TRUE(spots_of(watch, engine, with_dial()).empty());
    engine.clear_heard();
    engine.record_word("OK1ZZ", 1420.0f, 16.0f, kStart + 700, Hearer::MainDecoder, "DE");
    EXPECT_TRUE(spots_of(watch, engine, with_dial()).empty()); // the check starts again
    engine.record_word("OK1ZZ", 1420.0f, 16.0f, kStart + 701, Hearer::MainDecoder, "DE");
    EXPECT_EQ(spots_of(watch, engine, with_dial()).size(), 1u);
}

// The watch runs while the server is off (the callsigns-heard list shows its checks): a call
// it checked then, without a dial, counts as checked, and what it would have spotted then
// does not hold back the first spot a logger gets once the server starts.
TEST(SpotWatch, ChecksWithoutADialAndForgetsItsSpotsWhenTheServerStarts) {
    Engine engine(DecoderParams{}, 700.0f);
    SpotWatch watch;
    hear_twice(engine, "DL1ABC", 700.0f, kStart, "CQ DE");
    engine.record_word("F5AAA", 900.0f, 20.0f, kStart);
    EXPECT_TRUE(spots_of(watch, engine, {"IZ0ABC", std::nullopt, {}}).empty());
    EXPECT_TRUE(is_checked(watch, "DL1ABC"));
    EXPECT_FALSE(is_checked(watch, "F5AAA"));
    EXPECT_FALSE(is_checked(watch, "EA3QQ")); // never heard

    hear_twice(engine, "DL1ABC", 700.0f, kStart + 10, "CQ DE"); // checked again on the band
    EXPECT_EQ(spots_of(watch, engine, with_dial()).size(), 1u); // the server is off: unsent
    start_watch(watch, engine.heard());
    engine.record_word("DL1ABC", 700.0f, 20.0f, kStart + 20, Hearer::MainDecoder, "CQ DE");
    EXPECT_EQ(spots_of(watch, engine, with_dial()).size(), 1u);
}

TEST(SpotWatch, SignalToNoiseFromTheSkimmerChannelOrTheSpectrum) {
    Engine engine(DecoderParams{}, 700.0f);
    EngineSettings settings = engine.settings();
    settings.skimmer = false; // only the tone below, no channel of its own
    engine.apply_settings(settings);
    test::feed(engine, test::tone(700.0f, 0.3f, kSampleRateHz * 2));
    EngineTestAccess::skimmer_channels(engine).push_back(
        SkimmerChannel{ChannelDecoder(1040.0f, DecoderParams{}), "", 1, 0, 17.5f});
    EXPECT_FLOAT_EQ(engine.snr_db_at(1040.0f), 17.5f);
    const float main_snr = engine.snr_db_at(700.0f);
    EXPECT_GT(main_snr, 30.0f);
    EXPECT_NEAR(main_snr,
                engine.spectrum().level_db_at(700.0f) - engine.spectrum().noise_floor_db(), 0.01f);
    EXPECT_LT(engine.snr_db_at(2000.0f), 10.0f);
}

} // namespace
} // namespace velkor
