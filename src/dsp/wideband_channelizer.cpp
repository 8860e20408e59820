// Overlap-save fast convolution with a Kaiser-windowed low-pass, one forward FFT shared by
// all channels and one small inverse FFT per channel, which also changes the rate.
#include "dsp/wideband_channelizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

#include <fftw3.h>

#include "base/sample_rate.h"
#include "dsp/fft_planner.h"

namespace velkor {

namespace {

// The overlap is at most this fraction of the FFT: a longer FFT costs a little more per
// sample, a shorter one wastes more of each block on the overlap.
constexpr size_t kFftPerOverlap = 2;

// The FFT library is fastest on sizes made of small primes.
bool has_small_factors_only(size_t n) {
    for (const size_t prime : {2, 3, 5, 7})
        while (n % prime == 0) n /= prime;
    return n == 1;
}

size_t round_up(size_t n, size_t step) {
    return (n + step - 1) / step * step;
}

// Kaiser's estimate of the taps for the attenuation over the transition band. The estimate
// falls short at the band's very edge, so it is asked for a narrower band.
constexpr double kTransitionMargin = 0.8;

size_t kaiser_taps(float rate_hz) {
    const double transition =
        kTransitionMargin * 2.0 * std::numbers::pi * (kChannelStopHz - kChannelPassHz) / rate_hz;
    return static_cast<size_t>(std::ceil((kChannelRejectionDb - 7.95) / (2.285 * transition))) + 1;
}

double kaiser_beta() {
    return 0.1102 * (kChannelRejectionDb - 8.7);
}

// The windowed-sinc low-pass cut midway through the transition, summing to 1.
std::vector<double> low_pass_taps(size_t taps, float rate_hz) {
    const double cutoff = 0.5 * (kChannelPassHz + kChannelStopHz) / rate_hz; // cycles/sample
    const double middle = 0.5 * static_cast<double>(taps - 1);
    const double beta = kaiser_beta();
    const double window_scale = 1.0 / std::cyl_bessel_i(0.0, beta);
    std::vector<double> h(taps);
    double sum = 0.0;
    for (size_t n = 0; n < taps; ++n) {
        const double t = static_cast<double>(n) - middle;
        const double sinc =
            t == 0.0 ? 2.0 * cutoff
                     : std::sin(2.0 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
        const double ratio = t / middle;
        const double window =
            std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1.0 - ratio * ratio))) *
            window_scale;
        h[n] = sinc * window;
        sum += h[n];
    }
    for (double& tap : h) tap /= sum;
    return h;
}

size_t wrap_bin(int64_t bin, size_t size) {
    const int64_t n = static_cast<int64_t>(size);
    return static_cast<size_t>(((bin % n) + n) % n);
}

// The band's FFT is planned for this many threads: the library then splits its loops in up
// to as many parts, which run on the pool of whoever transforms. The plan does not depend on
// the pool, so the spectrum is the same on any number of threads.
constexpr int kBandFftParts = 4;

// The pool of the band FFT running on this thread; none runs the parts one after another.
thread_local WorkerPool* fft_loop_workers = nullptr;

// The FFT library hands each loop of a plan made for several threads to this.
void run_fft_loop(void* (*work)(char*), char* job_data, size_t job_size, int jobs, void*) {
    auto part = [&](size_t i) { work(job_data + job_size * i); };
    if (fft_loop_workers != nullptr) {
        fft_loop_workers->run(static_cast<size_t>(jobs), part);
        return;
    }
    for (size_t i = 0; i < static_cast<size_t>(jobs); ++i) part(i);
}

// Once, under the planner lock: plans for several threads run their loops through ours.
void use_our_threads_for_ffts() {
    static bool done = false;
    if (done) return;
    fftwf_init_threads();
    fftwf_threads_set_callback(run_fft_loop, nullptr);
    done = true;
}

void run_band_fft(fftwf_plan plan, WorkerPool* workers) {
    fft_loop_workers = workers;
    fftwf_execute(plan);
    fft_loop_workers = nullptr;
}

} // namespace

struct ChannelizerFfts {
    fftwf_complex* band = nullptr; // forward FFT in place
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;

    ChannelizerFfts(size_t fft_size, size_t small_size) {
        const std::lock_guard lock(fft_planner_mutex());
        band = fftwf_alloc_complex(fft_size);
        // FFTW_ESTIMATE plans without measuring and without touching wisdom files. The inverse
        // runs on each channel's own buffers, aligned alike.
        use_our_threads_for_ffts();
        fftwf_plan_with_nthreads(kBandFftParts);
        forward =
            fftwf_plan_dft_1d(static_cast<int>(fft_size), band, band, FFTW_FORWARD, FFTW_ESTIMATE);
        fftwf_plan_with_nthreads(1); // the program's other plans run on one thread
        fftwf_complex* in = fftwf_alloc_complex(small_size);
        fftwf_complex* out = fftwf_alloc_complex(small_size);
        inverse =
            fftwf_plan_dft_1d(static_cast<int>(small_size), in, out, FFTW_BACKWARD, FFTW_ESTIMATE);
        fftwf_free(in);
        fftwf_free(out);
    }
    ~ChannelizerFfts() {
        const std::lock_guard lock(fft_planner_mutex());
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(band);
    }
    ChannelizerFfts(const ChannelizerFfts&) = delete;
    ChannelizerFfts& operator=(const ChannelizerFfts&) = delete;
};

WidebandChannelizer::WidebandChannelizer(float input_rate_hz) {
    const uint32_t input_rate =
        std::isfinite(input_rate_hz)
            ? static_cast<uint32_t>(std::clamp(std::lround(input_rate_hz), 1L, 1L << 30))
            : kSampleRateHz;
    const uint32_t output_rate = std::min(input_rate, kSampleRateHz);
    const uint32_t common = std::gcd(input_rate, output_rate);
    input_rate_hz_ = static_cast<float>(input_rate);
    output_rate_hz_ = static_cast<float>(output_rate);
    group_in_ = input_rate / common;
    group_out_ = output_rate / common;

    // Whole groups in the overlap and the FFT, so every block yields whole output samples.
    const size_t overlap_step = group_in_ % 2 == 0 ? group_in_ : 2 * group_in_; // odd taps
    const size_t overlap = round_up(kaiser_taps(input_rate_hz_) - 1, overlap_step);
    filter_taps_ = overlap + 1;
    size_t groups = round_up(kFftPerOverlap * overlap, group_in_) / group_in_;
    while (!has_small_factors_only(groups)) ++groups;
    fft_size_ = groups * group_in_;
    small_size_ = groups * group_out_;
    block_samples_ = fft_size_ - overlap;
    ffts_ = std::make_unique<ChannelizerFfts>(fft_size_, small_size_);

    // The filter's spectrum, through the band FFT once. Scaling by 1 / fft_size_ makes a
    // tone at a channel's offset come out with its own amplitude.
    const std::vector<double> taps = low_pass_taps(filter_taps_, input_rate_hz_);
    std::memset(ffts_->band, 0, fft_size_ * sizeof(fftwf_complex));
    for (size_t n = 0; n < taps.size(); ++n) ffts_->band[n][0] = static_cast<float>(taps[n]);
    fftwf_execute(ffts_->forward);
    const auto bin_value = [&](int64_t j) {
        const fftwf_complex& value = ffts_->band[wrap_bin(j, fft_size_)];
        return Sample(value[0], value[1]) / static_cast<float>(fft_size_);
    };
    const float negligible = std::pow(10.0f, -(kChannelRejectionDb + 20.0f) / 20.0f);
    const int64_t limit = static_cast<int64_t>(small_size_ / 2) - 1;
    int64_t reach = 0;
    for (int64_t j = 1; j <= limit; ++j)
        if (std::abs(bin_value(j)) * static_cast<float>(fft_size_) > negligible) reach = j;
    reach_ = static_cast<size_t>(reach);
    for (int64_t j = -reach; j <= reach; ++j) filter_bins_.push_back(bin_value(j));
    history_.assign(fft_size_, Sample{});
    reset();
}

void WidebandChannelizer::FftFree::operator()(Sample* buffer) const {
    fftwf_free(buffer);
}

WidebandChannelizer::FftBuffer WidebandChannelizer::fft_buffer() const {
    return FftBuffer(reinterpret_cast<Sample*>(fftwf_alloc_complex(small_size_)));
}

WidebandChannelizer::~WidebandChannelizer() = default;
WidebandChannelizer::WidebandChannelizer(WidebandChannelizer&&) noexcept = default;
WidebandChannelizer& WidebandChannelizer::operator=(WidebandChannelizer&&) noexcept = default;

WidebandChannelizer::ChannelId WidebandChannelizer::add_channel(float offset_hz) {
    auto free = std::find_if(channels_.begin(), channels_.end(),
                             [](const Channel& channel) { return !channel.active; });
    if (free == channels_.end()) free = channels_.insert(channels_.end(), Channel{});
    free->active = true;
    if (!free->small_in) {
        free->small_in = fft_buffer();
        free->small_out = fft_buffer();
    }
    free->fine_phase = 0.0;
    free->output.clear();
    // Room for the outputs of the largest block seen so far.
    const size_t capacity = std::max_element(channels_.begin(), channels_.end(),
                                             [](const Channel& a, const Channel& b) {
                                                 return a.output.capacity() < b.output.capacity();
                                             })
                                ->output.capacity();
    free->output.reserve(capacity);
    const ChannelId id = static_cast<ChannelId>(free - channels_.begin());
    set_offset_hz(id, offset_hz);
    return id;
}

void WidebandChannelizer::remove_channel(ChannelId id) {
    if (!has_channel(id)) return;
    channels_[id].active = false;
    channels_[id].output.clear();
}

void WidebandChannelizer::set_offset_hz(ChannelId id, float offset_hz) {
    if (!has_channel(id)) return;
    Channel& channel = channels_[id];
    const double bin_width = static_cast<double>(input_rate_hz_) / static_cast<double>(fft_size_);
    const int64_t nearest = std::llround(offset_hz / bin_width);
    channel.offset_hz = offset_hz;
    channel.center_bin = static_cast<int64_t>(wrap_bin(nearest, fft_size_));
    const double rest_hz = offset_hz - static_cast<double>(nearest) * bin_width;
    channel.fine_step = -2.0 * std::numbers::pi * rest_hz / static_cast<double>(output_rate_hz_);
}

float WidebandChannelizer::offset_hz(ChannelId id) const {
    return has_channel(id) ? channels_[id].offset_hz : 0.0f;
}

bool WidebandChannelizer::has_channel(ChannelId id) const {
    return id < channels_.size() && channels_[id].active;
}

std::span<const WidebandChannelizer::Sample> WidebandChannelizer::output(ChannelId id) const {
    if (!has_channel(id)) return {};
    return channels_[id].output;
}

std::span<const WidebandChannelizer::Sample> WidebandChannelizer::band_spectrum() const {
    // The library's complex type has the layout of std::complex<float>.
    return {reinterpret_cast<const Sample*>(ffts_->band), fft_size_};
}

void WidebandChannelizer::reset() {
    std::fill(history_.begin(), history_.end(), Sample{});
    filled_ = filter_taps_ - 1; // silence before the first sample
    blocks_done_ = 0;
    for (Channel& channel : channels_) channel.output.clear();
}

void WidebandChannelizer::process(std::span<const Sample> input, WorkerPool* workers) {
    for (Channel& channel : channels_) channel.output.clear();
    while (!input.empty()) {
        input = input.subspan(take_in(input));
        if (filled_ < fft_size_) continue;
        transform_band(workers);
        auto each = [this](size_t i) { filter(i); };
        if (workers != nullptr)
            workers->run(channels_.size(), each);
        else
            for (size_t i = 0; i < channels_.size(); ++i) each(i);
        end_block();
    }
}

void WidebandChannelizer::begin_block(std::span<const Sample> block, WorkerPool* workers) {
    for (Channel& channel : channels_) {
        channel.output.clear();
        channel.filtered = false;
    }
    // Between whole blocks the history holds just the overlap.
    take_in(block);
    transform_band(workers);
}

size_t WidebandChannelizer::take_in(std::span<const Sample> input) {
    const size_t take = std::min(input.size(), fft_size_ - filled_);
    std::copy_n(input.begin(), take, history_.begin() + static_cast<ptrdiff_t>(filled_));
    filled_ += take;
    return take;
}

void WidebandChannelizer::filter(ChannelId id) {
    if (has_channel(id)) filter_channel(channels_[id]);
}

void WidebandChannelizer::transform_band(WorkerPool* workers) {
    std::memcpy(ffts_->band, history_.data(), fft_size_ * sizeof(fftwf_complex));
    run_band_fft(ffts_->forward, workers);
}

void WidebandChannelizer::end_block() {
    for (Channel& channel : channels_)
        if (channel.active && !channel.filtered) filter_channel(channel);
    // The last taps - 1 samples are the next block's overlap.
    const size_t overlap = filter_taps_ - 1;
    std::copy(history_.end() - static_cast<ptrdiff_t>(overlap), history_.end(), history_.begin());
    filled_ = overlap;
    ++blocks_done_;
}

void WidebandChannelizer::filter_channel(Channel& channel) {
    channel.filtered = true;
    std::fill_n(channel.small_in.get(), small_size_, Sample{});
    const int64_t reach = static_cast<int64_t>(reach_);
    for (int64_t j = -reach; j <= reach; ++j) {
        const fftwf_complex& bin = ffts_->band[wrap_bin(channel.center_bin + j, fft_size_)];
        const Sample product =
            Sample(bin[0], bin[1]) * filter_bins_[static_cast<size_t>(j + reach)];
        channel.small_in[wrap_bin(j, small_size_)] = product;
    }
    // The library's complex type has the layout of std::complex<float>.
    fftwf_execute_dft(ffts_->inverse, reinterpret_cast<fftwf_complex*>(channel.small_in.get()),
                      reinterpret_cast<fftwf_complex*>(channel.small_out.get()));

    // Moving the spectrum by whole bins leaves each block's output turned by the centre
    // bin's phase at the block's first sample; the fine rotation takes the rest of the offset.
    const uint64_t block_start = (blocks_done_ * block_samples_) % fft_size_;
    const uint64_t turn = (static_cast<uint64_t>(channel.center_bin) * block_start) % fft_size_;
    const double angle =
        -2.0 * std::numbers::pi * static_cast<double>(turn) / static_cast<double>(fft_size_) +
        channel.fine_phase;
    Sample rotation(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    const Sample step(static_cast<float>(std::cos(channel.fine_step)),
                      static_cast<float>(std::sin(channel.fine_step)));
    const size_t first = (filter_taps_ - 1) / group_in_ * group_out_;
    // Grown once and written through a pointer: channels filtered on other threads sit next
    // to this one, and a size updated per sample would bounce between their caches.
    const size_t start = channel.output.size();
    channel.output.resize(start + small_size_ - first);
    Sample* out = channel.output.data() + start;
    const Sample* filtered = channel.small_out.get();
    for (size_t m = first; m < small_size_; ++m) {
        *out++ = filtered[m] * rotation;
        rotation *= step;
    }
    channel.fine_phase = std::remainder(
        channel.fine_phase + channel.fine_step * static_cast<double>(small_size_ - first),
        2.0 * std::numbers::pi);
}

} // namespace velkor
