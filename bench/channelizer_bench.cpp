// The wideband channelizer's speed, in multiples of real time (x_realtime), at the two band
// widths the skimmer is built for.
#include <benchmark/benchmark.h>

#include <complex>
#include <random>
#include <span>
#include <vector>

#include "dsp/wideband_channelizer.h"

namespace velkor {
namespace {

using Sample = std::complex<float>;

// Noise with a tone on every channel, `channels` channels spread over 90 % of the band.
void run_channelizer(benchmark::State& state, float rate_hz, int channels) {
    WidebandChannelizer channelizer(rate_hz);
    std::vector<float> offsets;
    // Offsets run from -0.45 of the rate up to one step short of +0.45. With 100 channels at
    // 192000 Hz the step is 1728 Hz and the first offset is -86396.3 Hz.
    for (int i = 0; i < channels; ++i)
        offsets.push_back(rate_hz * (-0.45f + 0.9f * static_cast<float>(i) / channels) + 3.7f);
    for (float offset : offsets) channelizer.add_channel(offset);

    const size_t block = 8192;
    const size_t seconds = 4;
    // Rounded down to whole blocks, because the timed loop takes full 8192-sample pieces with no
    // shorter last one: 768000 samples at 192 kHz become 93 blocks, 761856 samples.
    std::vector<Sample> band(static_cast<size_t>(seconds * rate_hz) / block * block);
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (size_t n = 0; n < band.size(); ++n) {
        band[n] = {noise(random), noise(random)};
        // Tones go on channels 0, 4, 8 and so on, so channel 0, whose level is measured, has one.
        // The phase is reduced to one turn in double first: near the band's end it passes two
        // million radians, too coarse for a float.
        for (size_t i = 0; i < offsets.size(); i += 4)
            band[n] += std::polar(0.05f, static_cast<float>(std::fmod(2.0 * 3.141592653589793 *
                                                                          offsets[i] * n / rate_hz,
                                                                      2.0 * 3.141592653589793)));
    }
    const std::span<const Sample> all(band);
    // The first channel's tone must come down at its own level (0.05).
    double level = 0.0;
    for (auto _ : state) {
        for (size_t start = 0; start < all.size(); start += block) {
            channelizer.process(all.subspan(start, block));
            for (const Sample& s : channelizer.output(0)) level += std::norm(s);
        }
        benchmark::ClobberMemory();
    }
    // Samples channel 0 should have given over all iterations. Summed power divided by this is the
    // mean power, and its root is the tone's amplitude, since a complex tone has constant
    // magnitude.
    const double outputs = static_cast<double>(state.iterations()) *
                           static_cast<double>(band.size()) * channelizer.output_rate_hz() /
                           rate_hz;
    state.counters["tone_level"] = std::sqrt(level / outputs);
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(band.size()) / rate_hz,
        benchmark::Counter::kIsRate);
}

void BM_Channelizer192k100(benchmark::State& state) {
    run_channelizer(state, 192000.0f, 100);
}
void BM_Channelizer48k20(benchmark::State& state) {
    run_channelizer(state, 48000.0f, 20);
}
BENCHMARK(BM_Channelizer192k100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Channelizer48k20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velkor
