// Stretches of traffic per channel, callsign spots, and lines handed on in time order.
#include "engine/band_skim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/channel_decoder.h"
#include "engine/classic_decoder.h"
#include "engine/offline_decode.h"
#include "morse/callsign.h"

namespace velkor {

namespace {

// A stretch ends after this long without new text: longer than any word gap at 5 WPM.
constexpr uint64_t kQuietSamples = 4 * kSampleRateHz;

OpenStretch* stretch_of(BandSkim& skim, uint64_t channel_id) {
    for (OpenStretch& stretch : skim.open)
        if (stretch.channel_id == channel_id) return &stretch;
    return nullptr;
}

void record_spot(BandSkim& skim, std::string_view call, std::string_view words_before,
                 SkimLine& line) {
    std::optional<SpotType> type;
    if (skim.judge)
        type = skim.judge(
            {call, words_before, skim.sample_index, line.frequency_hz, line.wpm, line.snr_db});
    HeardCall heard;
    heard.call = call;
    heard.frequency_hz = line.frequency_hz;
    heard.wpm = line.wpm;
    heard.sample = skim.sample_index;
    heard.hearer = Hearer::SkimmerChannel;
    heard.snr_db = line.snr_db;
    if (skim.utc_clock) heard.utc_seconds = skim.utc_clock();
    HeardStation* same = skim.spots.note(heard);
    if (!type) return;
    if (!same->type) same->type = type;
    if (std::ranges::none_of(line.spotted,
                             [&](const SkimCall& spotted) { return spotted.call == call; }))
        line.spotted.push_back({std::string(call), *type});
}

} // namespace

void take_channel_text(BandSkim& skim, const SkimmerChannel& channel, const std::string& text) {
    OpenStretch* stretch = stretch_of(skim, channel.id);
    if (stretch == nullptr) {
        // Text comes out one decision delay after the keying that made it.
        const uint64_t start =
            skim.sample_index - std::min<uint64_t>(skim.sample_index, kDecisionDelaySamples);
        skim.open.push_back({channel.id, start, 0, SkimLine{start, 0.0f, 0.0f, 0.0f, {}, {}}});
        stretch = &skim.open.back();
    }
    if (skim.on_text) skim.on_text(channel, text);
    SkimLine& line = stretch->line;
    line.text += text;
    line.frequency_hz = channel.decoder.frequency_hz();
    if (channel.decoder.wpm() > 0.0f) line.wpm = channel.decoder.wpm();
    if (!skim.recording_ended) line.snr_db = channel.snr_db;
    stretch->last_text_sample = skim.sample_index;
    if (text.find(' ') == std::string::npos) return;
    const CallInWord found = call_in_word(last_word(line.text));
    if (found.times == 0) return;
    const std::string words_before =
        words_before_call(words_before_last(line.text, kWordsKeptBeforeCall), found);
    for (uint32_t i = 0; i < found.times; ++i) record_spot(skim, found.call, words_before, line);
}

namespace {

// Hands on every ended line that began before all open ones, earliest first.
void flush_ended(BandSkim& skim) {
    uint64_t earliest_open = std::numeric_limits<uint64_t>::max();
    for (const OpenStretch& stretch : skim.open)
        earliest_open = std::min(earliest_open, stretch.start_sample);
    std::stable_sort(skim.ended.begin(), skim.ended.end(),
                     [](const SkimLine& a, const SkimLine& b) {
                         return a.start_sample != b.start_sample ? a.start_sample < b.start_sample
                                                                 : a.frequency_hz < b.frequency_hz;
                     });
    const auto ready =
        std::find_if(skim.ended.begin(), skim.ended.end(),
                     [&](const SkimLine& line) { return line.start_sample >= earliest_open; });
    if (skim.on_line)
        for (auto line = skim.ended.begin(); line != ready; ++line) skim.on_line(*line);
    skim.ended.erase(skim.ended.begin(), ready);
}

// Ends the stretches for which `ends` holds; blank ones leave no line.
template <class Predicate> void end_stretches(BandSkim& skim, Predicate ends) {
    std::erase_if(skim.open, [&](OpenStretch& stretch) {
        if (!ends(stretch)) return false;
        SkimLine& line = stretch.line;
        const size_t first = line.text.find_first_not_of(' ');
        if (first == std::string::npos) return true;
        line.text = line.text.substr(first, line.text.find_last_not_of(' ') - first + 1);
        skim.ended.push_back(std::move(line));
        return true;
    });
    flush_ended(skim);
}

const SkimmerChannel* channel_of(const BandSkim& skim, uint64_t id) {
    for (const SkimmerChannel& channel : skim.channels)
        if (channel.id == id) return &channel;
    return nullptr;
}

template <class Sample>
void start_on(BandSkim& skim, SkimmerChannel& channel, std::span<const Sample> recent) {
    const uint64_t now = skim.sample_index;
    rewind_channel(channel, recent, skim.options.params, skim.scratch,
                   [&](size_t index, const std::string& text) {
                       skim.sample_index = now - recent.size() + index;
                       take_channel_text(skim, channel, text);
                   });
    skim.sample_index = now;
}

} // namespace

void start_on_recent(BandSkim& skim, SkimmerChannel& channel, std::span<const float> recent) {
    start_on(skim, channel, recent);
}

void start_on_recent(BandSkim& skim, SkimmerChannel& channel,
                     std::span<const ComplexSample> recent) {
    start_on(skim, channel, recent);
}

void end_quiet_stretches(BandSkim& skim) {
    end_stretches(skim, [&](const OpenStretch& stretch) {
        return channel_of(skim, stretch.channel_id) == nullptr ||
               skim.sample_index - stretch.last_text_sample >= kQuietSamples;
    });
}

void end_all_stretches(BandSkim& skim) {
    end_stretches(skim, [](const OpenStretch&) { return true; });
}

namespace {

void analysis_step(BandSkim& skim) {
    ++skim.analysis_counter;
    SkimmerScan scan = spectrum_scan(skim.spectrum, skim.options.snr_db, skim.analysis_counter);
    scan.band_low_hz = skim.options.from_hz;
    scan.band_high_hz = skim.options.to_hz;
    // The silence after the recording only lets the last characters out: peaks still held
    // from the recording there are not new signals.
    scan.max_channels =
        skim.recording_ended ? skim.channels.size() : std::numeric_limits<size_t>::max();
    scan.max_peaks = std::numeric_limits<size_t>::max();
    const uint64_t first_new_id = skim.next_channel_id;
    update_skimmer(skim.channels, skim.next_channel_id, scan, skim.options.params);
    // A copy: new channels are rare, and text found on it moves sample_index.
    std::vector<float> recent;
    for (SkimmerChannel& channel : skim.channels) {
        if (channel.id < first_new_id) continue;
        if (recent.empty()) recent = skim.recent.last(skim.recent.count);
        start_on_recent(skim, channel, recent);
    }
    end_quiet_stretches(skim);
}

void run_channels(BandSkim& skim, std::span<const float> segment) {
    const uint64_t first_index = skim.sample_index;
    for (SkimmerChannel& channel : skim.channels) {
        for (size_t i = 0; i < segment.size(); ++i) {
            skim.scratch.clear();
            channel.decoder.process(segment[i], skim.options.params, skim.scratch);
            if (skim.scratch.empty()) continue;
            skim.sample_index = first_index + i;
            take_channel_text(skim, channel, skim.scratch);
        }
    }
    skim.sample_index = first_index + segment.size();
    for (float sample : segment) skim.recent.push(sample);
}

} // namespace

void skim_samples(BandSkim& skim, std::span<const float> samples) {
    // Each channel runs over every sample between two analysis steps before the next channel
    // does: its filter and delay rings stay in the cache, which with twenty channels is most
    // of the cost. The order within a sample is as in the engine: spectrum and analysis step
    // first, then the channels.
    size_t start = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (!push_for_analysis(skim.spectrum, samples[i])) continue;
        run_channels(skim, samples.subspan(start, i - start));
        analysis_step(skim);
        start = i;
    }
    run_channels(skim, samples.subspan(start));
}

void finish_skim(BandSkim& skim) {
    skim.recording_ended = true;
    feed_silence(kTrailingSilence,
                 [&](std::span<const float> silence) { skim_samples(skim, silence); });
    end_all_stretches(skim);
}

ErrorText skim_source(BandSkim& skim, AudioSource& source,
                      const std::function<void(size_t)>& on_read) {
    const ErrorText error = read_to_end(source, [&](std::span<const float> block) {
        skim_samples(skim, block);
        if (on_read) on_read(block.size());
    });
    if (error) return error;
    finish_skim(skim);
    return std::nullopt;
}

} // namespace velkor
