// Skimming a whole I/Q band on one, two and four threads (the argument): 192 kHz with 100
// stations at 12 to 40 WPM and 0 to 30 dB over the noise. Counters: x_realtime, peak_rss_mb
// (the process's, so run this alone with --benchmark_filter), the share of stations spotted
// at their offset ±20 Hz, spots where no station is, the character error rate pooled over the
// stations 6 dB or more over the noise, and how long after its last mark each character
// copied comes out of the skim (the band's time, from the simulator's record of the keying):
// at most, at the 99th percentile, the share later than a second, and at most once a
// station's channel is running (its first characters come out only when it is found).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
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
// A decoded character is matched to one of the next few the station sent.
constexpr size_t kMatchLookahead = 4;

// A piece of text as a channel gave it, and when: the band time of the input taken so far.
struct Emitted {
    float frequency_hz = 0.0f;
    std::string text;
    double at_s = 0.0;
};

// The characters of a text, spaces left out, a prosign ("<AR>") one character.
std::vector<std::string> characters_of(const std::string& text) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        const size_t close = text[i] == '<' ? text.find('>', i) : std::string::npos;
        const size_t length = close == std::string::npos ? 1 : close - i + 1;
        characters.push_back(text.substr(i, length));
        i += length - 1;
    }
    return characters;
}

// Seconds from the end of each character sent to when it came out, for those copied.
struct Latencies {
    std::vector<double> all;
    // Only the characters keyed after the station's channel first gave text: those before
    // come out of the seconds the channel is rewound over when it is found.
    std::vector<double> live;
};

// Each decoded character near the station's frequency is matched to the first equal one
// among the next few sent.
void add_latencies(const std::vector<Emitted>& emitted, const simulator::StationReference& station,
                   Latencies& latencies) {
    const std::vector<std::string> sent = characters_of(station.text);
    if (sent.size() != station.character_end_s.size()) return; // not a text the keyer timed
    size_t next = 0;
    std::optional<double> found_s; // when the station's channel first gave text
    for (const Emitted& piece : emitted) {
        if (std::fabs(piece.frequency_hz - station.frequency_hz) > kSpotToleranceHz) continue;
        if (!found_s) found_s = piece.at_s;
        for (const std::string& character : characters_of(piece.text)) {
            const size_t last = std::min(sent.size(), next + kMatchLookahead);
            for (size_t k = next; k < last; ++k) {
                if (sent[k] != character) continue;
                const double latency = piece.at_s - station.character_end_s[k];
                latencies.all.push_back(latency);
                if (station.character_end_s[k] > *found_s) latencies.live.push_back(latency);
                next = k + 1;
                break;
            }
        }
    }
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void BM_IqSkim192k100(benchmark::State& state) {
    double spotted_share = 0.0;
    size_t ghosts = 0;
    simulator::PooledScore pooled;
    Latencies latencies;
    const size_t threads = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BandSkim band;
        band.options.params = DecoderParams{};
        band.options.params.decoder = DecoderKind::Adaptive;
        std::vector<SkimLine> lines;
        band.on_line = [&](const SkimLine& line) { lines.push_back(line); };
        std::vector<Emitted> emitted;
        const IqSkim* running = nullptr;
        band.on_text = [&](const SkimmerChannel& channel, const std::string& text) {
            emitted.push_back({channel.decoder.frequency_hz(), text,
                               static_cast<double>(running->input_frames) / 192000.0});
        };
        const simulator::IqBandSetup setup =
            simulator::spread_iq_band(100, 192000.0f, kBandSeconds, 0.0f, 30.0f, 7);
        simulator::IqBandGenerator generator(setup);
        std::vector<IqSample> block(1 << 16);
        state.ResumeTiming();
        IqSkim skim(band, generator.sample_rate(), threads);
        running = &skim;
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
        latencies = {};
        for (const auto& station : generator.references())
            add_latencies(emitted, station, latencies);
        state.ResumeTiming();
    }
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBandSeconds, benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = peak_rss_mb();
    state.counters["spotted"] = spotted_share;
    state.counters["ghost_spots"] = static_cast<double>(ghosts);
    state.counters["cer_6db_up"] = pooled.character_error_rate();
    std::sort(latencies.all.begin(), latencies.all.end());
    std::sort(latencies.live.begin(), latencies.live.end());
    if (!latencies.all.empty() && !latencies.live.empty()) {
        state.counters["latency_max_s"] = latencies.all.back();
        state.counters["latency_p99_s"] = latencies.all[latencies.all.size() * 99 / 100];
        const auto late = std::count_if(latencies.all.begin(), latencies.all.end(),
                                        [](double seconds) { return seconds > 1.0; });
        state.counters["late_share"] = static_cast<double>(late) / latencies.all.size();
        state.counters["latency_live_max_s"] = latencies.live.back();
    }
}
BENCHMARK(BM_IqSkim192k100)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
} // namespace velkor
