#include "engine/skimmer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dsp/spectrum_analyzer.h"

namespace velkor {

namespace {

constexpr float kHalfSpanHz = 800.0f;
constexpr size_t kMaxPeaks = 8;
constexpr uint64_t kExpirySteps = 40;

struct Peak {
    int bin;
    float level_db;
};

int rounded_bin(float hz) {
    const float bins = std::round(hz / kBinWidth);
    return bins < 0.0f ? 0 : static_cast<int>(bins);
}

std::vector<Peak> candidates(const SkimmerScan& scan) {
    const int lo = std::max(rounded_bin(scan.rx_freq - kHalfSpanHz), kFirstBin + 1);
    const int hi =
        std::min(std::max(rounded_bin(scan.rx_freq + kHalfSpanHz), kFirstBin), kLastBin - 1);
    const std::span<const float> p = scan.peak_hold;
    std::vector<Peak> found;
    for (int k = lo; k < hi; ++k) {
        if (!(p[k] >= p[k - 1] && p[k] > p[k + 1])) continue;
        const float level = amplitude_db(p[k]);
        if (level <= scan.noise_floor_db + scan.skim_snr) continue;
        if (scan.squelch_on && level < scan.squelch_db) continue;
        found.push_back({k, level});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Peak& a, const Peak& b) { return a.level_db > b.level_db; });
    return found;
}

// A weaker peak close to a much stronger one is usually its keying sideband.
bool shadowed(const Peak& candidate, const std::vector<Peak>& selected) {
    for (const Peak& kept : selected) {
        const int distance = std::abs(kept.bin - candidate.bin);
        if (distance <= 11) return true;
        if (distance <= 22 && kept.level_db > candidate.level_db + 12.0f) return true;
    }
    return false;
}

std::vector<Peak> selected_peaks(const SkimmerScan& scan) {
    std::vector<Peak> selected;
    for (const Peak& candidate : candidates(scan)) {
        if (shadowed(candidate, selected)) continue;
        selected.push_back(candidate);
        if (selected.size() == kMaxPeaks) break;
    }
    return selected;
}

void match_peak(std::vector<SkimmerChannel>& channels, uint64_t& next_channel_id, const Peak& peak,
                const SkimmerScan& scan, const DecoderParams& params) {
    const float f = static_cast<float>(peak.bin) * kBinWidth;
    const float snr = peak.level_db - scan.noise_floor_db;
    for (SkimmerChannel& channel : channels) {
        float& frequency = channel.decoder.filter.frequency;
        if (std::fabs(frequency - f) < 16.0f) {
            channel.last_seen = scan.analysis_counter;
            channel.snr = snr;
            frequency += (f - frequency) * 0.3f; // follow slow drift
            return;
        }
    }
    if (channels.size() >= kMaxSkimmerChannels) return;
    for (const SkimmerChannel& channel : channels)
        if (std::fabs(channel.decoder.frequency() - f) <= 60.0f) return;

    SkimmerChannel channel{
        ChannelDecoder(f, params, false), {}, next_channel_id++, scan.analysis_counter, snr};
    channel.decoder.timing.speed_lock.reset(); // the next settings sync applies the lock
    channels.push_back(std::move(channel));
}

} // namespace

std::vector<int> select_skimmer_peaks(const SkimmerScan& scan) {
    std::vector<int> bins;
    for (const Peak& peak : selected_peaks(scan)) bins.push_back(peak.bin);
    return bins;
}

void update_skimmer(std::vector<SkimmerChannel>& channels, uint64_t& next_channel_id,
                    const SkimmerScan& scan, const DecoderParams& params) {
    for (const Peak& peak : selected_peaks(scan))
        match_peak(channels, next_channel_id, peak, scan, params);

    std::erase_if(channels, [&](const SkimmerChannel& channel) {
        return scan.analysis_counter - channel.last_seen >= kExpirySteps;
    });

    std::vector<SkimmerChannel> kept;
    kept.reserve(channels.size());
    for (SkimmerChannel& channel : channels) {
        const bool crowded = std::any_of(kept.begin(), kept.end(), [&](const SkimmerChannel& k) {
            return std::fabs(k.decoder.frequency() - channel.decoder.frequency()) <= 40.0f;
        });
        if (!crowded) kept.push_back(std::move(channel));
    }
    channels = std::move(kept);

    std::stable_sort(channels.begin(), channels.end(),
                     [](const SkimmerChannel& a, const SkimmerChannel& b) {
                         return a.decoder.frequency() < b.decoder.frequency();
                     });
}

} // namespace velkor
