// The decoders held to their character error rates on a small fixed set of simulated files
// per condition (the seeds of this file are kept for this test; tune on other seeds).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>

#include "app/error_text.h"
#include "simulator/conditions.h"

namespace velkor::simulator {
namespace {

constexpr uint32_t kFixedSeed = 9001;
constexpr size_t kFilesPerCondition = 12;

PooledScore decode_set(Condition condition, DecoderKind decoder) {
    PooledScore pooled;
    for (size_t i = 0; i < kFilesPerCondition; ++i) {
        const QualityCase quality_case = make_case(condition, {kFixedSeed, i, kFilesPerCondition});
        DecodeSetup setup = quality_case.decode;
        setup.decoder = decoder;
        const Result<ScoredDecode> decoded =
            decode_and_score(simulate_band(quality_case.band), setup);
        EXPECT_TRUE(decoded.ok()) << error_text(decoded.error, true);
        if (!decoded.ok()) continue;
        pooled.add(decoded.value->score, decoded.value->audio_minutes);
        if (decoded.value->score.character_errors > 0)
            std::printf("  file %zu: %zu errors: %s\n", i, decoded.value->score.character_errors,
                        normalize_text(decoded.value->text).c_str());
    }
    return pooled;
}

// Guards the bench itself: the classic decoder copies these signals, so a failure here
// means the simulator or the scorer went wrong, not the decoder. Its own figure here is about
// 1 %, nearly all of it the first characters of slow signals while its speed estimate
// settles; a broken simulator or scorer costs tens of percent.
TEST(ClassicDecoderOnTheBench, CopiesCleanAndTenDecibelSignals) {
    for (const Condition condition : {Condition::Clean, Condition::Snr10}) {
        SCOPED_TRACE(std::string(condition_info(condition).name));
        EXPECT_LE(decode_set(condition, DecoderKind::Classic).character_error_rate(), 0.02);
    }
}

struct Row {
    Condition condition;
    // The adaptive decoder's character error rate pooled over the set, or where nothing is
    // sent the characters it printed a minute.
    double max;
};

bool per_minute(const Row& row) {
    return condition_info(row.condition).measure == Measure::CharactersPerMinute;
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << condition_info(row.condition).name << ", at most ";
    if (per_minute(row))
        *out << row.max << " characters a minute";
    else
        *out << row.max * 100.0 << " %";
}

// The rows at the bench table's target where the decoder meets it on this set (twelve files
// per condition, speeds 12-35 WPM, as in the table); the others are held a point above what
// it reaches here, a regression guard rather than the target (the point absorbs rounding
// differences between optimisation levels). On this set the fading row loses a few more dots
// in the troughs (down to -8.5 dB) and the drift row two first words more than on the
// table's seed. Bug keying has no target of its own: it is held a point above what the
// decoder reaches (1.2 %), below the classic decoder's 4.3 % on the same files.
const Row kRows[] = {
    {Condition::Clean, 0.005},
    {Condition::Snr10, 0.005},
    {Condition::Snr3, 0.005},
    {Condition::SnrMinus3, 0.030},
    {Condition::SnrMinus6, 0.100},
    {Condition::HandKeying, 0.030},
    {Condition::SineFading, 0.064},
    {Condition::Neighbour50, 0.010},
    {Condition::Neighbour120, 0.030},
    {Condition::SpeedChange, 0.020},
    {Condition::Farnsworth, 0.030},
    {Condition::Drift, 0.024},
    {Condition::BugKeying, 0.022},
    // Met on this set (0.4, 0.4, 0.4, 0.4 and 0.6 %; 0.2, 0.1 characters a minute).
    {Condition::DriftNoAfc, 0.010},
    {Condition::FirstSample, 0.010},
    {Condition::LateStart, 0.010},
    {Condition::Chirp, 0.010},
    {Condition::Impulses, 0.010},
    {Condition::NoiseWhite, 10.0},
    {Condition::NoiseCw, 10.0},
    // Met on this set: one bad sample in a float file 0.3 %, at the chirp's and impulses'
    // target; the bug fist 0.9 % (classic 9.3 %).
    {Condition::BadSample, 0.010},
    {Condition::BugFist, 0.030},
    // No target of their own, held a point above what the decoder reaches here: mains hum
    // 0.3 %, three or four stations within 300 Hz 0.5 %, 5-50 WPM 0.6 %.
    {Condition::MainsHum, 0.013},
    {Condition::Crowd, 0.015},
    {Condition::WideSpeeds, 0.016},
    // Not met yet, held a point above what the decoder reaches here (ten characters a minute
    // for noise alone): -8 dB 27.6 %, -10 dB 96.1 %, Rayleigh 0.5 Hz 20.8 %, 1 Hz 48.4 %,
    // flutter 125.7 %, noise through the SSB filter and AGC 10.2 characters a minute (7.0 over
    // all the untuned seeds).
    {Condition::SnrMinus8, 0.293},
    {Condition::SnrMinus10, 0.989},
    {Condition::Rayleigh05, 0.219},
    {Condition::Rayleigh1, 0.496},
    {Condition::Flutter, 1.265},
    {Condition::NoiseSsb, 20.2},
};

// "snr-3" as snrminus3, "speed-change" as speed_change, "rayleigh0.5" as rayleigh0_5.
std::string test_name(std::string_view condition) {
    std::string name;
    for (size_t i = 0; i < condition.size(); ++i) {
        const char c = condition[i];
        const bool before_digit = i + 1 < condition.size() && std::isdigit(condition[i + 1]);
        if (c == '+')
            name += "plus";
        else if (c == '-')
            name += before_digit ? "minus" : "_";
        else if (c == '.')
            name += '_';
        else
            name += c;
    }
    return name;
}

// A sample of 50, 1e30, infinity or NaN in a float file is read as silence: the text of each
// file is the text of the same file without it, to the character.
TEST(AdaptiveDecoderOnTheBench, ASingleBadSampleLeavesTheTextUnchanged) {
    for (size_t i = 0; i < kFilesPerCondition; ++i) {
        QualityCase quality_case =
            make_case(Condition::BadSample, {kFixedSeed, i, kFilesPerCondition});
        ASSERT_TRUE(quality_case.band.bad_sample.has_value());
        DecodeSetup setup = quality_case.decode;
        setup.decoder = DecoderKind::Adaptive;
        const SimulatedAudio with_bad = simulate_band(quality_case.band);
        quality_case.band.bad_sample.reset();
        const SimulatedAudio without = simulate_band(quality_case.band);
        const Result<std::string> bad_text =
            decode_like_cli(with_bad.samples, with_bad.sample_rate, setup);
        const Result<std::string> clean_text =
            decode_like_cli(without.samples, without.sample_rate, setup);
        ASSERT_TRUE(bad_text.ok() && clean_text.ok());
        EXPECT_EQ(*bad_text.value, *clean_text.value) << "file " << i;
    }
}

void expect_within(const Row& row, DecoderKind decoder) {
    const PooledScore pooled = decode_set(row.condition, decoder);
    if (per_minute(row))
        EXPECT_LE(pooled.characters_per_minute(), row.max);
    else
        EXPECT_LE(pooled.character_error_rate(), row.max);
}

std::string row_name(const testing::TestParamInfo<Row>& param) {
    return test_name(condition_info(param.param.condition).name);
}

class AdaptiveDecoderOnTheBench : public testing::TestWithParam<Row> {};

TEST_P(AdaptiveDecoderOnTheBench, StaysWithinTheTarget) {
    expect_within(GetParam(), DecoderKind::Adaptive);
}

INSTANTIATE_TEST_SUITE_P(Conditions, AdaptiveDecoderOnTheBench, testing::ValuesIn(kRows), row_name);

// The weak-signal decoder on the rows it is for, and on the plain signals it must still
// copy; each held a point above what it reaches on this set, as a regression guard:
// clean 0.2 %, +10 dB 1.8 %, -3 dB 5.9 %, -6 dB 10.0 %, -8 dB 17.4 %, -10 dB 38.1 %, Rayleigh
// 0.5 Hz 9.6 %, 1 Hz 28.5 %, noise alone 3.2 characters a minute (ten a minute held there).
const Row kWeakSignalRows[] = {
    {Condition::Clean, 0.012},      {Condition::Snr10, 0.028},     {Condition::SnrMinus3, 0.069},
    {Condition::SnrMinus6, 0.110},  {Condition::SnrMinus8, 0.184}, {Condition::SnrMinus10, 0.391},
    {Condition::Rayleigh05, 0.106}, {Condition::Rayleigh1, 0.295}, {Condition::NoiseWhite, 10.0},
};

class WeakSignalDecoderOnTheBench : public testing::TestWithParam<Row> {};

TEST_P(WeakSignalDecoderOnTheBench, StaysWithinItsGuard) {
    expect_within(GetParam(), DecoderKind::WeakSignal);
}

INSTANTIATE_TEST_SUITE_P(Conditions, WeakSignalDecoderOnTheBench,
                         testing::ValuesIn(kWeakSignalRows), row_name);

} // namespace
} // namespace velkor::simulator
