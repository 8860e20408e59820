// Rendering a band: each station keyed, toned, drifted and faded, then the noise, then the
// scaling that keeps every sample inside a 16-bit file.
#include "band.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <vector>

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

// White complex Gaussian gain (mean power 1) at a control rate of 40 steps per hertz of
// spread, through a Gaussian filter whose power response is exp(-f^2 / (2 sigma^2)) with
// sigma half the spread; read between its steps by linear interpolation.
class FilteredRayleighGain {
public:
    FilteredRayleighGain(float spread_hz, float sample_rate, size_t sample_count,
                         SeededRandom& random)
        : step_(std::max(40.0 * spread_hz, 10.0) / sample_rate) {
        const double control_rate = step_ * sample_rate;
        // |H(f)| = exp(-f^2 / (4 sigma^2)) is a Gaussian of this deviation in time (seconds).
        const double sigma_hz = 0.5 * std::max(static_cast<double>(spread_hz), 1e-3);
        const double tau = control_rate / (2.0 * M_PI * std::sqrt(2.0) * sigma_hz);
        const auto half = static_cast<ptrdiff_t>(std::ceil(4.0 * tau));
        std::vector<double> taps;
        double energy = 0.0;
        for (ptrdiff_t k = -half; k <= half; ++k) {
            taps.push_back(std::exp(-0.5 * static_cast<double>(k * k) / (tau * tau)));
            energy += taps.back() * taps.back();
        }
        for (double& tap : taps) tap /= std::sqrt(energy);
        const size_t count = static_cast<size_t>(static_cast<double>(sample_count) * step_) + 2;
        std::vector<std::complex<double>> white(count + taps.size());
        for (std::complex<double>& value : white)
            value = std::sqrt(0.5) * std::complex<double>(random.gaussian(), random.gaussian());
        track_.assign(count, 0.0);
        for (size_t n = 0; n < count; ++n)
            for (size_t k = 0; k < taps.size(); ++k) track_[n] += taps[k] * white[n + k];
    }

    // The gain at sample `index` of the stretch it was made for.
    std::complex<double> at(size_t index) const {
        const double position = static_cast<double>(index) * step_;
        const size_t n = std::min(static_cast<size_t>(position), track_.size() - 2);
        const double share = position - static_cast<double>(n);
        return track_[n] * (1.0 - share) + track_[n + 1] * share;
    }

private:
    double step_; // control steps per audio sample
    std::vector<std::complex<double>> track_;
};

// The tone's offset from a chirp: the jump at each key-down, decaying with a time constant of
// a third of the settling time.
class ChirpOffset {
public:
    ChirpOffset(const Chirp& chirp, const std::vector<Mark>& marks)
        : chirp_(chirp), marks_(marks) {}

    // `since_start` runs forward from the start of the keying.
    double at(double since_start) {
        if (chirp_.jump_hz == 0.0f) return 0.0;
        while (next_ < marks_.size() && marks_[next_].start_s <= since_start) ++next_;
        if (next_ == 0) return 0.0;
        const double since_key_down = since_start - marks_[next_ - 1].start_s;
        const double time_constant = std::max(static_cast<double>(chirp_.settle_s), 1e-4) / 3.0;
        return chirp_.jump_hz * std::exp(-since_key_down / time_constant);
    }

private:
    Chirp chirp_;
    const std::vector<Mark>& marks_;
    size_t next_ = 0;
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
        (keyed.duration_s > 0.0 ? station.drift_hz / keyed.duration_s : 0.0) +
        station.drift_hz_per_minute / 60.0;
    RayleighGain rayleigh(station.fading.rate_hz, sample_rate, random);
    SineFade sine{station.fading.depth_db, 2.0 * M_PI * station.fading.rate_hz / rate,
                  random.uniform(0.0, 2.0 * M_PI)};
    double phase = random.uniform(0.0, 2.0 * M_PI);
    ChirpOffset chirp(station.chirp, keyed.marks);
    // Only the station's own stretch of the band: in a long band most of it is silent.
    const size_t first =
        std::min(static_cast<size_t>(std::max(station.start_s, 0.0) * rate), out.size());
    const double last_s = station.start_s + keyed.duration_s + kEdgeSeconds;
    const size_t end = std::min(static_cast<size_t>(std::ceil(last_s * rate)) + 1, out.size());
    std::optional<FilteredRayleighGain> filtered;
    if (station.fading.kind == FadingKind::FilteredRayleigh)
        filtered.emplace(station.fading.rate_hz, sample_rate, end - first, random);
    for (size_t i = first; i < end; ++i) {
        const double since_start =
            std::clamp(static_cast<double>(i) / rate - station.start_s, 0.0, keyed.duration_s);
        const double frequency =
            station.frequency_hz + drift_per_second * since_start + chirp.at(since_start);
        phase = std::fmod(phase + 2.0 * M_PI * frequency / rate, 2.0 * M_PI);
        // The fades run on through key-up, like the propagation they stand for.
        std::complex<double> gain = 1.0;
        if (station.fading.kind == FadingKind::Rayleigh) gain = rayleigh.next();
        if (station.fading.kind == FadingKind::Sine) gain = sine.next();
        if (filtered) gain = filtered->at(i - first);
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

// Each impulse is drawn up to this far below the loudest.
constexpr double kImpulseRangeDb = 20.0;

void add_click(double amplitude, float sample_rate, size_t at, std::vector<float>& out) {
    // A sharp spike that dies away within a millisecond: energy over the whole audio band.
    const double decay = 0.0002 * sample_rate;
    for (size_t n = 0; at + n < out.size() && static_cast<double>(n) < 5.0 * decay; ++n)
        out[at + n] += static_cast<float>(amplitude * std::exp(-static_cast<double>(n) / decay));
}

void add_crash(double amplitude, double length_s, float sample_rate, size_t at,
               SeededRandom& random, std::vector<float>& out) {
    const double rise = 0.002 * sample_rate;
    const double decay = length_s / 3.0 * sample_rate;
    for (size_t n = 0; at + n < out.size() && static_cast<double>(n) < rise + 3.0 * decay; ++n) {
        const double t = static_cast<double>(n);
        const double envelope = t < rise ? t / rise : std::exp(-(t - rise) / decay);
        out[at + n] += static_cast<float>(amplitude * envelope * random.gaussian());
    }
}

// Clicks and crashes arrive at random (Poisson) times, each at its own level.
void add_impulses(const Impulses& impulses, float sample_rate, uint32_t seed,
                  std::vector<float>& out) {
    SeededRandom random(seed ^ 0x51ED270Bu);
    const double duration = static_cast<double>(out.size()) / sample_rate;
    const auto level = [&] {
        return level_gain(impulses.level_db) *
               std::pow(10.0, -random.uniform(0.0, kImpulseRangeDb) / 20.0);
    };
    const auto sample_at = [&](double t) { return static_cast<size_t>(t * sample_rate); };
    if (impulses.clicks_per_s > 0.0f)
        for (double t = -std::log(random.uniform()) / impulses.clicks_per_s; t < duration;
             t += -std::log(random.uniform()) / impulses.clicks_per_s)
            add_click((random.below(2) == 0 ? -1.0 : 1.0) * level(), sample_rate, sample_at(t),
                      out);
    if (impulses.crashes_per_s > 0.0f)
        for (double t = -std::log(random.uniform()) / impulses.crashes_per_s; t < duration;
             t += -std::log(random.uniform()) / impulses.crashes_per_s)
            add_crash(level(), random.uniform(0.03, 0.3), sample_rate, sample_at(t), random, out);
}

// A second-order section of the bilinear transform (a1, a2 with the sign of the difference
// equation y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2).
struct Section {
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

Section butterworth_section(double cutoff_hz, double q, float sample_rate, bool high_pass) {
    const double w = 2.0 * M_PI * cutoff_hz / sample_rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    const double b1 = high_pass ? -(1.0 + c) : 1.0 - c;
    return {0.5 * std::fabs(b1) / a0, b1 / a0, 0.5 * std::fabs(b1) / a0, -2.0 * c / a0,
            (1.0 - alpha) / a0};
}

// Eighth-order Butterworth high-pass at the low edge and low-pass at the high edge: skirts
// of 48 dB an octave, near a receiver's crystal or mechanical filter.
void receiver_filter(const Receiver& receiver, float sample_rate, std::vector<float>& samples) {
    constexpr std::array<double, 4> kQ = {0.5097956, 0.6013449, 0.8999762, 2.5629154};
    std::vector<Section> sections;
    for (const double q : kQ) {
        sections.push_back(butterworth_section(receiver.low_hz, q, sample_rate, true));
        sections.push_back(butterworth_section(receiver.high_hz, q, sample_rate, false));
    }
    for (float& sample : samples) {
        double x = sample;
        for (Section& section : sections) x = section.process(x);
        sample = static_cast<float>(x);
    }
}

// Peak-following AGC: the gain drops within a couple of milliseconds of a louder sound and
// recovers exponentially.
void receiver_agc(float sample_rate, std::vector<float>& samples) {
    const double attack = 1.0 - std::exp(-1.0 / (0.002 * sample_rate));
    const double recovery = std::exp(-1.0 / (0.3 * sample_rate));
    double peak = 0.0;
    for (float& sample : samples) {
        const double magnitude = std::fabs(sample);
        if (magnitude > peak)
            peak += attack * (magnitude - peak);
        else
            peak *= recovery;
        sample = static_cast<float>(sample / std::max(peak, 1e-9));
    }
}

void add_hum(const Hum& hum, float sample_rate, std::vector<float>& samples) {
    if (hum.frequency_hz <= 0.0f) return;
    const double amplitude = std::pow(10.0, hum.level_db / 20.0);
    for (uint32_t order = 1; order <= hum.harmonics; ++order) {
        const double step = 2.0 * std::numbers::pi * hum.frequency_hz * order / sample_rate;
        const double level = amplitude / order;
        for (size_t n = 0; n < samples.size(); ++n)
            samples[n] += static_cast<float>(level * std::sin(step * static_cast<double>(n)));
    }
}

void put_bad_sample(const std::optional<BadSample>& bad, float sample_rate,
                    std::vector<float>& samples) {
    if (!bad) return;
    const auto index = static_cast<size_t>(bad->at_s * sample_rate);
    if (index < samples.size()) samples[index] = bad->value;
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

StationReference station_reference(const KeyedText& keyed, float frequency_hz, float wpm,
                                   double start_s) {
    StationReference reference{
        keyed.text, frequency_hz, wpm, start_s, start_s + keyed.duration_s, keyed.character_end_s};
    for (double& end_s : reference.character_end_s) end_s += start_s;
    return reference;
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
        audio.references.push_back(
            station_reference(sent, station.frequency_hz, station.keying.wpm, station.start_s));
    }
    const double duration = band.duration_s > 0.0 ? band.duration_s : end_s + band.tail_s;
    audio.samples.assign(static_cast<size_t>(std::ceil(duration * band.sample_rate)), 0.0f);
    for (size_t s = 0; s < band.stations.size(); ++s)
        add_station(band.stations[s], keyed[s], randoms[s], band.sample_rate, audio.samples);
    if (band.snr_db)
        add_noise(noise_sigma_for(*band.snr_db, 1.0, band.sample_rate), band.noise_seed,
                  audio.samples);
    add_impulses(band.impulses, band.sample_rate, band.noise_seed, audio.samples);
    if (band.receiver.high_hz > band.receiver.low_hz)
        receiver_filter(band.receiver, band.sample_rate, audio.samples);
    if (band.receiver.agc) receiver_agc(band.sample_rate, audio.samples);
    add_hum(band.hum, band.sample_rate, audio.samples);
    scale_to_peak(audio.samples);
    put_bad_sample(band.bad_sample, band.sample_rate, audio.samples);
    return audio;
}

} // namespace velkor::simulator
