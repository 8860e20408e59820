// The wideband channelizer's speed, in multiples of real time (x_realtime), at the two band
// widths the skimmer is built for, against one made of the DSP library's blocks.
#include <benchmark/benchmark.h>

#include <complex>
#include <random>
#include <span>
#include <vector>

#include <liquid/liquid.h>

#include "dsp/wideband_channelizer.h"

namespace velkor {
namespace {

using Sample = std::complex<float>;

// Each channel with the library's blocks: an oscillator at the input rate, a decimating
// low-pass that keeps aliases off the channel, then the sharp channel filter at the
// output rate.
class LibraryChannelizer {
public:
    explicit LibraryChannelizer(float input_rate_hz)
        : rate_hz_(input_rate_hz), decimation_(static_cast<unsigned>(input_rate_hz / 11025.0f)) {
        const float output_rate = rate_hz_ / static_cast<float>(decimation_);
        const float transition = 0.8f * (kChannelStopHz - kChannelPassHz) / output_rate;
        taps_.resize(estimate_req_filter_len(transition, kChannelRejectionDb));
        liquid_firdes_kaiser(static_cast<unsigned>(taps_.size()),
                             0.5f * (kChannelPassHz + kChannelStopHz) / output_rate,
                             kChannelRejectionDb, 0.0f, taps_.data());
        float sum = 0.0f;
        for (float tap : taps_) sum += tap;
        for (float& tap : taps_) tap /= sum;
    }
    ~LibraryChannelizer() {
        for (Channel& channel : channels_) {
            nco_crcf_destroy(channel.oscillator);
            firdecim_crcf_destroy(channel.decimator);
            firfilt_crcf_destroy(channel.filter);
        }
    }
    LibraryChannelizer(const LibraryChannelizer&) = delete;
    LibraryChannelizer& operator=(const LibraryChannelizer&) = delete;

    size_t decimation() const { return decimation_; }

    size_t add_channel(float offset_hz) {
        Channel channel;
        channel.oscillator = nco_crcf_create(LIQUID_NCO);
        nco_crcf_set_frequency(channel.oscillator, 2.0f * 3.14159265f * offset_hz / rate_hz_);
        channel.decimator = firdecim_crcf_create_kaiser(decimation_, 4, kChannelRejectionDb);
        firdecim_crcf_set_scale(channel.decimator, 1.0f / static_cast<float>(decimation_));
        channel.filter = firfilt_crcf_create(taps_.data(), static_cast<unsigned>(taps_.size()));
        channels_.push_back(channel);
        return channels_.size() - 1;
    }

    // `input` must hold a whole number of decimation steps.
    void process(std::span<const Sample> input) {
        mixed_.resize(input.size());
        decimated_.resize(input.size() / decimation_);
        for (Channel& channel : channels_) {
            channel.output.resize(decimated_.size());
            nco_crcf_mix_block_down(channel.oscillator, const_cast<Sample*>(input.data()),
                                    mixed_.data(), static_cast<unsigned>(input.size()));
            firdecim_crcf_execute_block(channel.decimator, mixed_.data(),
                                        static_cast<unsigned>(decimated_.size()),
                                        decimated_.data());
            firfilt_crcf_execute_block(channel.filter, decimated_.data(),
                                       static_cast<unsigned>(decimated_.size()),
                                       channel.output.data());
        }
    }
    std::span<const Sample> output(size_t id) const { return channels_[id].output; }

private:
    struct Channel {
        nco_crcf oscillator = nullptr;
        firdecim_crcf decimator = nullptr;
        firfilt_crcf filter = nullptr;
        std::vector<Sample> output;
    };
    float rate_hz_;
    unsigned decimation_;
    std::vector<float> taps_;
    std::vector<Sample> mixed_, decimated_;
    std::vector<Channel> channels_;
};

// Noise with a tone on every channel, `channels` channels spread over 90 % of the band.
template <class Channelizer>
void run_channelizer(benchmark::State& state, float rate_hz, int channels) {
    Channelizer channelizer(rate_hz);
    std::vector<float> offsets;
    for (int i = 0; i < channels; ++i)
        offsets.push_back(rate_hz * (-0.45f + 0.9f * static_cast<float>(i) / channels) + 3.7f);
    for (float offset : offsets) channelizer.add_channel(offset);

    const size_t block = channelizer.decimation() * 1024;
    const size_t seconds = 4;
    std::vector<Sample> band(static_cast<size_t>(seconds * rate_hz) / block * block);
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (size_t n = 0; n < band.size(); ++n) {
        band[n] = {noise(random), noise(random)};
        for (size_t i = 0; i < offsets.size(); i += 4)
            band[n] += std::polar(0.05f, static_cast<float>(std::fmod(2.0 * 3.141592653589793 *
                                                                          offsets[i] * n / rate_hz,
                                                                      2.0 * 3.141592653589793)));
    }
    const std::span<const Sample> all(band);
    // Both must bring the first channel's tone down at its own level.
    double level = 0.0;
    for (auto _ : state) {
        for (size_t start = 0; start < all.size(); start += block) {
            channelizer.process(all.subspan(start, block));
            for (const Sample& s : channelizer.output(0)) level += std::norm(s);
        }
        benchmark::ClobberMemory();
    }
    const double outputs = static_cast<double>(state.iterations()) *
                           static_cast<double>(band.size()) /
                           static_cast<double>(channelizer.decimation());
    state.counters["tone_level"] = std::sqrt(level / outputs);
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(band.size()) / rate_hz,
        benchmark::Counter::kIsRate);
}

void BM_Channelizer192k100(benchmark::State& state) {
    run_channelizer<WidebandChannelizer>(state, 192000.0f, 100);
}
void BM_Channelizer48k20(benchmark::State& state) {
    run_channelizer<WidebandChannelizer>(state, 48000.0f, 20);
}
void BM_LibraryChannelizer192k100(benchmark::State& state) {
    run_channelizer<LibraryChannelizer>(state, 192000.0f, 100);
}
void BM_LibraryChannelizer48k20(benchmark::State& state) {
    run_channelizer<LibraryChannelizer>(state, 48000.0f, 20);
}

BENCHMARK(BM_Channelizer192k100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Channelizer48k20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryChannelizer192k100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryChannelizer48k20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velkor
