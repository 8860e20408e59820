// Keyed complex tones summed over complex noise, one block at a time.
#include "iq_band.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "qso_text.h"

namespace velkor::simulator {

namespace {

// 32768 frames of 8 bytes each, so write_iq_wav holds 256 KiB of samples however long the band is.
constexpr size_t kWriteFrames = 1 << 15;

// Shifting out the low byte first gives the little-endian order of a RIFF header on a host of
// either byte order.
void put_u32(std::FILE* out, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    std::fwrite(bytes, 1, 4, out);
}

void put_u16(std::FILE* out, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    std::fwrite(bytes, 1, 2, out);
}

} // namespace

IqBandGenerator::IqBandGenerator(const IqBandSetup& setup)
    : sample_rate_(setup.sample_rate), noise_sigma_(setup.noise_sigma), noise_(setup.noise_seed),
      total_(static_cast<size_t>(setup.duration_s * setup.sample_rate)) {
    const double rate = setup.sample_rate;
    // The header's SNR formula solved for A: with sigma 0.01 at 48000 Hz, the noise in 2500 Hz is
    // 5.2e-6, so a 20 dB station gets A^2 = 5.2e-4, an amplitude of about 0.023.
    const double noise_in_band =
        static_cast<double>(setup.noise_sigma) * setup.noise_sigma * kNoiseBandwidthHz / rate;
    for (const IqStationSetup& station : setup.stations) {
        // A generator of its own keeps a station's fist and starting phase independent of the
        // other stations. The keying draws first, so the phase below depends on how many draws the
        // keying took.
        SeededRandom random(station.seed);
        Station made;
        made.keyed = key_text(station.text, station.keying, random, station.max_seconds);
        made.start_s = station.start_s;
        made.amplitude = std::sqrt(std::pow(10.0, station.snr_db / 10.0) * noise_in_band);
        made.phasor = std::polar(1.0, random.uniform(0.0, 2.0 * M_PI));
        made.step = std::polar(1.0, 2.0 * M_PI * station.offset_hz / rate);
        references_.push_back(
            station_reference(made.keyed, station.offset_hz, station.keying.wpm, station.start_s));
        stations_.push_back(std::move(made));
    }
}

// Noise generator, phasors and done_ carry over from call to call, so consecutive blocks join into
// one band. Once total_ is reached it returns 0, which ends the loop in write_iq_wav.
size_t IqBandGenerator::generate(std::span<std::complex<float>> out) {
    const size_t count = std::min(out.size(), total_ - done_);
    // Two independent parts of power sigma^2 / 2 add up to the sigma^2 the amplitudes were set
    // against.
    const double sigma = noise_sigma_ / std::sqrt(2.0); // per part, I and Q
    for (size_t i = 0; i < count; ++i)
        out[i] = {static_cast<float>(sigma * noise_.gaussian()),
                  static_cast<float>(sigma * noise_.gaussian())};
    const double block_start_s = static_cast<double>(done_) / sample_rate_;
    for (Station& station : stations_) {
        // The start is given relative to this block and goes negative once the station is on the
        // air: 1.5 s seen from a block at 2 s is -0.5 s.
        const std::vector<float> envelope =
            key_envelope(station.keyed.marks, station.start_s - block_start_s, sample_rate_, count);
        for (size_t i = 0; i < count; ++i) {
            if (envelope[i] != 0.0f) {
                const std::complex<double> tone = station.amplitude * envelope[i] * station.phasor;
                out[i] += std::complex<float>(static_cast<float>(tone.real()),
                                              static_cast<float>(tone.imag()));
            }
            // Turns through key-up samples too, so each mark resumes the phase of an uninterrupted
            // carrier.
            station.phasor *= station.step;
        }
        station.phasor /= std::abs(station.phasor); // no creeping level over a long band
    }
    done_ += count;
    return count;
}

// Needs a generator nothing has been drawn from yet, since the sizes in the header count the whole
// band.
bool write_iq_wav(const std::filesystem::path& path, IqBandGenerator& generator) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const uint32_t data_bytes = static_cast<uint32_t>(generator.total_samples() * 8);
    const auto rate = static_cast<uint32_t>(std::lround(generator.sample_rate()));
    std::fwrite("RIFF", 1, 4, out);
    // The 36 bytes are what follows this field ahead of the samples: 4 for WAVE, 8 + 16 for the
    // format chunk, 8 for the data chunk's header.
    put_u32(out, 36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, out);
    put_u32(out, 16);
    put_u16(out, 3); // IEEE float
    put_u16(out, 2);
    put_u32(out, rate);
    put_u32(out, rate * 8);
    put_u16(out, 8);
    put_u16(out, 32);
    std::fwrite("data", 1, 4, out);
    put_u32(out, data_bytes);
    std::vector<std::complex<float>> block(kWriteFrames);
    while (const size_t count = generator.generate(block))
        std::fwrite(block.data(), sizeof(std::complex<float>), count, out); // I then Q
    // The error flag sticks, so one test covers all the writes above. fclose flushes what is still
    // buffered and can fail itself, so it comes first in the condition and runs in either case.
    const bool written = std::ferror(out) == 0;
    return std::fclose(out) == 0 && written;
}

IqBandSetup spread_iq_band(size_t count, float sample_rate, double duration_s, float low_db,
                           float high_db, uint32_t seed) {
    SeededRandom random(seed);
    IqBandSetup band;
    band.sample_rate = sample_rate;
    band.duration_s = duration_s;
    band.noise_seed = random.fork();
    // Leaves 6 % free at each edge: 48000 Hz keeps 42240. Each station sits in the middle of its
    // equal slot, so four of them start at -15840 Hz and stand 10560 Hz apart.
    const float usable = sample_rate * (1.0f - 2.0f * 0.06f);
    for (size_t i = 0; i < count; ++i) {
        IqStationSetup station;
        station.offset_hz =
            -0.5f * usable + usable * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        station.keying.wpm = static_cast<float>(random.uniform(12.0, 40.0));
        station.snr_db = static_cast<float>(random.uniform(low_db, high_db));
        station.start_s = random.uniform(0.0, 2.0);
        // The last mark ends at least a second before the band does. In a band too short for that
        // the limit is negative and the station keys nothing.
        station.max_seconds = duration_s - station.start_s - 1.0;
        station.seed = random.fork();
        station.text = calling_text(random_callsign(random), random,
                                    static_cast<size_t>(duration_s * station.keying.wpm + 100.0));
        band.stations.push_back(std::move(station));
    }
    return band;
}

} // namespace velkor::simulator
