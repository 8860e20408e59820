// The 2048-point spectrum every 512 samples, smoothed, with peak hold and waterfall rows.
#include "dsp/spectrum_analyzer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include <fftw3.h>

#include "dsp/biquad.h"
#include "dsp/fft_planner.h"

namespace velkor {

// Samples go through push into a ring, and once it holds 2048 of them, transform runs every 512
// samples. It windows the ring, runs the FFT planned in this struct, and updates the smoothed and
// peak-hold magnitudes and a dB row from the same pass. The noise floor reads the smoothed values,
// the level at a frequency reads the peaks. Frequencies outside the analysed band clamp to its
// edge bins.
struct FftPlan {
    fftwf_complex* input = nullptr;
    fftwf_complex* output = nullptr;
    fftwf_plan plan = nullptr;

    FftPlan() {
        // FFTW's planner shares global state, so creating and destroying plans takes the common
        // lock; executing a plan needs none.
        const std::lock_guard lock(fft_planner_mutex());
        input = fftwf_alloc_complex(kFftSize);
        output = fftwf_alloc_complex(kFftSize);
        // FFTW_ESTIMATE plans without measuring and without touching wisdom files.
        plan = fftwf_plan_dft_1d(kFftSize, input, output, FFTW_FORWARD, FFTW_ESTIMATE);
    }
    ~FftPlan() {
        const std::lock_guard lock(fft_planner_mutex());
        fftwf_destroy_plan(plan);
        fftwf_free(input);
        fftwf_free(output);
    }
    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;
};

float amplitude_db(float amplitude) {
    return 20.0f * std::log10(std::max(amplitude, 1e-7f));
}

int bin_of_frequency(float hz) {
    const float bins = std::round(hz / kBinWidth);
    // Clamping comes before the cast, since converting an out-of-range float to int is undefined.
    // 1000 Hz / 5.3833 = 185.76 gives bin 186.
    if (!(bins >= static_cast<float>(kFirstBin))) return kFirstBin; // also NaN
    if (bins > static_cast<float>(kLastBin)) return kLastBin;
    return static_cast<int>(bins);
}

float frequency_of_bin(int bin) {
    return std::clamp(static_cast<float>(bin) * kBinWidth, kMinTuneHz, kMaxTuneHz);
}

int bins_of_width(float hz) {
    const float bins = std::round(hz / kBinWidth);
    if (std::isnan(bins)) return 0;
    // As a float the int maximum rounds up to 2^31, so >= catches every value that would not fit.
    if (bins >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (bins <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(bins);
}

SpectrumAnalyzer::SpectrumAnalyzer() : fft_(std::make_unique<FftPlan>()) {
    for (int i = 0; i < kFftSize; ++i)
        window_[i] = 0.5f - 0.5f * std::cos(kTwoPi * static_cast<float>(i) / kFftSize);
}

// Defaulted here, where FftPlan is complete, as unique_ptr needs to delete it.
SpectrumAnalyzer::~SpectrumAnalyzer() = default;
SpectrumAnalyzer::SpectrumAnalyzer(SpectrumAnalyzer&&) noexcept = default;
SpectrumAnalyzer& SpectrumAnalyzer::operator=(SpectrumAnalyzer&&) noexcept = default;

void SpectrumAnalyzer::reset() {
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    ring_pos_ = 0;
    ring_count_ = 0;
    hop_counter_ = 0;
    smoothed_.fill(0.0f);
    peak_hold_.fill(0.0f);
    std::fill(row_storage_.begin(), row_storage_.end(), 0.0f);
    newest_row_slot_ = 0;
    row_count_ = 0;
}

bool SpectrumAnalyzer::push(float sample) {
    ring_[ring_pos_] = sample;
    ring_[ring_pos_ + kFftSize] = sample;
    ring_pos_ = (ring_pos_ + 1) % kFftSize;
    if (ring_count_ < static_cast<size_t>(kFftSize)) ++ring_count_;
    ++hop_counter_;
    // The hop counter also runs while the ring fills, so the first row comes at sample 2048 and
    // the next at 2560.
    if (hop_counter_ < kHop || ring_count_ < static_cast<size_t>(kFftSize)) return false;
    hop_counter_ = 0;
    transform();
    return true;
}

void SpectrumAnalyzer::transform() {
    // push has already advanced ring_pos_, so it marks the oldest sample: at 512 the window reads
    // 512 to 2559, ending in the second copies of slots 0 to 511.
    const float* oldest_first = ring_.data() + ring_pos_;
    for (int i = 0; i < kFftSize; ++i) {
        fft_->input[i][0] = oldest_first[i] * window_[i];
        fft_->input[i][1] = 0.0f;
    }
    fftwf_execute(fft_->plan);

    // Stepping backwards lets row() add the age; adding kMaxRows - 1 keeps the unsigned slot from
    // wrapping below 0, so 0 goes to 599.
    newest_row_slot_ = (newest_row_slot_ + kMaxRows - 1) % kMaxRows;
    float* row_out = row_storage_.data() + newest_row_slot_ * kUsedBins;
    // The window sums to 1024 and a real tone puts half its amplitude in the positive bin, so
    // 1/512 restores the amplitude of a bin-centred tone.
    const float scale = 1.0f / 512.0f;
    for (int k = kFirstBin; k <= kLastBin; ++k) {
        const float re = fft_->output[k][0];
        const float im = fft_->output[k][1];
        const float power = (re * re + im * im) * scale * scale;
        const float magnitude = power <= 1e-14f ? 0.0f : std::sqrt(power);
        smoothed_[k] += (magnitude - smoothed_[k]) * 0.24016428f;
        // The peak loses about 0.11 dB per row but never drops below the smoothed value.
        peak_hold_[k] = std::max(peak_hold_[k] * 0.98725855f, smoothed_[k]);
        row_out[k - kFirstBin] = amplitude_db(magnitude);
    }
    ++row_count_;
}

float SpectrumAnalyzer::noise_floor_db() const {
    // nth_element reorders its input, so it works on a copy; with 527 bins, index 263 is the exact
    // median.
    std::array<float, kUsedBins> values;
    std::copy(smoothed_.begin() + kFirstBin, smoothed_.begin() + kLastBin + 1, values.begin());
    std::nth_element(values.begin(), values.begin() + kUsedBins / 2, values.end());
    return amplitude_db(values[kUsedBins / 2]);
}

size_t SpectrumAnalyzer::rows_held() const {
    return static_cast<size_t>(std::min<uint64_t>(row_count_, kMaxRows));
}

std::span<const float> SpectrumAnalyzer::row(size_t age) const {
    // Ages from rows_held() up reach slots not written since the last reset, which hold 0.0.
    const size_t slot = (newest_row_slot_ + age) % kMaxRows;
    return {row_storage_.data() + slot * kUsedBins, static_cast<size_t>(kUsedBins)};
}

float SpectrumAnalyzer::level_db_at(float hz) const {
    return amplitude_db(peak_hold_[bin_of_frequency(hz)]);
}

} // namespace velkor
