// Receiving an I/Q band in the window: pacing, skimming in slices and the band's rows.
#include "app/iq_reception.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/spectrum_analyzer.h"
#include "station/recording_spots.h"

namespace velkor {

namespace {

// A history row every tenth of a second of input, as the audio waterfall's pace.
constexpr double kRowSeconds = 0.1;
// The characters a channel's card shows at most.
constexpr size_t kKeptCharacters = 400;

// At 192000 Hz a row covers 19200 frames. The result must not be 0, or skim_block would take empty
// slices and never get through its input; rates from 5 Hz up round to at least 1.
uint64_t frames_per_row(const IqReception& reception) {
    return static_cast<uint64_t>(
        std::llround(reception.skim.channelizer.input_rate_hz() * kRowSeconds));
}

// The skim's averaged power, one column the strongest FFT bin it covers. Its bins run from
// 0 Hz up to half the rate, then from minus half the rate back up to 0 Hz.
void lay_down_row(IqReception& reception) {
    BandHistory& history = reception.history;
    const std::span<const float> power = reception.skim.power;
    const size_t bins = power.size();
    // The rows form a ring: the count of rows laid down, modulo 240, gives the slot, so when 245
    // rows have been laid down the next one overwrites slot 5.
    float* row =
        history.db.data() + (history.row_count % BandHistory::kRows) * BandHistory::kColumns;
    for (size_t column = 0; column < BandHistory::kColumns; ++column) {
        const size_t first = column * bins / BandHistory::kColumns;
        // With 8192 bins, column 1 covers bins 4 to 7. With fewer bins than columns the range
        // would often be empty, so each column takes at least one bin and neighbours may show the
        // same one.
        const size_t end = std::max(first + 1, (column + 1) * bins / BandHistory::kColumns);
        float most = 0.0f;
        // Adding half the bins rotates the order so that the lowest frequency comes first: of 8
        // bins, position 0 reads bin 4, at minus half the rate, and position 4 reads bin 0, at 0
        // Hz.
        for (size_t k = first; k < end; ++k) most = std::max(most, power[(k + bins / 2) % bins]);
        // The square root turns power into amplitude, the quantity the decibel conversion is
        // given.
        row[column] = amplitude_db(std::sqrt(most));
    }
    // Counted after the row is filled, so that age 0 in BandHistory::row refers to a complete row.
    ++history.row_count;
}

// The first text of a channel creates its entry. The character total is not reduced when old text
// is cut, which lets busiest_channels rank by everything a channel decoded and not just by what is
// still kept.
void keep_text(IqReception& reception, uint64_t channel_id, const std::string& text) {
    ChannelText& kept = reception.texts[channel_id];
    kept.text += text;
    kept.characters += text.size();
    // Trimming waits until the text exceeds 800 and then cuts it to 400, so the string is not
    // shifted on each addition.
    if (kept.text.size() > 2 * kKeptCharacters)
        kept.text.erase(0, kept.text.size() - kKeptCharacters);
}

// Drops the texts of channels that the band no longer lists; otherwise the map would keep growing
// as signals come and go.
void forget_gone_channels(IqReception& reception) {
    std::erase_if(reception.texts, [&](const auto& entry) {
        return std::none_of(
            reception.band.channels.begin(), reception.band.channels.end(),
            [&](const SkimmerChannel& channel) { return channel.id == entry.first; });
    });
}

// The main channel's output of the block just run, mixed up to its pitch.
void take_main_audio(IqReception& reception) {
    MainChannel& main = *reception.main;
    // The phase advance per sample in turns: a pitch of 600 Hz at 12000 samples per second gives
    // 0.05.
    const double step = main.pitch_hz / reception.skim.channelizer.output_rate_hz();
    for (const IqSample& sample : reception.skim.channelizer.output(main.channel)) {
        const double angle = 2.0 * std::numbers::pi * main.phase;
        // This is the real part of the sample multiplied by a rotating unit vector, which moves a
        // signal at 0 Hz up to the pitch.
        reception.main_audio.push_back(
            static_cast<float>(sample.real() * std::cos(angle) - sample.imag() * std::sin(angle)));
        main.phase += step;
        // Keeping only the fraction of a turn leaves the angle unchanged and stops the phase from
        // growing until it loses precision. It is stored in the main channel, so the tone runs on
        // without a jump from block to block.
        main.phase -= std::floor(main.phase);
    }
}

// The frame's input in slices of a history row each, so the rows keep the input's pace
// whatever the frame rate, and of a channelizer block at most, so the main channel's output
// of every block is taken.
void skim_block(IqReception& reception) {
    std::span<const IqSample> input = reception.block;
    reception.main_audio.clear();
    const size_t block = reception.skim.channelizer.block_samples();
    while (!input.empty()) {
        // With a block of 1024, 300 samples pending and 500 frames left to the row, the first
        // slice is 500 and completes the row; the next is at most 224 and completes the block. No
        // slice crosses either boundary.
        const size_t take = std::min({input.size(), static_cast<size_t>(reception.frames_to_row),
                                      block - reception.skim.pending.size()});
        skim_iq(reception.skim, input.first(take));
        // Nothing pending means that this slice completed a block. Taking the output at other
        // times would append the audio of an earlier block again.
        if (reception.main && reception.skim.pending.empty()) take_main_audio(reception);
        input = input.subspan(take);
        reception.frames_to_row -= take;
        if (reception.frames_to_row == 0) {
            lay_down_row(reception);
            reception.frames_to_row = frames_per_row(reception);
        }
    }
}

} // namespace

std::span<const float> BandHistory::row(size_t age) const {
    // After 245 rows, age 0 is slot 4 and age 239 is slot 5, the oldest. The age must be below
    // rows_held(), since a larger one wraps the unsigned subtraction or lands on a newer row.
    const uint64_t slot = (row_count - 1 - age) % kRows;
    return std::span<const float>(db).subspan(static_cast<size_t>(slot) * kColumns, kColumns);
}

// Members are initialised in the order of their declaration: source, band, then skim. The skim
// therefore reads the rate from the source member, because the input parameter has been moved from
// by then.
IqReception::IqReception(std::unique_ptr<IqSource> input, const BandSkimOptions& options,
                         std::optional<double> centre, size_t threads)
    : source(std::move(input)), skim(band, static_cast<float>(source->rate_hz()), threads),
      centre_hz(centre) {
    band.options = options;
    // The callback holds this object's address, which stays valid because the class can be neither
    // copied nor moved.
    band.on_text = [this](const SkimmerChannel& channel, const std::string& text) {
        keep_text(*this, channel.id, text);
    };
    // The band reaches half the rate to each side of its centre: 192000 Hz gives offsets from
    // -96000 to 96000.
    const float half_rate = static_cast<float>(0.5 * source->rate_hz());
    history.low_hz = -half_rate;
    history.high_hz = half_rate;
    frames_to_row = frames_per_row(*this);
    block.reserve(kIqReadFrames);
    main_audio.reserve(kIqReadFrames);
}

Result<std::unique_ptr<IqReception>> open_iq_reception(const std::filesystem::path& path,
                                                       const BandSkimOptions& options,
                                                       size_t threads) {
    using Opened = Result<std::unique_ptr<IqReception>>;
    Result<IqWavFileSource> file = open_iq_wav_file_source(path, false);
    if (!file.ok()) return Opened::failure(file.error);
    // The rate is checked before the reception is built, so an unfit recording costs no
    // channelizer or decoders.
    if (const ErrorText unfit = unfit_iq_rate(file.value->rate_hz()))
        return Opened::failure(*unfit);
    const CenterFrequency centre =
        choose_center_frequency(std::nullopt, file.value->stream(), path);
    std::optional<double> centre_hz;
    // An unknown centre stays empty instead of passing on a frequency that means nothing;
    // band_dial then returns none.
    if (centre.source != CenterSource::Unknown) centre_hz = centre.hz;
    return Opened::success(std::make_unique<IqReception>(
        std::make_unique<IqWavFileSource>(std::move(*file.value)), options, centre_hz, threads));
}

// One step of the reception: read what is due, skim it, flush at the end, then tidy the texts. The
// result of the read is returned unchanged, after the samples have been used.
Result<SourceRead> receive_iq(IqReception& reception, PacingClock& clock, SteadyTime now) {
    reception.block.clear();
    if (!reception.source) return Result<SourceRead>::success({0, false});
    const Result<SourceRead> read =
        take_due_samples(*reception.source, clock, now, reception.block);
    // Samples that arrived before an error or the end are skimmed first, so the flush that follows
    // works on the complete input. The value of the read is looked at only when the read
    // succeeded.
    skim_block(reception);
    if (!read.ok() || read.value->ended) finish_iq_skim(reception.skim);
    // Comes after skimming and flushing, so that the texts are matched against the channels left
    // at the end of this step.
    forget_gone_channels(reception);
    return read;
}

float listen_at(IqReception& reception, float offset_hz, float within_hz, float pitch_hz) {
    float nearest = within_hz;
    for (const SkimmerChannel& channel : reception.band.channels) {
        const float distance = std::fabs(channel.decoder.frequency_hz() - offset_hz);
        if (distance < nearest) {
            nearest = distance;
            offset_hz = channel.decoder.frequency_hz();
        }
    }
    WidebandChannelizer& channelizer = reception.skim.channelizer;
    // An existing main channel is retuned and keeps its mixer phase, so the audio continues
    // smoothly; the first call adds a channel to the channelizer with the phase at 0. The offset
    // and pitch are then stored for both cases.
    if (reception.main)
        channelizer.set_offset_hz(reception.main->channel, offset_hz);
    else
        reception.main = MainChannel{channelizer.add_channel(offset_hz), offset_hz, pitch_hz, 0.0};
    reception.main->offset_hz = offset_hz;
    reception.main->pitch_hz = pitch_hz;
    return offset_hz;
}

std::optional<RigDial> band_dial(const IqReception& reception) {
    if (!reception.centre_hz) return std::nullopt;
    return dial_in_mode(*reception.centre_hz, "USB", 0.0);
}

void check_calls_by_spot_rules(IqReception& reception, SpotFeed& feed, const Settings& settings,
                               std::function<uint64_t()> utc_now) {
    reception.band.utc_clock = std::move(utc_now);
    // The lambda keeps references to the reception, feed and settings, and builds the rules anew
    // for each hearing. Changed settings therefore count from the next call heard, without
    // installing the judge again.
    reception.band.judge = [&reception, &feed, &settings](const SkimHearing& hearing) {
        const SkimVerdict verdict =
            judge_skim_hearing(reception.call_check, spot_rules(feed, settings),
                               band_dial(reception), hearing, settings.station_call, std::nullopt);
        // A spot is offered as a side effect of judging, independently of the type returned below.
        // Returning no type tells the band that the call is not trusted.
        if (verdict.spot) offer_band_spot(feed, *verdict.spot);
        // Every call the rules trust is marked, not only the CQs a logger may want.
        const Judgement& judgement = verdict.judgement;
        return judgement.checked ? std::optional(judgement.type) : std::nullopt;
    };
}

// The entries point into the band's own list of calls, so they are meant for immediate use and not
// for keeping while the band goes on receiving.
std::vector<BandMapCall> band_map_calls(const IqReception& reception) {
    constexpr uint64_t kShownSamples = kCheckWindowSeconds * kSampleRateHz;
    // Age is measured in input samples, not wall time, so a pause in the input does not age the
    // calls. A station stamped later than this index counts as age 0, because the smaller of the
    // two is subtracted and the unsigned difference cannot wrap.
    const uint64_t now = reception.band.sample_index;
    std::vector<BandMapCall> calls;
    for (const HeardStation& station : reception.band.spots)
        if (now - std::min(now, station.last_sample) <= kShownSamples)
            calls.push_back({&station, station.type.has_value()});
    // Calls last heard at the same sample keep the band's order, so they do not swap places
    // between frames.
    std::stable_sort(calls.begin(), calls.end(), [](const BandMapCall& a, const BandMapCall& b) {
        return a.station->last_sample > b.station->last_sample;
    });
    return calls;
}

// Sorts pointers instead of copying the channels with their decoders. They point into the band's
// container and have to be fetched again after it changes.
std::vector<const SkimmerChannel*> busiest_channels(const IqReception& reception) {
    std::vector<const SkimmerChannel*> channels;
    channels.reserve(reception.band.channels.size());
    for (const SkimmerChannel& channel : reception.band.channels) channels.push_back(&channel);
    const auto characters = [&](const SkimmerChannel* channel) {
        // A channel that has decoded nothing has no entry and counts as 0, which puts it last;
        // equal counts keep the band's order.
        const auto kept = reception.texts.find(channel->id);
        return kept == reception.texts.end() ? uint64_t{0} : kept->second.characters;
    };
    std::stable_sort(channels.begin(), channels.end(),
                     [&](const SkimmerChannel* a, const SkimmerChannel* b) {
                         return characters(a) > characters(b);
                     });
    return channels;
}

// The view refers to the stored string, so it lasts only until that text is extended, trimmed or
// forgotten, which the next receive_iq may do.
std::string_view channel_text(const IqReception& reception, uint64_t channel_id) {
    const auto kept = reception.texts.find(channel_id);
    if (kept == reception.texts.end()) return ""; // never a null pointer: drawn as it is
    return kept->second.text;
}

} // namespace velkor
