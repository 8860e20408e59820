// Rendering a band: each station keyed, toned, drifted and faded, then the noise, then the
// scaling that keeps every sample inside a 16-bit file.
#include "band.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace velkor::simulator {

namespace {

// Paths of the Rayleigh model: enough for a close to Gaussian complex gain.
constexpr size_t kRayleighPaths = 16;

// Each path arrives with its own Doppler shift (the spread times the cosine of a random
// angle) and phase; the complex gain is their normalised sum, mean power 1.
struct RayleighGain {
    std::array<std::complex<double>, kRayleighPaths> path{};
    std::array<std::complex<double>, kRayleighPaths> step{};

    RayleighGain(float rate_hz, float sample_rate, SeededRandom& random) {
        const double scale = 1.0 / std::sqrt(static_cast<double>(kRayleighPaths));
        for (size_t m = 0; m < kRayleighPaths; ++m) {
            const double angle = random.uniform(0.0, 2.0 * M_PI);
            const double doppler = rate_hz * std::cos(angle);
            path[m] = std::polar(scale, random.uniform(0.0, 2.0 * M_PI));
            step[m] = std::polar(1.0, 2.0 * M_PI * doppler / sample_rate);
        }
    }

    std::complex<double> next() {
        std::complex<double> sum = 0.0;
        for (size_t m = 0; m < kRayleighPaths; ++m) {
            sum += path[m];
            path[m] *= step[m];
        }
        return sum;
    }
};

// The gain swings between a crest and depth_db below it; the station's level is its mean
// power, as for Rayleigh fading.
struct SineFade {
    double depth_db;
    double radians_per_sample;
    double phase;
    double crest_gain;

    SineFade(double depth, double radians, double start_phase)
        : depth_db(depth), radians_per_sample(radians), phase(start_phase),
          crest_gain(1.0 / std::sqrt(mean_power(depth))) {}

    // The power gain is exp(-a (1 - cos phase)) with a = depth_db ln(10) / 20; its mean
    // over a cycle is exp(-a) I0(a).
    static double mean_power(double depth) {
        const double a = depth * std::log(10.0) / 20.0;
        return std::exp(-a) * std::cyl_bessel_i(0.0, a);
    }

    double next() {
        const double below = -0.5 * depth_db * (1.0 - std::cos(phase));
        phase += radians_per_sample;
        return crest_gain * std::pow(10.0, below / 20.0);
    }
};

double level_gain(float level_db) {
    return std::pow(10.0, static_cast<double>(level_db) / 20.0);
}

void add_station(const StationSetup& station, const KeyedText& keyed, SeededRandom& random,
                 float sample_rate, std::vector<float>& out) {
    const std::vector<float> envelope =
        key_envelope(keyed.marks, station.start_s, sample_rate, out.size());
    const double rate = sample_rate;
    const double amplitude = level_gain(station.level_db);
    const double drift_per_second =
        keyed.duration_s > 0.0 ? station.drift_hz / keyed.duration_s : 0.0;
    RayleighGain rayleigh(station.fading.rate_hz, sample_rate, random);
    SineFade sine{station.fading.depth_db, 2.0 * M_PI * station.fading.rate_hz / rate,
                  random.uniform(0.0, 2.0 * M_PI)};
    double phase = random.uniform(0.0, 2.0 * M_PI);
    // Only the station's own stretch of the band: in a long band most of it is silent.
    const size_t first =
        std::min(static_cast<size_t>(std::max(station.start_s, 0.0) * rate), out.size());
    const double last_s = station.start_s + keyed.duration_s + kEdgeSeconds;
    const size_t end = std::min(static_cast<size_t>(std::ceil(last_s * rate)) + 1, out.size());
    for (size_t i = first; i < end; ++i) {
        const double since_start =
            std::clamp(static_cast<double>(i) / rate - station.start_s, 0.0, keyed.duration_s);
        const double frequency = station.frequency_hz + drift_per_second * since_start;
        phase = std::fmod(phase + 2.0 * M_PI * frequency / rate, 2.0 * M_PI);
        // The fades run on through key-up, like the propagation they stand for.
        std::complex<double> gain = 1.0;
        if (station.fading.kind == FadingKind::Rayleigh) gain = rayleigh.next();
        if (station.fading.kind == FadingKind::Sine) gain = sine.next();
        if (envelope[i] == 0.0f) continue;
        // The tone is the imaginary part of gain * e^(j phase): sin(phase) without fading.
        const double tone = gain.real() * std::sin(phase) + gain.imag() * std::cos(phase);
        out[i] += static_cast<float>(amplitude * envelope[i] * tone);
    }
}

void add_noise(double sigma, uint32_t seed, std::vector<float>& out) {
    SeededRandom random(seed);
    for (float& sample : out) sample += static_cast<float>(sigma * random.gaussian());
}

void scale_to_peak(std::vector<float>& samples) {
    float peak = 0.0f;
    for (const float sample : samples) peak = std::max(peak, std::fabs(sample));
    if (peak == 0.0f) return;
    const float scale = kPeakLevel / peak;
    for (float& sample : samples) sample *= scale;
}

} // namespace

double noise_sigma_for(double snr_db, double amplitude, float sample_rate) {
    const double tone_power = amplitude * amplitude / 2.0;
    const double noise_in_band = tone_power / std::pow(10.0, snr_db / 10.0);
    const double variance = noise_in_band * (sample_rate / 2.0) / kNoiseBandwidthHz;
    return std::sqrt(variance);
}

SimulatedAudio simulate_band(const BandSetup& band) {
    SimulatedAudio audio;
    audio.sample_rate = band.sample_rate;
    std::vector<KeyedText> keyed;
    std::vector<SeededRandom> randoms;
    double end_s = 0.0;
    for (const StationSetup& station : band.stations) {
        SeededRandom random(station.seed);
        keyed.push_back(key_text(station.text, station.keying, random, station.max_seconds));
        randoms.push_back(random);
        const KeyedText& sent = keyed.back();
        end_s = std::max(end_s, station.start_s + sent.duration_s);
        audio.references.push_back({sent.text, station.frequency_hz, station.keying.wpm,
                                    station.start_s, station.start_s + sent.duration_s});
    }
    const double duration = band.duration_s > 0.0 ? band.duration_s : end_s + band.tail_s;
    audio.samples.assign(static_cast<size_t>(std::ceil(duration * band.sample_rate)), 0.0f);
    for (size_t s = 0; s < band.stations.size(); ++s)
        add_station(band.stations[s], keyed[s], randoms[s], band.sample_rate, audio.samples);
    if (band.snr_db)
        add_noise(noise_sigma_for(*band.snr_db, 1.0, band.sample_rate), band.noise_seed,
                  audio.samples);
    scale_to_peak(audio.samples);
    return audio;
}

} // namespace velkor::simulator
