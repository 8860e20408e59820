// Finding the signals in the channelizer's own FFT of the band, and running each channel's
// baseband through its decoder; the channels come and go by the skimmer's rules.
#include "engine/iq_skim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/sample_rate.h"
#include "dsp/spectrum_analyzer.h"
#include "engine/offline_decode.h"
#include "engine/skimmer.h"

namespace velkor {

namespace {

// The band's power is averaged over about this long: the noise settles to a smooth floor,
// and a keyed signal shows at its average level within a second or two.
constexpr double kPowerAverageSeconds = 0.75;
// The channel filter parts signals 50 Hz apart: the skimmer's spacing rules shrink to fit.
constexpr float kIqSpacingScale = 0.6f;
// A channel is retuned once its signal has drifted this far: each retune jumps its phase.
constexpr float kRetuneHz = 2.0f;

// The channelizer gives a complex tone of amplitude a as a; the decoders read a sine of
// amplitude a, whose mixed-down value is a / 2, as a.
ComplexSample decoder_input(const IqSample& sample) {
    return {0.5f * sample.real(), 0.5f * sample.imag()};
}

size_t block_output_samples(const WidebandChannelizer& channelizer) {
    return static_cast<size_t>(std::llround(static_cast<double>(channelizer.block_samples()) *
                                            channelizer.output_rate_hz() /
                                            channelizer.input_rate_hz()));
}

SkimmerChannel* channel_of(BandSkim& band, uint64_t id) {
    for (SkimmerChannel& channel : band.channels)
        if (channel.id == id) return &channel;
    return nullptr;
}

// The power through a Hann window is, per bin, that of the window's three-bin kernel over
// the unwindowed spectrum: a strong signal's leakage stays out of its neighbours' bins.
void average_power(IqSkim& skim) {
    const std::span<const IqSample> bins = skim.channelizer.band_spectrum();
    const size_t n = bins.size();
    const double block_s =
        static_cast<double>(skim.channelizer.block_samples()) / skim.channelizer.input_rate_hz();
    const float share = static_cast<float>(1.0 - std::exp(-block_s / kPowerAverageSeconds));
    for (size_t k = 0; k < n; ++k) {
        const IqSample below = bins[k == 0 ? n - 1 : k - 1];
        const IqSample above = bins[k + 1 == n ? 0 : k + 1];
        const IqSample windowed = 0.5f * bins[k] - 0.25f * (below + above);
        skim.power[k] += share * (std::norm(windowed) - skim.power[k]);
    }
}

// The band's amplitudes on the skimmer's grid, each grid bin the strongest FFT bin in it.
void fill_grid(IqSkim& skim) {
    std::fill(skim.grid.begin(), skim.grid.end(), 0.0f);
    for (size_t k = 0; k < skim.power.size(); ++k) {
        float& slot = skim.grid[static_cast<size_t>(skim.grid_bin[k])];
        slot = std::max(slot, skim.power[k]);
    }
    for (float& value : skim.grid) value = std::sqrt(value);
}

// The median of the band's grid: signals fill a small part of a band, so it is the noise.
float noise_floor_db(IqSkim& skim, int first_bin, int last_bin) {
    skim.floor_scratch.assign(skim.grid.begin() + first_bin, skim.grid.begin() + last_bin + 1);
    const auto middle =
        skim.floor_scratch.begin() + static_cast<std::ptrdiff_t>(skim.floor_scratch.size() / 2);
    std::nth_element(skim.floor_scratch.begin(), middle, skim.floor_scratch.end());
    return amplitude_db(*middle);
}

// The recent input as two spans, oldest first.
std::array<std::span<const IqSample>, 2> recent_input(const IqSkim& skim) {
    const std::span<const IqSample> all = skim.recent;
    if (skim.recent_count < all.size()) return {all.first(skim.recent_count), {}};
    return {all.subspan(skim.recent_next), all.first(skim.recent_next)};
}

// Where a rewound channel's signal begins: the first time its smoothed power reaches a
// quarter of the most it reaches, less a little noise for the decoder to settle on. Before
// that the channel hears noise alone, which a decoder that has not yet heard the signal
// takes for characters.
size_t signal_onset(std::span<const ComplexSample> baseband) {
    constexpr float kSmoothing = 1.0f / (0.010f * kSampleRate);
    constexpr size_t kLeadSamples = kSampleRateHz / 5;
    float smoothed = 0.0f;
    float most = 0.0f;
    std::vector<float> power(baseband.size());
    for (size_t i = 0; i < baseband.size(); ++i) {
        const ComplexSample& sample = baseband[i];
        smoothed += kSmoothing * (sample.in_phase * sample.in_phase +
                                  sample.quadrature * sample.quadrature - smoothed);
        power[i] = smoothed;
        most = std::max(most, smoothed);
    }
    const auto first = std::find_if(power.begin(), power.end(),
                                    [&](float value) { return value >= 0.25f * most; });
    const size_t at = static_cast<size_t>(first - power.begin());
    return at > kLeadSamples ? at - kLeadSamples : 0;
}

// A channel's text gathered apart joins the band, each piece at its sample from `first_index`.
void take_block_text(BandSkim& band, const SkimmerChannel& channel, const IqSkim::BlockText& block,
                     uint64_t first_index) {
    size_t start = 0;
    for (const IqSkim::BlockText::Piece& piece : block.pieces) {
        band.scratch.assign(block.text, start, piece.end - start);
        start = piece.end;
        band.sample_index = first_index + piece.sample;
        take_channel_text(band, channel, band.scratch);
    }
}

// New channels start on what the last seconds of the band held at their frequencies.
void rewind_new_channels(IqSkim& skim, std::span<const uint64_t> new_ids) {
    if (new_ids.empty()) return;
    std::vector<WidebandChannelizer::ChannelId> rewound;
    for (const uint64_t id : new_ids)
        rewound.push_back(
            skim.rewinder.add_channel(channel_of(skim.band, id)->decoder.frequency_hz()));
    skim.rewinder.reset();
    std::vector<std::vector<ComplexSample>> outputs(new_ids.size());
    for (const std::span<const IqSample> part : recent_input(skim)) {
        if (part.empty()) continue;
        skim.rewinder.process(part, skim.workers.get());
        for (size_t i = 0; i < rewound.size(); ++i)
            for (const IqSample& sample : skim.rewinder.output(rewound[i]))
                outputs[i].push_back(decoder_input(sample));
    }
    for (const WidebandChannelizer::ChannelId id : rewound) skim.rewinder.remove_channel(id);
    // Each new channel's decoder runs over its recent baseband on its own; the band then takes
    // their text in order, dated where it was keyed.
    if (skim.block_texts.size() < new_ids.size()) skim.block_texts.resize(new_ids.size());
    std::vector<size_t> onsets(new_ids.size());
    auto rewind = [&](size_t i) {
        const std::span<const ComplexSample> all = outputs[i];
        onsets[i] = signal_onset(all);
        IqSkim::BlockText& out = skim.block_texts[i];
        out.text.clear();
        out.pieces.clear();
        rewind_channel(*channel_of(skim.band, new_ids[i]), all.subspan(onsets[i]),
                       skim.band.options.params, out.scratch,
                       [&out](size_t index, const std::string& text) {
                           out.text += text;
                           out.pieces.push_back({index, out.text.size()});
                       });
    };
    skim.workers->run(new_ids.size(), rewind);
    BandSkim& band = skim.band;
    const uint64_t now = band.sample_index;
    for (size_t i = 0; i < new_ids.size(); ++i) {
        const size_t heard = outputs[i].size() - onsets[i];
        take_block_text(band, *channel_of(band, new_ids[i]), skim.block_texts[i], now - heard);
    }
    band.sample_index = now;
}

// Channels the skimmer dropped leave the channelizer, new ones join it, drifting ones follow.
void follow_channels(IqSkim& skim) {
    std::erase_if(skim.links, [&](const IqSkim::Link& link) {
        if (channel_of(skim.band, link.skimmer_id) != nullptr) return false;
        skim.channelizer.remove_channel(link.channel);
        return true;
    });
    std::vector<uint64_t> new_ids;
    for (const SkimmerChannel& channel : skim.band.channels) {
        const float offset_hz = channel.decoder.frequency_hz();
        const auto link =
            std::find_if(skim.links.begin(), skim.links.end(),
                         [&](const IqSkim::Link& l) { return l.skimmer_id == channel.id; });
        if (link == skim.links.end()) {
            skim.links.push_back({channel.id, skim.channelizer.add_channel(offset_hz)});
            new_ids.push_back(channel.id);
        } else if (std::fabs(skim.channelizer.offset_hz(link->channel) - offset_hz) > kRetuneHz) {
            skim.channelizer.set_offset_hz(link->channel, offset_hz);
        }
    }
    rewind_new_channels(skim, new_ids);
}

// The band searched for signals, in Hz from the centre.
struct SearchBand {
    float low_hz = 0.0f;
    float high_hz = 0.0f;
};

SearchBand search_band(const IqSkim& skim) {
    const float rate = skim.channelizer.input_rate_hz();
    return {-0.5f * rate + kIqBandEdgeShare * rate, 0.5f * rate - kIqBandEdgeShare * rate};
}

// What the skimmer reads of the band at an analysis step: its grid and noise floor.
void survey_band(IqSkim& skim) {
    fill_grid(skim);
    const SearchBand band = search_band(skim);
    skim.noise_floor_db =
        noise_floor_db(skim, static_cast<int>((band.low_hz - skim.grid_first_hz) / kBinWidth),
                       static_cast<int>((band.high_hz - skim.grid_first_hz) / kBinWidth));
}

void analysis_step(IqSkim& skim) {
    BandSkim& band = skim.band;
    ++band.analysis_counter;
    const SearchBand searched = search_band(skim);
    SkimmerScan scan;
    scan.peak_hold = skim.grid;
    scan.first_hz = skim.grid_first_hz;
    scan.first_bin = 0;
    scan.last_bin = static_cast<int>(skim.grid.size()) - 1;
    scan.band_low_hz = searched.low_hz;
    scan.band_high_hz = searched.high_hz;
    scan.noise_floor_db = skim.noise_floor_db;
    // The silence after the recording only lets the last characters out.
    scan.max_channels =
        band.recording_ended ? band.channels.size() : std::numeric_limits<size_t>::max();
    scan.max_peaks = std::numeric_limits<size_t>::max();
    scan.skim_snr_db = band.options.snr_db;
    scan.analysis_counter = band.analysis_counter;
    scan.spacing_scale = kIqSpacingScale;
    update_skimmer(band.channels, band.next_channel_id, scan, band.options.params);
    follow_channels(skim);
    end_quiet_stretches(band);
}

// One link's block filtered out of the band and run through its decoder; touches nothing but
// that channel and its text, so the links run on any threads at once.
void decode_link(IqSkim& skim, size_t index) {
    const IqSkim::Link& link = skim.links[index];
    skim.channelizer.filter(link.channel);
    SkimmerChannel& channel = *channel_of(skim.band, link.skimmer_id);
    IqSkim::BlockText& out = skim.block_texts[index];
    out.text.clear();
    out.pieces.clear();
    const std::span<const IqSample> output = skim.channelizer.output(link.channel);
    for (size_t i = 0; i < output.size(); ++i) {
        const size_t before = out.text.size();
        channel.decoder.process(decoder_input(output[i]), skim.band.options.params, out.text);
        if (out.text.size() != before) out.pieces.push_back({i, out.text.size()});
    }
}

void remember_block(IqSkim& skim) {
    for (const IqSample& sample : skim.pending) {
        skim.recent[skim.recent_next] = sample;
        skim.recent_next = skim.recent_next + 1 == skim.recent.size() ? 0 : skim.recent_next + 1;
    }
    skim.recent_count = std::min(skim.recent_count + skim.pending.size(), skim.recent.size());
}

// The block's work that reads only the band: what the block adds to the recent input and to
// the power, and the survey when an analysis step follows it.
void follow_band(IqSkim& skim, bool analysis_due) {
    remember_block(skim);
    average_power(skim);
    if (analysis_due) survey_band(skim);
}

// The band's own work runs beside the channels, on whichever thread takes it first: with it
// on the caller alone, the other threads would wait for it every block.
void run_channels(IqSkim& skim, bool analysis_due) {
    BandSkim& band = skim.band;
    if (skim.block_texts.size() < skim.links.size()) skim.block_texts.resize(skim.links.size());
    auto part = [&skim, analysis_due](size_t index) {
        if (index == 0)
            follow_band(skim, analysis_due); // the longest part, so the first one taken
        else
            decode_link(skim, index - 1);
    };
    skim.workers->run(skim.links.size() + 1, part);
    const uint64_t first_index = band.sample_index;
    for (size_t index = 0; index < skim.links.size(); ++index)
        take_block_text(band, *channel_of(band, skim.links[index].skimmer_id),
                        skim.block_texts[index], first_index);
    band.sample_index = first_index + block_output_samples(skim.channelizer);
}

void run_block(IqSkim& skim) {
    skim.channelizer.begin_block(skim.pending, skim.workers.get());
    skim.input_frames += skim.pending.size();
    // At the audio pipelines' pace, so that the skimmer's expiry counts the same seconds.
    const bool analysis_due = skim.band.sample_index + block_output_samples(skim.channelizer) >=
                              skim.next_analysis_sample;
    run_channels(skim, analysis_due);
    skim.channelizer.end_block();
    skim.pending.clear();
    if (!analysis_due) return;
    skim.next_analysis_sample += kAnalysisSamples;
    analysis_step(skim);
}

} // namespace

IqSkim::IqSkim(BandSkim& band_skim, float input_rate_hz, size_t threads)
    : band(band_skim), channelizer(input_rate_hz), rewinder(input_rate_hz),
      workers(std::make_unique<WorkerPool>(std::max<size_t>(threads, 1))) {
    const size_t block = channelizer.block_samples();
    const double rewind_frames =
        static_cast<double>(kChannelRewindSamples) / kSampleRate * channelizer.input_rate_hz();
    recent.assign(static_cast<size_t>(std::ceil(rewind_frames / static_cast<double>(block))) *
                      block,
                  IqSample{});
    pending.reserve(block);

    const size_t n = channelizer.band_spectrum().size();
    const double bin_width = channelizer.bin_width_hz();
    const float half_rate = 0.5f * channelizer.input_rate_hz();
    grid_first_hz = std::floor(-half_rate / kBinWidth) * kBinWidth;
    grid.assign(static_cast<size_t>(std::ceil((half_rate - grid_first_hz) / kBinWidth)) + 2, 0.0f);
    power.assign(n, 0.0f);
    grid_bin.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const double offset =
            (k < n / 2 ? static_cast<double>(k) : static_cast<double>(k) - n) * bin_width;
        const long slot = std::lround((offset - grid_first_hz) / kBinWidth);
        grid_bin[k] = static_cast<int>(std::clamp(slot, 0L, static_cast<long>(grid.size()) - 1));
    }
    floor_scratch.reserve(grid.size());
    next_analysis_sample = kAnalysisSamples;
}

void skim_iq(IqSkim& skim, std::span<const IqSample> input) {
    const size_t block = skim.channelizer.block_samples();
    while (!input.empty()) {
        const size_t take = std::min(input.size(), block - skim.pending.size());
        skim.pending.insert(skim.pending.end(), input.begin(),
                            input.begin() + static_cast<std::ptrdiff_t>(take));
        input = input.subspan(take);
        if (skim.pending.size() == block) run_block(skim);
    }
}

void finish_iq_skim(IqSkim& skim) {
    skim.band.recording_ended = true;
    const std::vector<IqSample> silence(skim.channelizer.block_samples());
    const double frames =
        static_cast<double>(kTrailingSilence) / kSampleRate * skim.channelizer.input_rate_hz();
    for (double fed = 0.0; fed < frames + static_cast<double>(silence.size());
         fed += static_cast<double>(silence.size()))
        skim_iq(skim, silence);
    end_all_stretches(skim.band);
}

ErrorText unfit_iq_rate(double rate_hz) {
    if (rate_hz >= kSampleRateHz) return std::nullopt;
    return Error{ErrorKind::UnsupportedWav,
                 "I/Q, " + std::to_string(static_cast<uint64_t>(rate_hz)) + " Hz"};
}

ErrorText skim_iq_source(BandSkim& band, IqSource& source, const std::function<void()>& on_start,
                         const std::function<void(size_t)>& on_read, size_t threads) {
    const double rate_hz = source.rate_hz();
    if (const ErrorText unfit = unfit_iq_rate(rate_hz)) return unfit;
    if (on_start) on_start();
    IqSkim skim(band, static_cast<float>(rate_hz), threads);
    const ErrorText error = read_to_end(source, [&](std::span<const IqSample> block) {
        skim_iq(skim, block);
        if (on_read) on_read(block.size());
    });
    if (error) return error;
    finish_iq_skim(skim);
    return std::nullopt;
}

} // namespace velkor
