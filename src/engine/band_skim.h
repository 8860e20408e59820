// Every CW signal of a recording's band, each on its own channel decoder, at machine speed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/sample_rate.h"
#include "dsp/decoder_params.h"
#include "dsp/spectrum_analyzer.h"
#include "engine/outputs/heard_list.h"
#include "engine/sample_history.h"
#include "engine/skimmer.h"
#include "morse/callsign.h"
#include "sources/sample_source.h"

namespace velkor {

struct BandSkimOptions {
    DecoderParams params;
    float snr_db = 14.0f; // above the noise floor, as the window's skimmer sensitivity
    float from_hz = 170.0f;
    float to_hz = 3000.0f;
};

// A call of a stretch that was spotted, and as what.
struct SkimCall {
    std::string call;
    SpotType type = SpotType::Dx;
};

// One signal's stretch of traffic: from its first text until it went quiet or was dropped.
struct SkimLine {
    uint64_t start_sample = 0; // engine-rate samples from the start of the recording
    float frequency_hz = 0.0f;
    float wpm = 0.0f;
    float snr_db = 0.0f; // above the noise floor when the last text came
    std::string text;
    std::vector<SkimCall> spotted; // each call once, in the order first spotted
};

// A callsign as a channel decoded it, with the words its station sent just before it.
struct SkimHearing {
    std::string_view call;
    std::string_view words_before;
    uint64_t sample = 0;
    float frequency_hz = 0.0f;
    float wpm = 0.0f; // the stretch's, 0 while unknown
    float snr_db = 0.0f;
};

// A stretch still running on a channel.
struct OpenStretch {
    uint64_t channel_id = 0;
    uint64_t start_sample = 0;
    uint64_t last_text_sample = 0;
    SkimLine line;
};

struct BandSkim {
    BandSkimOptions options;
    SpectrumAnalyzer spectrum;
    std::vector<SkimmerChannel> channels;
    uint64_t next_channel_id = 1;
    uint64_t analysis_counter = 0;
    uint64_t sample_index = 0; // samples taken so far
    // The last seconds every channel has run over: a new channel starts on them, so a
    // station's first characters are decoded although its peak was found only later.
    SampleHistory recent{kChannelRewindSamples};
    bool recording_ended = false; // the silence after it runs: no noise floor to measure
    std::vector<OpenStretch> open;
    std::vector<SkimLine> ended; // held back until no open stretch began earlier
    // The calls heard, a row per call and signal; a row spotted carries its type.
    HeardList spots{HeardList::Rows::PerCallAndSignal};
    // Called with every finished stretch, in the order the stretches began.
    std::function<void(const SkimLine&)> on_line;
    // Called with every piece of text a channel decodes, as it comes out.
    std::function<void(const SkimmerChannel&, const std::string&)> on_text;
    // Says whether a call heard is spotted, and as what; while unset, none is.
    std::function<std::optional<SpotType>(const SkimHearing&)> judge;
    // Dates the calls heard (their rows' first and last seen), in UTC seconds; while unset the
    // rows carry no time of day: a recording's clock dates them by their samples.
    std::function<uint64_t()> utc_clock;
    std::string scratch;
};

// The bookkeeping every skim shares, whatever its channels hear (audio or an I/Q band).
// A channel's new text joins its stretch (opening one) and spots the callsign a word ends.
void take_channel_text(BandSkim& skim, const SkimmerChannel& channel, const std::string& text);
// Ends the stretches whose channel is gone or has gone quiet, and hands on the lines due.
void end_quiet_stretches(BandSkim& skim);
// Ends every stretch: the recording is over.
void end_all_stretches(BandSkim& skim);
// Runs a new channel over the samples just before now (oldest first), its text dated where
// it was keyed.
void start_on_recent(BandSkim& skim, SkimmerChannel& channel, std::span<const float> recent);
void start_on_recent(BandSkim& skim, SkimmerChannel& channel,
                     std::span<const ComplexSample> recent);

// Channels come and go by the skimmer's own rules, with the band and the channel limit lifted.
void skim_samples(BandSkim& skim, std::span<const float> samples);

// Runs silence after the recording so the last characters come out, then ends every stretch.
void finish_skim(BandSkim& skim);

// Skims a whole recording, read from the source to its end; `on_read` hears the size of
// every block read.
ErrorText skim_source(BandSkim& skim, AudioSource& source,
                      const std::function<void(size_t)>& on_read = {});

} // namespace velkor
