// Up to five extra decoders on the strongest peaks within ±800 Hz of the receive frequency.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/sample_rate.h"
#include "dsp/spectrum_analyzer.h"
#include "engine/channel_decoder.h"

namespace velkor {

struct SkimmerChannel {
    ChannelDecoder decoder;
    std::string text;
    uint64_t id = 0;
    uint64_t last_seen = 0; // analysis step of the last matching peak
    float snr_db = 0.0f;    // above the noise floor
};

constexpr size_t kMaxSkimmerChannels = 5;
constexpr size_t kMaxSkimmerPeaks = 8;
constexpr float kSkimmerHalfSpanHz = 800.0f;
// How far back a new channel starts: longer than a channel takes to appear after its signal
// does, shorter than the time a dropped channel's signal has been gone.
constexpr size_t kChannelRewindSamples = 2 * kSampleRateHz;

// What one skimmer update looks at. The window searches ±800 Hz around its receive
// frequency for five channels; a whole-band skim lifts both limits.
struct SkimmerScan {
    std::span<const float> peak_hold; // the spectrum's 1024 peak-hold magnitudes
    // Bin k lies at first_hz + k × kBinWidth, and the band holds bins first_bin to last_bin.
    // An I/Q band starts below 0 Hz and holds many more bins than the window's audio.
    float first_hz = 0.0f;
    int first_bin = kFirstBin;
    int last_bin = kLastBin;
    // Channels may stand this much closer than in the audio: a wideband receiver's narrow
    // channels part two signals 50 Hz apart.
    float spacing_scale = 1.0f;
    float noise_floor_db = 0.0f;
    float band_low_hz = 0.0f; // peaks are searched from here up to band_high_hz
    float band_high_hz = 0.0f;
    size_t max_channels = kMaxSkimmerChannels;
    size_t max_peaks = kMaxSkimmerPeaks; // strongest peaks taken per update
    float skim_snr_db = 14.0f;
    bool squelch_on = false;
    float squelch_db = -60.0f;
    uint64_t analysis_counter = 0;
};

// The window's search band: ±800 Hz around the receive frequency.
void centre_band(SkimmerScan& scan, float rx_freq_hz);

// The pace of every pipeline: an analysis step (AFC, squelch, the skimmer's search) follows
// every fourth spectrum row, 186 ms of input.
constexpr uint64_t kRowsPerAnalysis = 4;
constexpr uint64_t kAnalysisSamples = kRowsPerAnalysis * SpectrumAnalyzer::kHop;

// Runs a sample into the spectrum; true when an analysis step is due after it.
inline bool push_for_analysis(SpectrumAnalyzer& spectrum, float sample) {
    return spectrum.push(sample) && spectrum.rows_made() % kRowsPerAnalysis == 0;
}

// A skimmer update over an audio spectrum at an analysis step; the band and the limits are
// the caller's to set.
SkimmerScan spectrum_scan(const SpectrumAnalyzer& spectrum, float skim_snr_db,
                          uint64_t analysis_counter);

// Peaks standing out from the noise, strongest first, thinned around stronger neighbours and
// without the keying sidebands of stronger signals (those reach farther at the speed a
// channel on them has measured).
std::vector<int> select_skimmer_peaks(const SkimmerScan& scan,
                                      const std::vector<SkimmerChannel>& channels = {});

// Matches peaks to channels, creates, expires and thins channels; keeps them sorted.
void update_skimmer(std::vector<SkimmerChannel>& channels, uint64_t& next_channel_id,
                    const SkimmerScan& scan, const DecoderParams& params);

// Runs a new channel over `recent`, the samples just before it was made (oldest first), so
// it is where it would be had it existed then and its signal's first characters come out.
// `on_text` hears the text of each sample with that sample's index in `recent`.
void rewind_channel(SkimmerChannel& channel, std::span<const float> recent,
                    const DecoderParams& params, std::string& scratch,
                    const std::function<void(size_t, const std::string&)>& on_text);
// The same for a channel of a wideband receiver, over its baseband samples.
void rewind_channel(SkimmerChannel& channel, std::span<const ComplexSample> recent,
                    const DecoderParams& params, std::string& scratch,
                    const std::function<void(size_t, const std::string&)>& on_text);

} // namespace velkor
