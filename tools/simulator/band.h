// Simulated receiver audio: keyed stations on their tones, with drift and fading, summed over
// one white Gaussian noise floor, at any sample rate from 8000 to 48000 Hz.
//
// Signal-to-noise ratio, as used throughout the bench: the power of a station's tone at
// key-down and full level, A^2 / 2 for a sine of peak amplitude A, over the power of the
// noise that falls into a 2500 Hz bandwidth. The noise is white with variance sigma^2 spread
// evenly over 0 .. fs/2, so its power in 2500 Hz is sigma^2 * 2500 / (fs / 2):
//     SNR = (A^2 / 2) / (sigma^2 * 2500 / (fs / 2)).
// The same SNR therefore means the same signal in a receiver's 2500 Hz passband at every
// sample rate. A fading station's level is its mean power: full level on average, above it
// at the crests and below in the troughs (sinusoidal and Rayleigh fades alike).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyer.h"

namespace velkor::simulator {

constexpr float kNoiseBandwidthHz = 2500.0f;
// Every simulation is scaled so its largest sample has this magnitude: a 16-bit file of it
// never clips and its quietest parts stay far above the quantisation.
constexpr float kPeakLevel = 0.9f;

enum class FadingKind : uint8_t {
    None,
    Sine,
    Rayleigh, // the sum of 16 paths, each with its own Doppler shift within the spread
    // White complex Gaussian gain through a Gaussian filter: a Doppler power spectrum of
    // Gaussian shape, the spread being its two-sigma width.
    FilteredRayleigh,
};

struct Fading {
    FadingKind kind = FadingKind::None;
    // Sine: the level swings between a crest and `depth_db` below it, `rate_hz` times a
    // second, around a mean power of full level.
    float depth_db = 20.0f;
    // Rayleigh: the Doppler spread of the many paths, in Hz (how fast the fades come).
    float rate_hz = 0.15f;
};

// A transmitter whose tone jumps at each key-down and settles back exponentially.
struct Chirp {
    float jump_hz = 0.0f;    // offset at the start of every mark (either sign)
    float settle_s = 0.040f; // by then 5 % of the jump is left
};

struct StationSetup {
    std::string text; // keyed once, word by word (see key_text)
    Keying keying;
    float frequency_hz = 700.0f;      // tone at the start of the keying
    float drift_hz = 0.0f;            // linear change of the tone over the whole keying
    float drift_hz_per_minute = 0.0f; // and a steady drift on top, whatever the keying's length
    Chirp chirp;
    float level_db = 0.0f; // against the band's reference level (see BandSetup::snr_db)
    double start_s = 0.0;  // when the first mark begins, from the start of the audio
    // The keying stops before a word that would end later than this after start_s: a station
    // on from start_s to start_s + max_seconds. The station stops anyway when its text ends.
    double max_seconds = 1e9;
    Fading fading;
    uint32_t seed = 1; // the fist's variations and the fading
};

// Atmospheric noise on top of the white floor, its level against a station at 0 dB.
struct Impulses {
    float clicks_per_s = 0.0f;  // single sharp clicks of under a millisecond
    float crashes_per_s = 0.0f; // static crashes: bursts of noise of 30-300 ms, decaying
    float level_db = 20.0f;     // the loudest peaks, over the tone's peak amplitude
};

// A receiver between the band and the audio: its pass band, then an AGC with a fast attack
// (2 ms) and a slow recovery (0.3 s) that holds the loudest part of the audio at one level.
struct Receiver {
    float low_hz = 0.0f; // pass band edges; 0 and 0: no filter
    float high_hz = 0.0f;
    bool agc = false;
};

// Mains hum in the audio: a fundamental of 50 or 60 Hz and its harmonics, each weaker by its
// order (the rectifier's buzz reaches well into the CW tones).
struct Hum {
    float frequency_hz = 0.0f; // 0: no hum
    float level_db = 0.0f;     // the fundamental's amplitude over a station's at 0 dB
    uint32_t harmonics = 1;    // the fundamental counts as the first
};

// One sample that is not audio (huge, infinite or not a number), put into the finished audio,
// as a faulty file or driver would have it.
struct BadSample {
    double at_s = 0.0;
    float value = 0.0f;
};

struct BandSetup {
    std::vector<StationSetup> stations;
    // SNR of a station at level 0 dB; a station at level L dB has SNR snr_db + L.
    // Empty: no noise at all.
    std::optional<float> snr_db;
    float sample_rate = 11025.0f;
    // Length of the audio; 0: until the last station's keying has ended, plus `tail_s`.
    double duration_s = 0.0;
    double tail_s = 1.0;
    uint32_t noise_seed = 1;
    Impulses impulses; // into the receiver with the rest, from noise_seed
    Receiver receiver;
    Hum hum; // after the receiver, in the audio line
    std::optional<BadSample> bad_sample;
};

// What a station really sent: the reference its decoded text is scored against.
struct StationReference {
    std::string text;
    float frequency_hz = 0.0f; // at the start of the keying
    float wpm = 0.0f;          // character speed
    double start_s = 0.0;
    double end_s = 0.0;                  // end of the last mark
    std::vector<double> character_end_s; // from the start of the band, as KeyedText's
};

// What a station keyed from `start_s` on, as its reference.
StationReference station_reference(const KeyedText& keyed, float frequency_hz, float wpm,
                                   double start_s);

struct SimulatedAudio {
    std::vector<float> samples; // peak magnitude kPeakLevel (unless silent)
    float sample_rate = 0.0f;
    std::vector<StationReference> references; // in the order of BandSetup::stations
};

SimulatedAudio simulate_band(const BandSetup& band);

// Noise standard deviation that gives `snr_db` for a tone of peak amplitude `amplitude`.
double noise_sigma_for(double snr_db, double amplitude, float sample_rate);

} // namespace velkor::simulator
