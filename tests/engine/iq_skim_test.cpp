// Skimming a simulated 48 kHz I/Q band from a WAV file on disk: every station spotted at its
// offset, nothing where no station is, and what each sent.
#include "engine/iq_skim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "engine/engine.h"
#include "simulator/iq_band.h"
#include "simulator/qso_text.h"
#include "simulator/score.h"
#include "simulator/skim_check.h"
#include "sources/iq_wav_file_source.h"
#include "test_support.h"

namespace velkor {
namespace {

// Builds one fixed band of ten stations, writes it to a WAV file, skims it back and compares what
// was heard with what was sent. The seed settles noise, start times, calls and texts, so two runs
// with one seed differ only in their thread count. The check goes both ways: each station must be
// spotted, and no spot or line may turn up away from one. The allocation test skips the file and
// feeds two bare tones straight to the skimmer.
constexpr double kBandSeconds = 60.0;
constexpr float kSpotToleranceHz = 20.0f;
// Lines within this of a station are its text: under half the close pair's spacing.
constexpr float kLineToleranceHz = 20.0f;

struct Placed {
    float offset_hz;
    float wpm;
    float snr_db;
};

// Ten stations across the band: a pair 50 Hz apart within 6 dB of each other, one very
// strong station, speeds 12 to 40 WPM, 6 to 45 dB over the noise.
constexpr Placed kStations[] = {
    {-18000.0f, 20.0f, 15.0f}, {-12000.0f, 28.0f, 10.0f}, {-6000.0f, 35.0f, 20.0f},
    {-2000.0f, 12.0f, 8.0f},   {3000.0f, 25.0f, 14.0f},   {3050.0f, 18.0f, 10.0f},
    {7000.0f, 40.0f, 12.0f},   {11000.0f, 22.0f, 45.0f},  {15000.0f, 16.0f, 6.0f},
    {19500.0f, 30.0f, 25.0f},
};

// The draws come from one generator in a fixed order, so inserting a station or a draw changes the
// start, call and text of every station after it.
simulator::IqBandSetup test_band(uint32_t seed) {
    simulator::SeededRandom random(seed);
    simulator::IqBandSetup band;
    band.sample_rate = 48000.0f;
    band.duration_s = kBandSeconds;
    band.noise_seed = random.fork();
    for (const Placed& placed : kStations) {
        simulator::IqStationSetup station;
        station.offset_hz = placed.offset_hz;
        station.keying.wpm = placed.wpm;
        station.snr_db = placed.snr_db;
        station.start_s = random.uniform(0.0, 3.0);
        // Start and limit add up to 58 s, 2 s short of the band: a start at 1.5 s leaves 56.5 s.
        station.max_seconds = kBandSeconds - station.start_s - 2.0;
        station.seed = random.fork();
        // The size asked for grows with the speed, 720 at 12 WPM and 2400 at 40 WPM.
        station.text = simulator::calling_text(simulator::random_callsign(random), random,
                                               static_cast<size_t>(kBandSeconds * placed.wpm));
        band.stations.push_back(std::move(station));
    }
    return band;
}

struct BandResult {
    std::vector<simulator::StationReference> references;
    std::vector<SkimLine> lines;
    HeardList spots;
};

// The directory is declared first, so it outlives the source that reads from it. Lines arrive
// through the callback during the skim, while the spots are moved out of it only once it has
// ended.
BandResult skim_band_file(uint32_t seed, size_t threads = 1) {
    const test::TempDir dir;
    simulator::IqBandGenerator generator(test_band(seed));
    EXPECT_TRUE(simulator::write_iq_wav(dir / "band.wav", generator));
    BandResult result;
    result.references = generator.references();
    BandSkim skim;
    skim.options.params = DecoderParams{};
    skim.options.params.decoder = DecoderKind::Adaptive;
    skim.on_line = [&](const SkimLine& line) { result.lines.push_back(line); };
    Result<IqWavFileSource> source = open_iq_wav_file_source(dir / "band.wav", false);
    EXPECT_TRUE(source.ok()) << source.error;
    // EXPECT_TRUE does not stop the function, so this keeps a failed open from being dereferenced;
    // the result then has references but no lines.
    if (source.ok()) {
        EXPECT_FALSE(skim_iq_source(skim, *source.value, {}, {}, threads));
    }
    result.spots = std::move(skim.spots);
    return result;
}

// The limit is inclusive. The pair 50 Hz apart leaves a gap between its two windows, so something
// heard midway, 25 Hz from both, counts as a false signal.
bool near_a_station(const BandResult& band, float frequency_hz) {
    return std::any_of(band.references.begin(), band.references.end(), [&](const auto& station) {
        return std::fabs(station.frequency_hz - frequency_hz) <= kSpotToleranceHz;
    });
}

TEST(IqSkim, TenStationsOfA48kHzBandAreSpottedAtTheirOffsetsAndCopied) {
    const BandResult band = skim_band_file(23);
    // The index is shared with kStations, which relies on the references coming in the order the
    // stations were added.
    for (size_t i = 0; i < band.references.size(); ++i) {
        const simulator::StationReference& station = band.references[i];
        const bool spotted = simulator::spotted_at(band.spots, station, kSpotToleranceHz);
        const simulator::TextScore score = simulator::score_text(
            station.text, simulator::text_heard(band.lines, station, kLineToleranceHz));
        // The divisor is at least 1, so an empty reference text cannot divide by zero.
        const double cer = static_cast<double>(score.character_errors) /
                           static_cast<double>(std::max<size_t>(score.reference_characters, 1));
        std::printf("%8.0f Hz %4.0f WPM %4.0f dB  %s  CER %5.1f %%\n",
                    static_cast<double>(station.frequency_hz), static_cast<double>(station.wpm),
                    static_cast<double>(kStations[i].snr_db), spotted ? "spotted" : "MISSED ",
                    100.0 * cer);
        EXPECT_TRUE(spotted) << simulator::calling_call(station.text) << " at "
                             << station.frequency_hz << " Hz";
        // The bound is inclusive, so the 6 dB station has to be copied too. With 200 reference
        // characters, 6 errors give 0.03 and still pass.
        if (kStations[i].snr_db >= 6.0f) {
            EXPECT_LE(cer, 0.03) << station.frequency_hz << " Hz";
        }
    }
    for (const HeardStation& spot : band.spots)
        EXPECT_TRUE(near_a_station(band, spot.frequency_hz))
            << spot.call << " spotted at " << spot.frequency_hz << " Hz";
    for (const SkimLine& line : band.lines)
        EXPECT_TRUE(near_a_station(band, line.frequency_hz))
            << "a line at " << line.frequency_hz << " Hz: " << line.text;
}

// The channels decoded on three threads give the very lines and spots of one: the text of
// each block is taken in channel order whichever thread decoded it.
TEST(IqSkim, ThreeThreadsGiveTheLinesAndSpotsOfOne) {
    const BandResult one = skim_band_file(29);
    const BandResult three = skim_band_file(29, 3);
    // Two empty results would compare equal and prove nothing. The size check that follows keeps
    // the indexing below in range.
    ASSERT_FALSE(one.lines.empty());
    ASSERT_EQ(three.lines.size(), one.lines.size());
    for (size_t i = 0; i < one.lines.size(); ++i) {
        EXPECT_EQ(three.lines[i].text, one.lines[i].text);
        EXPECT_EQ(three.lines[i].start_sample, one.lines[i].start_sample);
        EXPECT_EQ(three.lines[i].frequency_hz, one.lines[i].frequency_hz);
    }
    // The std::equal below takes no end for the second range, so the sizes have to match before it
    // runs.
    ASSERT_EQ(three.spots.size(), one.spots.size());
    EXPECT_TRUE(std::equal(one.spots.begin(), one.spots.end(), three.spots.begin(),
                           [](const HeardStation& a, const HeardStation& b) {
                               return a.call == b.call && a.frequency_hz == b.frequency_hz;
                           }));
}

// The per-sample path runs for hours at the band's rate: once its channels are found, it
// touches the heap no more, analysis steps included.
class IqSkimAllocation : public ::testing::TestWithParam<size_t> {};

TEST_P(IqSkimAllocation, SettledSkimTakesInTheBandWithoutAllocating) {
    constexpr float kRate = 48000.0f;
    std::vector<IqSample> band(static_cast<size_t>(15 * kRate));
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (size_t n = 0; n < band.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        // The phase is reduced in double before it becomes a float. After 15 s at 8000 Hz it is
        // about 754000 rad, where neighbouring floats lie 0.0625 rad apart.
        band[n] =
            std::polar(0.3f, static_cast<float>(std::fmod(2.0 * M_PI * -5000.0 * t, 2.0 * M_PI))) +
            std::polar(0.2f, static_cast<float>(std::fmod(2.0 * M_PI * 8000.0 * t, 2.0 * M_PI))) +
            IqSample(noise(random), noise(random));
    }
    BandSkim skim_band;
    skim_band.options.params.decoder = DecoderKind::Adaptive;
    IqSkim skim(skim_band, kRate, GetParam());
    const std::span<const IqSample> all(band);
    const size_t warm_up = static_cast<size_t>(5 * kRate);
    constexpr size_t kSlice = 4096;
    for (size_t start = 0; start < warm_up; start += kSlice)
        skim_iq(skim, all.subspan(start, kSlice));
    // Both tones need their channels before counting starts, or the making of a channel would be
    // counted as an allocation.
    ASSERT_EQ(skim_band.channels.size(), 2u);

    const long before = test::allocations_so_far();
    // Only whole slices are fed, as subspan must not reach past the end: 117 of them fit in the
    // remaining 480000 samples.
    for (size_t start = warm_up; start + kSlice <= all.size(); start += kSlice)
        skim_iq(skim, all.subspan(start, kSlice));
    EXPECT_EQ(test::allocations_so_far() - before, 0);
    EXPECT_EQ(skim_band.channels.size(), 2u);
}
INSTANTIATE_TEST_SUITE_P(OneAndTwoThreads, IqSkimAllocation, ::testing::Values(1, 2));

} // namespace
} // namespace velkor
