// Skimming a whole I/Q band on one core: 192 kHz with 100 stations at 12 to 40 WPM and 0 to
// 30 dB over the noise. Counters: x_realtime, peak_rss_mb (the process's, so run this alone
// with --benchmark_filter), the share of stations spotted at their offset ±20 Hz, spots where
// no station is, and the character error rate pooled over the stations 6 dB or more over the
// noise.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/iq_skim.h"
#include "simulator/iq_band.h"
#include "simulator/qso_text.h"
#include "simulator/score.h"
#include "simulator/skim_check.h"

namespace velkor {
namespace {

constexpr double kBandSeconds = 30.0;
constexpr float kSpotToleranceHz = 20.0f;

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void BM_IqSkim192k100(benchmark::State& state) {
    double spotted_share = 0.0;
    size_t ghosts = 0;
    simulator::PooledScore pooled;
    for (auto _ : state) {
        state.PauseTiming();
        BandSkim band;
        band.options.params = DecoderParams{};
        band.options.params.decoder = DecoderKind::Adaptive;
        std::vector<SkimLine> lines;
        band.on_line = [&](const SkimLine& line) { lines.push_back(line); };
        const simulator::IqBandSetup setup =
            simulator::spread_iq_band(100, 192000.0f, kBandSeconds, 0.0f, 30.0f, 7);
        simulator::IqBandGenerator generator(setup);
        std::vector<IqSample> block(1 << 16);
        state.ResumeTiming();
        IqSkim skim(band, generator.sample_rate());
        for (;;) {
            state.PauseTiming();
            const size_t count = generator.generate(block);
            state.ResumeTiming();
            if (count == 0) break;
            skim_iq(skim, std::span<const IqSample>(block).first(count));
        }
        finish_iq_skim(skim);
        state.PauseTiming();
        size_t spotted = 0;
        for (const auto& station : generator.references())
            spotted += simulator::spotted_at(band.spots, station, kSpotToleranceHz);
        spotted_share = static_cast<double>(spotted) / generator.references().size();
        const auto near = [&](float a, float b) { return std::fabs(a - b) <= kSpotToleranceHz; };
        ghosts = static_cast<size_t>(
            std::count_if(band.spots.begin(), band.spots.end(), [&](const HeardStation& spot) {
                return std::none_of(generator.references().begin(), generator.references().end(),
                                    [&](const auto& station) {
                                        return near(spot.frequency_hz, station.frequency_hz);
                                    });
            }));
        for (size_t i = 0; i < setup.stations.size(); ++i) {
            if (setup.stations[i].snr_db < 6.0f) continue;
            const auto& station = generator.references()[i];
            const std::string heard = simulator::text_heard(lines, station, kSpotToleranceHz);
            pooled.add(simulator::score_text(station.text, heard));
        }
        state.ResumeTiming();
    }
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBandSeconds, benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = peak_rss_mb();
    state.counters["spotted"] = spotted_share;
    state.counters["ghost_spots"] = static_cast<double>(ghosts);
    state.counters["cer_6db_up"] = pooled.character_error_rate();
}
BENCHMARK(BM_IqSkim192k100)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace velkor
