// The simulated band: the SNR definition measured on the audio, fading, drift, the scaling
// that keeps files from clipping, reproducibility, and the WAV file as the decoder reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <span>
#include <vector>

#include "audio/wav_reader.h"
#include "base/sample_rate.h"
#include "simulator/band.h"
#include "simulator/simulation_files.h"
#include "test_support.h"

namespace velkor::simulator {
namespace {

// One long dash ("T" at 1 WPM: 3.6 s) per station, keyed from 1 s on.
StationSetup long_dash(float frequency_hz, float level_db = 0.0f) {
    StationSetup station;
    station.text = std::string(1, 'T');
    station.keying.wpm = 1.0f;
    station.frequency_hz = frequency_hz;
    station.level_db = level_db;
    station.start_s = 1.0;
    return station;
}

std::span<const float> stretch(const SimulatedAudio& audio, double from_s, double to_s) {
    const auto first = static_cast<size_t>(from_s * audio.sample_rate);
    const auto last = static_cast<size_t>(to_s * audio.sample_rate);
    return std::span<const float>(audio.samples).subspan(first, last - first);
}

double power(std::span<const float> samples) {
    double sum = 0.0;
    for (const float x : samples) sum += static_cast<double>(x) * x;
    return sum / static_cast<double>(samples.size());
}

TEST(SimulatorBand, SnrIsTonePowerOverNoisePowerIn2500Hz) {
    struct Case {
        float rate;
        float snr_db;
    };
    for (const Case c : {Case{8000.0f, 0.0f}, Case{kSampleRate, -6.0f}, Case{48000.0f, 10.0f}}) {
        SCOPED_TRACE(c.rate);
        BandSetup band;
        band.stations = {long_dash(700.0f)};
        band.snr_db = c.snr_db;
        band.sample_rate = c.rate;
        band.noise_seed = 9;
        const SimulatedAudio audio = simulate_band(band);
        // Noise alone before the dash; the tone's amplitude by correlation during it.
        const double noise_in_band = power(stretch(audio, 0.0, 0.95)) * 2500.0 / (c.rate / 2.0);
        const float amplitude = test::amplitude_at(stretch(audio, 1.1, 4.5), 700.0f, c.rate);
        const double tone_power = static_cast<double>(amplitude) * amplitude / 2.0;
        EXPECT_NEAR(10.0 * std::log10(tone_power / noise_in_band), c.snr_db, 0.3);
    }
}

TEST(SimulatorBand, LevelsAndScalingKeepEverySampleInsideAFile) {
    BandSetup band;
    band.stations = {long_dash(600.0f), long_dash(1400.0f, -6.0f)};
    const SimulatedAudio audio = simulate_band(band);
    float peak = 0.0f;
    for (const float x : audio.samples) peak = std::max(peak, std::fabs(x));
    EXPECT_FLOAT_EQ(peak, kPeakLevel);
    const std::span<const float> both = stretch(audio, 1.5, 4.0);
    const float strong = test::amplitude_at(both, 600.0f, band.sample_rate);
    const float weak = test::amplitude_at(both, 1400.0f, band.sample_rate);
    EXPECT_NEAR(20.0 * std::log10(weak / strong), -6.0, 0.05);
    // The crests nearly coincide at some instant, and that instant is the peak.
    EXPECT_NEAR(strong + weak, kPeakLevel, 0.03);
}

// The stated level is the faded tone's mean power, as for Rayleigh fading: a steady station
// at the same level carries the same power on average.
TEST(SimulatorBand, SineFadingSwingsByItsDepthAtItsRateAroundTheStatedMeanPower) {
    BandSetup band;
    StationSetup station = long_dash(700.0f);
    station.keying.wpm = 0.25f; // a dash of 14.4 s: two fading cycles at 0.15 Hz
    station.fading = {FadingKind::Sine, 20.0f, 0.15f};
    StationSetup steady = long_dash(1500.0f);
    steady.keying.wpm = station.keying.wpm;
    band.stations = {station, steady};
    const SimulatedAudio audio = simulate_band(band);
    std::vector<float> levels; // tone amplitude in 100 ms steps
    double faded_power = 0.0, steady_power = 0.0;
    for (double t = 1.1; t + 0.1 < 15.0; t += 0.1) {
        const std::span<const float> part = stretch(audio, t, t + 0.1);
        const float a = test::amplitude_at(part, 700.0f, band.sample_rate);
        levels.push_back(a);
        // The mean over two whole cycles (13.33 s).
        if (t + 0.1 > 1.1 + 2.0 / 0.15) continue;
        const float b = test::amplitude_at(part, 1500.0f, band.sample_rate);
        faded_power += a * a;
        steady_power += b * b;
    }
    EXPECT_NEAR(10.0 * std::log10(faded_power / steady_power), 0.0, 0.3);
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_NEAR(20.0 * std::log10(*high / *low), 20.0, 0.5);
    size_t crests = 0;
    for (size_t i = 1; i + 1 < levels.size(); ++i)
        crests +=
            levels[i] > levels[i - 1] && levels[i] >= levels[i + 1] && levels[i] > 0.5f * *high;
    EXPECT_EQ(crests, 2u);
}

// The faded station's level against a steady one at 1500 Hz, every 10 ms of a 72 s dash.
std::vector<double> fade_track(Fading fading) {
    BandSetup band;
    StationSetup faded = long_dash(700.0f);
    faded.keying.wpm = 0.05f; // a dash of 72 s
    faded.fading = fading;
    StationSetup steady = faded;
    steady.frequency_hz = 1500.0f;
    steady.fading = {};
    band.stations = {faded, steady};
    band.sample_rate = 8000.0f;
    const SimulatedAudio audio = simulate_band(band);
    std::vector<double> track;
    for (double t = 1.5; t + 0.01 < 72.0; t += 0.01) {
        const std::span<const float> part = stretch(audio, t, t + 0.01);
        track.push_back(test::amplitude_at(part, 700.0f, band.sample_rate) /
                        test::amplitude_at(part, 1500.0f, band.sample_rate));
    }
    return track;
}

// Both models: mean power kept, fades of over 15 dB, and the fades come as often as the
// spread says (a Rayleigh gain crosses a level below its mean about spread times a second).
TEST(SimulatorBand, RayleighFadingKeepsTheMeanPowerFadesDeeplyAndAsOftenAsItsSpread) {
    for (const FadingKind kind : {FadingKind::Rayleigh, FadingKind::FilteredRayleigh}) {
        SCOPED_TRACE(kind == FadingKind::Rayleigh ? "paths" : "filtered");
        std::array<size_t, 2> fades{};
        for (size_t s = 0; s < 2; ++s) {
            const std::vector<double> track = fade_track({kind, 0.0f, s == 0 ? 0.5f : 4.0f});
            double mean_power = 0.0;
            for (const double a : track) mean_power += a * a / static_cast<double>(track.size());
            EXPECT_NEAR(mean_power, 1.0, 0.3);
            EXPECT_LT(20.0 * std::log10(*std::min_element(track.begin(), track.end())), -15.0);
            for (size_t i = 1; i < track.size(); ++i)
                fades[s] += track[i] < 0.3 && track[i - 1] >= 0.3; // 10 dB down
        }
        EXPECT_GT(fades[0], 5u);
        EXPECT_GT(fades[1], 4 * fades[0]);
    }
}

TEST(SimulatorBand, DriftMovesTheToneLinearlyOverTheKeying) {
    BandSetup band;
    StationSetup station = long_dash(700.0f);
    station.drift_hz = 40.0f;
    band.stations = {station};
    const SimulatedAudio audio = simulate_band(band);
    // Strongest frequency in 1 Hz steps over half a second at the start and at the end.
    const auto tone_at = [&](double from_s) {
        float best_hz = 0.0f, best = 0.0f;
        for (float hz = 680.0f; hz <= 760.0f; hz += 1.0f) {
            const float a =
                test::amplitude_at(stretch(audio, from_s, from_s + 0.5), hz, kSampleRate);
            if (a > best) best = a, best_hz = hz;
        }
        return best_hz;
    };
    EXPECT_NEAR(tone_at(1.0), 700.0f + 40.0f * 0.25f / 3.6f, 1.0f);
    EXPECT_NEAR(tone_at(4.1), 700.0f + 40.0f * 3.35f / 3.6f, 1.0f);
    EXPECT_FLOAT_EQ(audio.references.front().frequency_hz, 700.0f);
}

TEST(SimulatorBand, SameSetupSameAudioAndReferencesPerStation) {
    BandSetup band;
    StationSetup first;
    first.text = "CQ DE DL1ABC";
    first.keying.style = KeyingStyle::Hand;
    first.keying.jitter = 0.1f;
    first.fading = {FadingKind::Rayleigh, 0.0f, 0.3f};
    StationSetup second = first;
    second.text = "TEST IK2XYZ";
    second.frequency_hz = 1200.0f;
    second.start_s = 5.0;
    second.seed = 2;
    band.stations = {first, second};
    band.snr_db = 3.0f;
    const SimulatedAudio audio = simulate_band(band);
    EXPECT_EQ(audio.samples, simulate_band(band).samples);
    band.noise_seed = 2;
    EXPECT_NE(audio.samples, simulate_band(band).samples);
    ASSERT_EQ(audio.references.size(), 2u);
    EXPECT_EQ(audio.references[1].text, "TEST IK2XYZ");
    EXPECT_DOUBLE_EQ(audio.references[1].start_s, 5.0);
    const double end = std::max(audio.references[0].end_s, audio.references[1].end_s);
    EXPECT_EQ(audio.samples.size(), static_cast<size_t>(std::ceil((end + 1.0) * kSampleRateHz)));
}

TEST(SimulatorBand, StationsKeyOnlyWithinTheirOwnTimes) {
    // A late starter and an early stopper among steady stations, as in a recorded band.
    BandSetup band;
    for (int k = 0; k < 6; ++k) {
        StationSetup station;
        for (int e = 0; e < 60; ++e) station.text += "E ";
        station.keying.wpm = 12.0f; // 0.8 s per word "E" with its word gap
        station.frequency_hz = 400.0f + 300.0f * static_cast<float>(k);
        station.seed = static_cast<uint32_t>(k + 1);
        band.stations.push_back(station);
    }
    band.stations[1].start_s = 20.0;
    band.stations[2].max_seconds = 10.0;
    band.duration_s = 45.0;
    const SimulatedAudio audio = simulate_band(band);
    ASSERT_EQ(audio.samples.size(), static_cast<size_t>(45.0 * kSampleRateHz));
    const auto level = [&](size_t station, double from_s) {
        return test::amplitude_at(stretch(audio, from_s, from_s + 4.2),
                                  band.stations[station].frequency_hz);
    };
    // Keyed one eighth of the time, each station reads about 0.9 / 6 / 8 while it sends.
    EXPECT_GT(level(0, 5.0), 0.01f);
    EXPECT_LT(level(1, 5.0), 0.001f);
    EXPECT_GT(level(1, 25.0), 0.01f);
    EXPECT_GT(level(2, 5.0), 0.01f);
    EXPECT_LT(level(2, 15.0), 0.001f);
    EXPECT_LE(audio.references[2].end_s, 10.0);
    EXPECT_EQ(audio.references[2].text.size(), 25u); // 13 words "E" end within 10 s
    EXPECT_DOUBLE_EQ(audio.references[1].start_s, 20.0);
}

TEST(SimulatorBand, WavFileHoldsTheSamplesTheRunnerDecodes) {
    test::TempDir dir;
    BandSetup band;
    band.stations = {long_dash(700.0f)};
    band.snr_db = 0.0f;
    band.sample_rate = 22050.0f;
    const SimulatedAudio audio = simulate_band(band);
    ASSERT_EQ(write_audio(dir / "a.wav", audio), ErrorText{});
    ASSERT_EQ(write_references(dir / "a.txt", audio), ErrorText{});
    const Result<WavData> wav = read_wav(dir / "a.wav");
    ASSERT_TRUE(wav.ok());
    EXPECT_EQ(wav.value->sample_rate, 22050.0f);
    EXPECT_EQ(wav.value->samples, as_pcm16(audio.samples));
    EXPECT_EQ(test::read_text_file(dir / "a.txt"), "T\n");
}

// The tone's offset from 700 Hz, from the phase turn between two 10 ms windows of it mixed
// down (10 ms: the mixing's image at 1400 Hz falls on a null).
TEST(SimulatorBand, ChirpJumpsAtKeyDownAndSettles) {
    BandSetup band;
    StationSetup station = long_dash(700.0f);
    station.chirp = {50.0f, 0.04f};
    station.drift_hz_per_minute = 60.0f; // a hertz a second on top
    band.stations = {station};
    band.sample_rate = 8000.0f;
    const SimulatedAudio audio = simulate_band(band);
    const auto mixed = [&](double at) {
        std::complex<double> sum = 0.0;
        for (size_t n = 0; n < 80; ++n) {
            const size_t i = static_cast<size_t>(at * 8000.0) + n;
            sum += static_cast<double>(audio.samples[i]) *
                   std::polar(1.0, -2.0 * M_PI * 700.0 * static_cast<double>(i) / 8000.0);
        }
        return sum;
    };
    const auto offset_at = [&](double t) {
        return std::arg(mixed(t + 0.01) * std::conj(mixed(t))) / (2.0 * M_PI * 0.01);
    };
    EXPECT_GT(offset_at(1.0), 15.0);       // about 50 Hz e^(-10 ms / 13 ms)
    EXPECT_NEAR(offset_at(1.5), 0.5, 1.0); // settled: the drift alone
    EXPECT_NEAR(offset_at(4.0), 3.0, 1.0);
}

// A CW filter keeps its pass band and takes 30 dB and more off a tone outside it; the AGC
// brings a weak and a strong station to the same level; clicks come at about their rate.
TEST(SimulatorBand, ReceiverFilterAgcAndImpulses) {
    BandSetup band;
    StationSetup weak = long_dash(450.0f, -20.0f);
    StationSetup strong = long_dash(450.0f);
    strong.start_s = 6.0;
    StationSetup outside = long_dash(1000.0f, -20.0f);
    band.stations = {weak, strong, outside};
    band.receiver = {400.0f, 500.0f, true};
    const SimulatedAudio audio = simulate_band(band);
    const float weak_level = test::amplitude_at(stretch(audio, 2.0, 3.0), 450.0f);
    const float strong_level = test::amplitude_at(stretch(audio, 7.0, 8.0), 450.0f);
    EXPECT_NEAR(20.0 * std::log10(strong_level / weak_level), 0.0, 1.0);
    EXPECT_LT(test::amplitude_at(stretch(audio, 2.0, 3.0), 1000.0f), weak_level / 30.0f);

    BandSetup clicks;
    clicks.duration_s = 60.0;
    clicks.impulses = {2.0f, 0.0f, 20.0f};
    const SimulatedAudio crackle = simulate_band(clicks);
    size_t count = 0;
    for (size_t i = 1; i < crackle.samples.size(); ++i)
        count += crackle.samples[i - 1] == 0.0f && crackle.samples[i] != 0.0f;
    EXPECT_NEAR(static_cast<double>(count), 120.0, 40.0);
}

} // namespace
} // namespace velkor::simulator
