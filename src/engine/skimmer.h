// Up to five extra decoders on the strongest peaks within ±800 Hz of the receive frequency.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/channel_decoder.h"

namespace velkor {

struct SkimmerChannel {
    ChannelDecoder decoder;
    std::string text;
    uint64_t id = 0;
    uint64_t last_seen = 0; // analysis step of the last matching peak
    float snr = 0.0f;       // dB above the noise floor
};

// What one skimmer update looks at.
struct SkimmerScan {
    std::span<const float> peak_hold; // the spectrum's 1024 peak-hold magnitudes
    float noise_floor_db = 0.0f;
    float rx_freq_hz = 0.0f;
    float skim_snr_db = 14.0f;
    bool squelch_on = false;
    float squelch_db = -60.0f;
    uint64_t analysis_counter = 0;
};

constexpr size_t kMaxSkimmerChannels = 5;

// Peaks standing out from the noise, strongest first, thinned around stronger neighbours.
std::vector<int> select_skimmer_peaks(const SkimmerScan& scan);

// Matches peaks to channels, creates, expires and thins channels; keeps them sorted.
void update_skimmer(std::vector<SkimmerChannel>& channels, uint64_t& next_channel_id,
                    const SkimmerScan& scan, const DecoderParams& params);

} // namespace velkor
