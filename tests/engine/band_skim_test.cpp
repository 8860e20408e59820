// Whole-band skimming of a simulated busy band, from a WAV file on disk: who was there, on
// which frequency, and what each station sent.
#include "engine/band_skim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "simulator/qso_text.h"
#include "simulator/score.h"
#include "simulator/simulation_files.h"
#include "simulator/skim_band.h"
#include "simulator/skim_check.h"
#include "sources/wav_file_source.h"
#include "test_support.h"

namespace velkor {
namespace {

// Three minutes keep the run short under the sanitizers; the benchmark skims ten.
constexpr double kBandSeconds = 180.0;
constexpr float kSpotToleranceHz = 10.0f;
// Lines within this of a station's tone are its text: under half the close pair's spacing.
constexpr float kLineToleranceHz = 15.0f;

struct BandResult {
    simulator::SimulatedAudio audio;
    std::vector<SkimLine> lines;
    HeardList spots;
};

BandResult skim_simulated_band(float snr_db, DecoderKind decoder = DecoderKind::Classic) {
    const test::TempDir dir;
    BandResult result;
    result.audio =
        simulator::simulate_band(simulator::skim_band(kBandSeconds, snr_db, 8000.0f, 11));
    EXPECT_FALSE(simulator::write_audio(dir / "band.wav", result.audio));
    BandSkim skim;
    skim.options.params = DecoderParams{};
    skim.options.params.decoder = decoder;
    skim.on_line = [&](const SkimLine& line) { result.lines.push_back(line); };
    Result<WavFileSource> source = open_wav_file_source(dir / "band.wav");
    EXPECT_TRUE(source.ok()) << source.error;
    if (source.ok()) {
        EXPECT_FALSE(skim_source(skim, *source.value));
    }
    result.spots = std::move(skim.spots);
    return result;
}

bool spotted(const BandResult& band, const simulator::StationReference& station) {
    return simulator::spotted_at(band.spots, station, kSpotToleranceHz);
}

// Every line heard on the station's tone, in time order.
std::string text_heard(const BandResult& band, const simulator::StationReference& station) {
    return simulator::text_heard(band.lines, station, kLineToleranceHz);
}

// Callsigns found at their frequency; each station's character error rate printed.
size_t stations_spotted(const BandResult& band) {
    size_t found = 0;
    for (const simulator::StationReference& station : band.audio.references) {
        const simulator::TextScore score =
            simulator::score_text(station.text, text_heard(band, station));
        const double cer = static_cast<double>(score.character_errors) /
                           std::max<size_t>(score.reference_characters, 1);
        std::printf("%-10s %7.1f Hz %4.1f WPM  %s  CER %5.1f %%\n",
                    simulator::calling_call(station.text).c_str(),
                    static_cast<double>(station.frequency_hz), static_cast<double>(station.wpm),
                    spotted(band, station) ? "spotted" : "MISSED ", 100.0 * cer);
        found += spotted(band, station);
    }
    return found;
}

// Each station's text within 3 % character errors, its first characters and stations that
// come late or leave early included, except the stations at the indices given.
void expect_each_station_copied(const BandResult& band, std::initializer_list<size_t> except) {
    for (size_t i = 0; i < band.audio.references.size(); ++i) {
        if (std::find(except.begin(), except.end(), i) != except.end()) continue;
        const simulator::StationReference& station = band.audio.references[i];
        SCOPED_TRACE(simulator::calling_call(station.text));
        const simulator::TextScore score =
            simulator::score_text(station.text, text_heard(band, station));
        EXPECT_LE(static_cast<double>(score.character_errors),
                  0.03 * static_cast<double>(score.reference_characters));
    }
}

// Stations 5 and 19 are the close pair: peaks 40 Hz apart are one signal to the skimmer, so
// while both send they share one channel, and 19, which calls CQ only while 5 sends, is never
// spotted.
constexpr size_t kPairFirst = 5;
constexpr size_t kPairSecond = simulator::kSkimBandStations - 1;

TEST(BandSkim, TwentyStationsAtTenDecibelsAreSpottedAndCopied) {
    const BandResult band = skim_simulated_band(10.0f);
    ASSERT_EQ(band.audio.references.size(), simulator::kSkimBandStations);
    EXPECT_GE(stations_spotted(band), 19u);
    // The classic channel's pass band holds both of the pair: neither copies cleanly.
    expect_each_station_copied(band, {kPairFirst, kPairSecond});
}

TEST(BandSkim, TheAdaptiveDecoderCopiesTheStrongerOfTheClosePairToo) {
    const BandResult band = skim_simulated_band(10.0f, DecoderKind::Adaptive);
    EXPECT_GE(stations_spotted(band), 19u);
    // Its matched filter, one dot long, rejects a tone 40 Hz away.
    expect_each_station_copied(band, {kPairSecond});
}

TEST(BandSkim, FifteenOfTwentyStationsAreSpottedAtZeroDecibels) {
    const BandResult band = skim_simulated_band(0.0f);
    EXPECT_GE(stations_spotted(band), 15u);
}

} // namespace
} // namespace velkor
