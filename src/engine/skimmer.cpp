// Finding, tracking and dropping the skimmer's channels around the receive frequency.
#include "engine/skimmer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "dsp/spectrum_analyzer.h"

namespace velkor {

namespace {

constexpr uint64_t kExpirySteps = 40;
// Keying sidebands: reached beyond the thinning rule's 22 bins, out to where even the strongest
// carrier's sidebands sink into the noise (377 Hz).
constexpr int kSidebandReachBins = 70;
// The slowest keying assumed for a carrier's sidebands: a fast one, whose sidebands reach
// farther. A measured speed only ever raises it: a channel that hears two signals at once
// reads its speed far too low.
constexpr float kSlowestSidebandWpm = 40.0f;
constexpr float kFastestSidebandWpm = 60.0f;
constexpr float kMatchHz = 16.0f;

struct Peak {
    int bin;
    float level_db;
};

// Peak lists over storage sized by the band: every bin could hold a peak.
struct PeakList {
    std::span<Peak> items;
    size_t count = 0;
    void push(Peak peak) { items[count++] = peak; }
    const Peak* begin() const { return items.data(); }
    const Peak* end() const { return items.data() + count; }
};

using CandidateList = PeakList;
using SelectedList = PeakList;

// Runs `use` with two empty lists for the scan's band: on the stack for the window's audio
// band; for a wideband receiver's, in storage each thread sizes once for its widest band.
// Neither allocates once running.
template <class Use> void with_peak_lists(const SkimmerScan& scan, Use use) {
    if (scan.last_bin <= kLastBin) {
        std::array<Peak, kLastBin> candidates;
        std::array<Peak, kLastBin> selected;
        use(PeakList{candidates}, PeakList{selected});
        return;
    }
    thread_local std::vector<Peak> candidates;
    thread_local std::vector<Peak> selected;
    const size_t size = static_cast<size_t>(scan.last_bin);
    if (candidates.size() < size) candidates.resize(size);
    if (selected.size() < size) selected.resize(size);
    use(PeakList{std::span(candidates).first(size)}, PeakList{std::span(selected).first(size)});
}

float bin_hz(const SkimmerScan& scan, int bin) {
    return scan.first_hz + static_cast<float>(bin) * kBinWidth;
}

// A band edge below the spectrum (or not a number) is bin 0, one above it the last bin:
// converting a bin number beyond what an int holds would be undefined.
int rounded_bin(const SkimmerScan& scan, float hz) {
    const float bins = std::round((hz - scan.first_hz) / kBinWidth);
    if (!(bins > 0.0f)) return 0;
    return bins < static_cast<float>(scan.last_bin) ? static_cast<int>(bins) : scan.last_bin;
}

void find_candidates(const SkimmerScan& scan, CandidateList& found) {
    const int lo = std::max(rounded_bin(scan, scan.band_low_hz), scan.first_bin + 1);
    const int hi =
        std::min(std::max(rounded_bin(scan, scan.band_high_hz), scan.first_bin), scan.last_bin - 1);
    const std::span<const float> p = scan.peak_hold;
    // Most local maxima are the noise's: those clearly below the threshold are left out
    // without their logarithm, which a wide band would take thousands of times a step.
    const float threshold_db = scan.noise_floor_db + scan.skim_snr_db;
    const float clearly_below =
        threshold_db > -130.0f ? 0.999f * std::pow(10.0f, threshold_db / 20.0f) : 0.0f;
    for (int k = lo; k < hi; ++k) {
        if (!(p[k] >= p[k - 1] && p[k] > p[k + 1]) || p[k] < clearly_below) continue;
        const float level = amplitude_db(p[k]);
        if (level <= threshold_db) continue;
        if (scan.squelch_on && level < scan.squelch_db) continue;
        found.push({k, level});
    }
    // Strongest first; equal levels keep their (ascending bin) order, as a stable sort would.
    std::sort(found.items.begin(), found.items.begin() + static_cast<std::ptrdiff_t>(found.count),
              [](const Peak& a, const Peak& b) {
                  return a.level_db != b.level_db ? a.level_db > b.level_db : a.bin < b.bin;
              });
}

// A weaker peak close to a much stronger one is usually its keying sideband.
bool shadowed(const Peak& candidate, const SelectedList& selected, float spacing_scale) {
    const int apart = static_cast<int>(std::lround(11.0f * spacing_scale));
    for (const Peak& kept : selected) {
        const int distance = std::abs(kept.bin - candidate.bin);
        if (distance <= apart) return true;
        if (distance <= 22 && kept.level_db > candidate.level_db + 12.0f) return true;
    }
    return false;
}

// The keying speed that sets the reach of a peak's sidebands.
float keying_wpm_at(const SkimmerScan& scan, const std::vector<SkimmerChannel>& channels, int bin) {
    const float f = bin_hz(scan, bin);
    for (const SkimmerChannel& channel : channels)
        if (std::fabs(channel.decoder.frequency_hz() - f) < kMatchHz)
            return std::clamp(channel.decoder.wpm(), kSlowestSidebandWpm, kFastestSidebandWpm);
    return kSlowestSidebandWpm;
}

// How far below a keyed carrier its keying sidebands reach in the peak hold, `distance` bins
// away: about 0.85 dB less a bin at 20 WPM, down to the skirts of the key edges' own spectrum;
// twice the speed keys twice as many edges, which lifts the sidebands by 6 dB. A signal within
// 12 dB of its neighbour is a signal, as the thinning rule has it.
float sideband_depth_db(int distance, float wpm) {
    const float depth = std::min(6.5f + 0.85f * static_cast<float>(distance), 54.0f) -
                        20.0f * std::log10(wpm / 20.0f);
    return std::max(depth, 12.0f);
}

// A peak beyond the thinning rule's reach, or next to a signal left out for standing too close
// to another, can still be a keying sideband of a stronger signal.
bool on_keying_sideband(const SkimmerScan& scan, const Peak& candidate,
                        std::span<const Peak> stronger,
                        const std::vector<SkimmerChannel>& channels) {
    for (const Peak& carrier : stronger) {
        const int distance = std::abs(carrier.bin - candidate.bin);
        if (distance <= 11 || distance > kSidebandReachBins) continue;
        const float below = carrier.level_db - candidate.level_db;
        // Only between the reach at the slowest and at the fastest speed does the speed
        // measured on the carrier decide; the look-up is left out elsewhere.
        if (below < sideband_depth_db(distance, kFastestSidebandWpm)) continue;
        if (below >= sideband_depth_db(distance, kSlowestSidebandWpm)) return true;
        if (below >= sideband_depth_db(distance, keying_wpm_at(scan, channels, carrier.bin)))
            return true;
    }
    return false;
}

void select_peaks(const SkimmerScan& scan, const std::vector<SkimmerChannel>& channels,
                  CandidateList& candidates, SelectedList& selected) {
    find_candidates(scan, candidates);
    for (size_t i = 0; i < candidates.count; ++i) {
        const Peak& candidate = candidates.items[i];
        if (shadowed(candidate, selected, scan.spacing_scale)) continue;
        if (on_keying_sideband(scan, candidate, {candidates.items.data(), i}, channels)) continue;
        selected.push(candidate);
        if (selected.count == scan.max_peaks) break;
    }
}

void match_peak(std::vector<SkimmerChannel>& channels, uint64_t& next_channel_id, const Peak& peak,
                const SkimmerScan& scan, const DecoderParams& params) {
    const float f = bin_hz(scan, peak.bin);
    const float snr = peak.level_db - scan.noise_floor_db;
    for (SkimmerChannel& channel : channels) {
        const float frequency = channel.decoder.frequency_hz();
        if (std::fabs(frequency - f) < kMatchHz) {
            channel.last_seen = scan.analysis_counter;
            channel.snr_db = snr;
            channel.decoder.set_frequency_hz(frequency +
                                             (f - frequency) * 0.3f); // follow slow drift
            return;
        }
    }
    if (channels.size() >= scan.max_channels) return;
    for (const SkimmerChannel& channel : channels)
        if (std::fabs(channel.decoder.frequency_hz() - f) <= 60.0f * scan.spacing_scale) return;

    SkimmerChannel channel{
        ChannelDecoder(f, params), {}, next_channel_id++, scan.analysis_counter, snr};
    channel.decoder.clear_speed_lock();
    channels.push_back(std::move(channel));
}

} // namespace

void centre_band(SkimmerScan& scan, float rx_freq_hz) {
    scan.band_low_hz = rx_freq_hz - kSkimmerHalfSpanHz;
    scan.band_high_hz = rx_freq_hz + kSkimmerHalfSpanHz;
}

std::vector<int> select_skimmer_peaks(const SkimmerScan& scan,
                                      const std::vector<SkimmerChannel>& channels) {
    std::vector<int> bins;
    with_peak_lists(scan, [&](PeakList candidates, PeakList selected) {
        select_peaks(scan, channels, candidates, selected);
        for (const Peak& peak : selected) bins.push_back(peak.bin);
    });
    return bins;
}

namespace {

template <class Sample>
void rewind_over(SkimmerChannel& channel, std::span<const Sample> recent,
                 const DecoderParams& params, std::string& scratch,
                 const std::function<void(size_t, const std::string&)>& on_text) {
    for (size_t i = 0; i < recent.size(); ++i) {
        scratch.clear();
        channel.decoder.process(recent[i], params, scratch);
        if (!scratch.empty()) on_text(i, scratch);
    }
}

} // namespace

void rewind_channel(SkimmerChannel& channel, std::span<const float> recent,
                    const DecoderParams& params, std::string& scratch,
                    const std::function<void(size_t, const std::string&)>& on_text) {
    rewind_over(channel, recent, params, scratch, on_text);
}

void rewind_channel(SkimmerChannel& channel, std::span<const ComplexSample> recent,
                    const DecoderParams& params, std::string& scratch,
                    const std::function<void(size_t, const std::string&)>& on_text) {
    rewind_over(channel, recent, params, scratch, on_text);
}

SkimmerScan spectrum_scan(const SpectrumAnalyzer& spectrum, float skim_snr_db,
                          uint64_t analysis_counter) {
    SkimmerScan scan;
    scan.peak_hold = spectrum.peak_hold();
    scan.noise_floor_db = spectrum.noise_floor_db();
    scan.skim_snr_db = skim_snr_db;
    scan.analysis_counter = analysis_counter;
    return scan;
}

void update_skimmer(std::vector<SkimmerChannel>& channels, uint64_t& next_channel_id,
                    const SkimmerScan& scan, const DecoderParams& params) {
    with_peak_lists(scan, [&](PeakList candidates, PeakList selected) {
        select_peaks(scan, channels, candidates, selected);
        for (const Peak& peak : selected) match_peak(channels, next_channel_id, peak, scan, params);
    });

    std::erase_if(channels, [&](const SkimmerChannel& channel) {
        return scan.analysis_counter - channel.last_seen >= kExpirySteps;
    });

    // Two channels within 40 Hz decode the same signal: keep the earlier one.
    size_t kept = 0;
    for (size_t i = 0; i < channels.size(); ++i) {
        const float frequency = channels[i].decoder.frequency_hz();
        const bool crowded =
            std::any_of(channels.begin(), channels.begin() + kept, [&](const SkimmerChannel& k) {
                return std::fabs(k.decoder.frequency_hz() - frequency) <=
                       40.0f * scan.spacing_scale;
            });
        if (crowded) continue;
        if (kept != i) channels[kept] = std::move(channels[i]);
        ++kept;
    }
    channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(kept), channels.end());

    // Insertion sort: stable and allocation-free for a handful of channels.
    for (size_t i = 1; i < channels.size(); ++i)
        for (size_t j = i;
             j > 0 && channels[j].decoder.frequency_hz() < channels[j - 1].decoder.frequency_hz();
             --j)
            std::swap(channels[j], channels[j - 1]);
}

} // namespace velkor
