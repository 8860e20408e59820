// Many narrow channels out of one wideband I/Q stream: each moved to 0 Hz, filtered to
// ±200 Hz and brought to the decoders' rate, by fast convolution: one large FFT of the band
// per block, then for each channel a small inverse FFT of the bins around it, whose size
// sets the output rate.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/worker_pool.h"

namespace velkor {

// Each channel passes ±kChannelPassHz around its offset and rejects everything from
// ±kChannelStopHz on by at least kChannelRejectionDb.
constexpr float kChannelPassHz = 200.0f;
constexpr float kChannelStopHz = 250.0f;
constexpr float kChannelRejectionDb = 80.0f;

struct ChannelizerFfts; // owns the FFT library's plans and buffers

class WidebandChannelizer {
public:
    using Sample = std::complex<float>;
    using ChannelId = size_t;

    // The output comes at exactly the decoders' rate (11025 Hz) from any whole input rate
    // above it; a rate with few factors in common with it (say 192001 Hz) makes the FFTs
    // longer and slower. Lower rates pass at their own rate. The rate is rounded to whole Hz.
    explicit WidebandChannelizer(float input_rate_hz);
    ~WidebandChannelizer();
    WidebandChannelizer(WidebandChannelizer&&) noexcept;
    WidebandChannelizer& operator=(WidebandChannelizer&&) noexcept;

    float input_rate_hz() const { return input_rate_hz_; }
    float output_rate_hz() const { return output_rate_hz_; }
    // Input samples taken in per block; outputs appear a block at a time.
    size_t block_samples() const { return block_samples_; }
    // Length of the filter in input samples; it delays each channel by half of it.
    size_t filter_taps() const { return filter_taps_; }

    // A new channel at `offset_hz` from the centre (negative below it); its first output
    // comes with the next block, already settled. Ids of removed channels are reused.
    ChannelId add_channel(float offset_hz);
    void remove_channel(ChannelId id);
    // Retunes without a gap; the oscillator phase jumps.
    void set_offset_hz(ChannelId id, float offset_hz);
    float offset_hz(ChannelId id) const;
    bool has_channel(ChannelId id) const;

    // Takes in `input`; then output(id) holds what each channel produced from it. After
    // the first calls with the largest block a caller uses, nothing is allocated. With
    // `workers`, the band's FFT and the channels' filters run on its threads.
    void process(std::span<const Sample> input, WorkerPool* workers = nullptr);
    // The channel's samples from the last process call, at output_rate_hz().
    std::span<const Sample> output(ChannelId id) const;

    // The same work a block at a time, for a caller that runs each channel's filter beside
    // work of its own: begin_block takes in exactly block_samples() of input and transforms
    // the band; then filter(id) for any of the channels, on any threads at once; then
    // end_block, which filters those left. Each channel's output then holds that block's
    // samples alone.
    void begin_block(std::span<const Sample> block, WorkerPool* workers = nullptr);
    void filter(ChannelId id);
    void end_block();

    // The band's spectrum of the last block run (unscaled, unwindowed): bin k at k × the
    // bin width, those past half the FFT at negative offsets. Finding the signals needs no
    // second FFT of the band.
    std::span<const Sample> band_spectrum() const;
    double bin_width_hz() const { return static_cast<double>(input_rate_hz_) / fft_size_; }

    // Forgets the input history and the outputs; the channels stay.
    void reset();

private:
    struct FftFree {
        void operator()(Sample* buffer) const;
    };
    using FftBuffer = std::unique_ptr<Sample[], FftFree>;
    FftBuffer fft_buffer() const;

    struct Channel {
        bool active = false;
        float offset_hz = 0.0f;
        int64_t center_bin = 0;  // the FFT bin nearest the offset, 0 to fft_size - 1
        double fine_step = 0.0;  // radians per output sample for the rest of the offset
        double fine_phase = 0.0; // radians at the start of the next block
        bool filtered = false;   // in the block begun
        std::vector<Sample> output;
        // The channel's own inverse FFT, so that channels are filtered on any threads at once;
        // aligned as the FFT library's plan wants.
        FftBuffer small_in;
        FftBuffer small_out;
    };

    // Copies what fits of `input` into the block being filled; returns how much that was.
    size_t take_in(std::span<const Sample> input);
    void transform_band(WorkerPool* workers);
    void filter_channel(Channel& channel);

    float input_rate_hz_ = 0.0f;
    float output_rate_hz_ = 0.0f;
    // The rates' ratio in lowest terms: every `group_in` input samples make `group_out`.
    size_t group_in_ = 1;
    size_t group_out_ = 1;
    size_t fft_size_ = 0;      // the band's FFT, a multiple of group_in_
    size_t small_size_ = 0;    // each channel's inverse FFT, fft_size_ / group_in_ * group_out_
    size_t filter_taps_ = 0;   // odd; filter_taps_ - 1 is a multiple of group_in_
    size_t block_samples_ = 0; // fft_size_ - (filter_taps_ - 1)
    // The filter's spectrum at bins -reach..reach, scaled for the two FFTs; beyond that it
    // is below the rejection.
    std::vector<Sample> filter_bins_;
    size_t reach_ = 0;
    std::vector<Sample> history_; // the last fft_size_ input samples, newest at the end
    size_t filled_ = 0;           // samples in history_ counted from its start
    uint64_t blocks_done_ = 0;
    std::vector<Channel> channels_;
    std::unique_ptr<ChannelizerFfts> ffts_;
};

} // namespace velkor
