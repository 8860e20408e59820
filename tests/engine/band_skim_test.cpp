// Whole-band skimming of a simulated busy band, from a WAV file on disk: who was there, on
// which frequency, and what each station sent.
#include "engine/band_skim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simulator/score.h"
#include "simulator/simulation_files.h"
#include "simulator/skim_band.h"
#include "store/settings_mapping.h"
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
    std::vector<SkimSpot> spots;
};

BandResult skim_simulated_band(float snr_db) {
    const test::TempDir dir;
    BandResult result;
    result.audio =
        simulator::simulate_band(simulator::skim_band(kBandSeconds, snr_db, 8000.0f, 11));
    EXPECT_FALSE(simulator::write_audio(dir / "band.wav", result.audio));
    BandSkim skim;
    skim.options.params = default_engine_settings().params;
    skim.on_line = [&](const SkimLine& line) { result.lines.push_back(line); };
    EXPECT_FALSE(skim_wav_file(dir / "band.wav", skim));
    result.spots = std::move(skim.spots);
    return result;
}

// The callsign a station called CQ with: the word after "CQ CQ DE".
std::string call_of(const simulator::StationReference& station) {
    const size_t at = station.text.find("DE ") + 3;
    return station.text.substr(at, station.text.find(' ', at) - at);
}

bool spotted(const BandResult& band, const simulator::StationReference& station) {
    for (const SkimSpot& spot : band.spots)
        if (spot.call == call_of(station) &&
            std::fabs(spot.frequency_hz - station.frequency_hz) <= kSpotToleranceHz)
            return true;
    return false;
}

// Every line heard on the station's tone, in time order.
std::string text_heard(const BandResult& band, const simulator::StationReference& station) {
    std::string text;
    for (const SkimLine& line : band.lines)
        if (std::fabs(line.frequency_hz - station.frequency_hz) <= kLineToleranceHz)
            text += line.text + " ";
    return text;
}

// Callsigns found at their frequency; each station's character error rate printed.
size_t stations_spotted(const BandResult& band) {
    size_t found = 0;
    for (const simulator::StationReference& station : band.audio.references) {
        const simulator::TextScore score =
            simulator::score_text(station.text, text_heard(band, station));
        const double cer = static_cast<double>(score.character_errors) /
                           std::max<size_t>(score.reference_characters, 1);
        std::printf("%-10s %7.1f Hz %4.1f WPM  %s  CER %5.1f %%\n", call_of(station).c_str(),
                    static_cast<double>(station.frequency_hz), static_cast<double>(station.wpm),
                    spotted(band, station) ? "spotted" : "MISSED ", 100.0 * cer);
        found += spotted(band, station);
    }
    return found;
}

TEST(BandSkim, TwentyStationsAtTenDecibelsAreSpottedAndCopied) {
    const BandResult band = skim_simulated_band(10.0f);
    ASSERT_EQ(band.audio.references.size(), simulator::kSkimBandStations);
    EXPECT_GE(stations_spotted(band), 19u);
    // Each station's text within 3 % character errors, stations that come late or leave
    // early included. The close pair is the exception: peaks 40 Hz apart are one signal to
    // the skimmer, so while both send they share one channel and neither copies cleanly.
    for (size_t i = 0; i < band.audio.references.size(); ++i) {
        const simulator::StationReference& station = band.audio.references[i];
        if (i == 5 || i == simulator::kSkimBandStations - 1) continue;
        SCOPED_TRACE(call_of(station));
        const simulator::TextScore score =
            simulator::score_text(station.text, text_heard(band, station));
        EXPECT_LE(static_cast<double>(score.character_errors),
                  0.03 * static_cast<double>(score.reference_characters));
    }
}

TEST(BandSkim, FifteenOfTwentyStationsAreSpottedAtZeroDecibels) {
    const BandResult band = skim_simulated_band(0.0f);
    EXPECT_GE(stations_spotted(band), 15u);
}

} // namespace
} // namespace velkor
