// A simulated I/Q band, as an SDR records it: keyed stations at their offsets from the centre
// over complex white Gaussian noise, generated a block at a time so a long wide band needs no
// memory of its length.
//
// Signal-to-noise ratio, as for audio: a station's tone power at key-down, A^2 for a complex
// tone of amplitude A, over the power of the noise that falls into 2500 Hz. The complex noise
// of power sigma^2 spreads evenly over the whole rate fs, so
//     SNR = A^2 / (sigma^2 * 2500 / fs).
#pragma once

#include <complex>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "band.h"
#include "keyer.h"

namespace velkor::simulator {

struct IqStationSetup {
    std::string text; // keyed once, word by word
    Keying keying;
    float offset_hz = 0.0f; // from the band's centre, negative below it
    float snr_db = 20.0f;
    double start_s = 0.0;
    double max_seconds = 1e9; // as StationSetup's
    uint32_t seed = 1;
};

struct IqBandSetup {
    std::vector<IqStationSetup> stations;
    float sample_rate = 48000.0f;
    double duration_s = 30.0;
    float noise_sigma = 0.01f; // the complex noise's RMS; the stations are set against it
    uint32_t noise_seed = 1;
};

class IqBandGenerator {
public:
    explicit IqBandGenerator(const IqBandSetup& setup);

    float sample_rate() const { return sample_rate_; }
    size_t total_samples() const { return total_; }
    size_t samples_done() const { return done_; }
    // What each station really keyed, offsets as frequency_hz, in the setup's order.
    const std::vector<StationReference>& references() const { return references_; }

    // Fills `out` with the next samples (fewer at the end); returns how many.
    size_t generate(std::span<std::complex<float>> out);

private:
    struct Station {
        KeyedText keyed;
        double start_s = 0.0;
        double amplitude = 0.0;
        std::complex<double> phasor;
        std::complex<double> step;
    };
    std::vector<Station> stations_;
    std::vector<StationReference> references_;
    float sample_rate_ = 0.0f;
    float noise_sigma_ = 0.0f;
    SeededRandom noise_;
    size_t total_ = 0;
    size_t done_ = 0;
};

// Writes the whole band as a stereo 32-bit float WAV file, I left and Q right; false when the
// file cannot be written.
bool write_iq_wav(const std::filesystem::path& path, IqBandGenerator& generator);

// `count` stations spread evenly over the band (its edges left out), 12 to 40 WPM, `low_db`
// to `high_db` over the noise, each keying from the start for the whole duration.
IqBandSetup spread_iq_band(size_t count, float sample_rate, double duration_s, float low_db,
                           float high_db, uint32_t seed);

} // namespace velkor::simulator
