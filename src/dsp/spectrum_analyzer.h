// 2048-point spectrum every 512 samples: waterfall rows, smoothed and peak-hold magnitudes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/sample_rate.h"

namespace velkor {

constexpr int kFftSize = 2048;
constexpr float kBinWidth = kSampleRate / kFftSize; // Hz
constexpr int kFirstBin = 32;                       // 172.27 Hz
constexpr int kLastBin = 558;                       // 3003.88 Hz
constexpr int kUsedBins = kLastBin - kFirstBin + 1;
// Tuning stays on the analysed band, from the centre of its first bin to that of its last.
constexpr float kMinTuneHz = kFirstBin * kBinWidth;
constexpr float kMaxTuneHz = kLastBin * kBinWidth;
constexpr float kFullSpanHz = kMaxTuneHz - kMinTuneHz;

// Linear amplitude to dB with the floor every display and threshold uses (-140 dB).
float amplitude_db(float amplitude);

// Nearest analysed bin of a frequency (round half away from zero, clamped to the band).
int bin_of_frequency(float hz);

// Centre of bin k, clamped to the tunable band.
float frequency_of_bin(int bin);

// A width in Hz as a signed bin count (0 for NaN, saturating).
int bins_of_width(float hz);

struct FftPlan; // owns the FFT library's plan and buffers

class SpectrumAnalyzer {
public:
    static constexpr int kHop = 512;
    static constexpr size_t kMaxRows = 600;
    static constexpr int kBins = kFftSize / 2; // magnitudes held, from 0 Hz to just below Nyquist
    using Magnitudes = std::array<float, kBins>;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(SpectrumAnalyzer&&) noexcept;
    SpectrumAnalyzer& operator=(SpectrumAnalyzer&&) noexcept;

    // Takes one sample; true when a new waterfall row was produced.
    bool push(float sample);

    // Forgets the input, the magnitudes and the rows; keeps the plan and the window.
    void reset();

    // Median of the smoothed spectrum, in dB.
    float noise_floor_db() const;

    // Number of waterfall rows held (at most kMaxRows).
    size_t rows_held() const;
    // Rows produced since the start or the last reset; the newest is number rows_made() - 1.
    uint64_t rows_made() const { return row_count_; }
    // Waterfall row in dB for bins 32..558; age 0 is the newest.
    std::span<const float> row(size_t age) const;

    // Linear magnitudes per bin: smoothed over about four rows, and their slowly decaying peaks.
    const Magnitudes& smoothed() const { return smoothed_; }
    const Magnitudes& peak_hold() const { return peak_hold_; }

    // Peak-hold level in dB at the bin of a frequency.
    float level_db_at(float hz) const;

private:
    friend struct SpectrumTestAccess; // tests set up magnitudes no input reaches quickly

    void transform();

    std::array<float, kFftSize> window_{};
    // Each sample is stored twice, kFftSize apart, so the last 2048 are always contiguous.
    std::vector<float> ring_ = std::vector<float>(2 * kFftSize, 0.0f);
    size_t ring_pos_ = 0;
    size_t ring_count_ = 0;
    uint64_t hop_counter_ = 0;
    Magnitudes smoothed_{};
    Magnitudes peak_hold_{};
    // Row storage is a fixed ring of kMaxRows rows; row(0) is the newest.
    std::vector<float> row_storage_ = std::vector<float>(kMaxRows * kUsedBins, 0.0f);
    size_t newest_row_slot_ = 0;
    uint64_t row_count_ = 0;
    std::unique_ptr<FftPlan> fft_;
};

} // namespace velkor
