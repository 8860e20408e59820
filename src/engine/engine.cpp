// The receive pipeline: every sample through history, spectrum, decoders and outputs.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

#include "base/utc_time.h"
#include "base/utf8.h"
#include "dsp/frequency_control.h"

namespace velkor {

namespace {

// Runs the receive side one sample at a time: process_block puts each sample into the history and
// the spectrum, then through the main decoder, the skimmer channels and the monitor. When the
// spectrum reports a step due, analysis_step retunes, sets the squelch and updates the channels
// before that same sample is decoded. Decoded text goes through take_main_text or
// take_channel_text, and finished words reach record_word, which fills the word list and the heard
// list. Retuning goes through retune, so that text still held is credited to the old frequency.
size_t samples_for_seconds(float seconds) {
    const double samples = std::floor(static_cast<double>(seconds) * kSampleRate);
    // Written as a negation so that NaN gives 0 as well as zero and negative lengths.
    if (!(samples > 0.0)) return 0;
    // Limited before the cast, because converting a double too large for size_t is undefined. The
    // history holds one minute, so 90 seconds gives kHistorySamples.
    return samples >= static_cast<double>(kHistorySamples) ? kHistorySamples
                                                           : static_cast<size_t>(samples);
}

} // namespace

Engine::Engine(const DecoderParams& params, float frequency_hz)
    : main_decoder_(frequency_hz, params), utc_clock_(utc_seconds_now) {
    settings_.params = params;
    rx_freq_hz_ = frequency_hz;
    afc_center_hz_ = frequency_hz;
    // Room for the largest block, so that adding a decision per sample does not allocate.
    main_decisions_.reserve(kMaxBlock);
    main_scratch_.reserve(64);
    channel_scratch_.reserve(64);
    skimmer_channels_.reserve(kMaxSkimmerChannels);
}

Engine::~Engine() {
    stop_capture();
    // A recording still running when the engine goes must still get a valid header. No one is
    // left to hear of a failure here: the window finishes its recording itself and reports.
    if (recording_) (void)finish_recording();
}

void Engine::process_block(std::span<const float> samples) {
    block_text_.clear();
    main_decisions_.clear();
    monitor_.begin_block();
    float peak = 0.0f;
    for (const float x : samples) {
        input_history_.push(x);
        // The sample is already in the history but not yet decoded here; update_skimmer_channels
        // relies on this order when it rewinds new channels.
        if (push_for_analysis(spectrum_, x)) analysis_step();
        const ChannelOutput main = decode_main_sample(x);
        main_decisions_.push_back(main.decision);
        run_skimmer_channels(x);
        peak = std::max(peak, std::fabs(x));
        monitor_.add(x, main.baseband, main_decoder_.mixer.phase(), settings_.sound,
                     settings_.volume);
        // Counted last, so words found while a sample is decoded carry the number of samples
        // before it: 0 for the very first.
        ++samples_taken_;
    }

    input_level_db_ = std::max(amplitude_db(peak), kSilenceLevelDb);
    if (recording_) recording_->write(samples);
    monitor_.end_block(settings_.sound);
}

// samples_taken_ stands still here, so words that come out during the silence are noted at the
// count where the input ended.
void Engine::flush_decoders(size_t count) {
    block_text_.clear();
    main_decisions_.clear();
    for (size_t i = 0; i < count; ++i) {
        main_decisions_.push_back(flush_main_sample().decision);
        run_skimmer_channels(0.0f);
    }
}

ChannelOutput Engine::decode_main_sample(float sample) {
    main_scratch_.clear();
    const ChannelOutput main = main_decoder_.process(sample, settings_.params, main_scratch_);
    if (!main_scratch_.empty()) take_main_text(main_scratch_);
    return main;
}

ChannelOutput Engine::flush_main_sample() {
    main_scratch_.clear();
    const ChannelOutput main = main_decoder_.flush(settings_.params, main_scratch_);
    if (!main_scratch_.empty()) take_main_text(main_scratch_);
    return main;
}

void Engine::take_main_text(const std::string& new_text) {
    const uint64_t secs = utc_clock_();
    text_ += new_text;
    trim_text_front(text_, kTextLimit, kTextKeep);
    block_text_ += new_text;

    if (capture_) capture_->write(new_text, secs, settings_.time_marks);

    // A space marks the end of a word. The word is read from text_ and not from new_text, since
    // its earlier characters came with earlier samples; new_text must therefore be appended first.
    if (new_text.find(' ') != std::string::npos)
        record_word(last_word(text_), rx_freq_hz_, main_decoder_.wpm(), secs, Hearer::MainDecoder,
                    words_before_last(text_, kWordsKeptBeforeCall));
}

void Engine::run_skimmer_channels(float sample) {
    noted_words_.clear();
    for (SkimmerChannel& channel : skimmer_channels_) {
        channel_scratch_.clear();
        channel.decoder.process(sample, skimmer_params(settings_.params), channel_scratch_);
        if (!channel_scratch_.empty()) take_channel_text(channel, channel_scratch_);
    }
    record_noted_callsigns();
}

void Engine::take_channel_text(SkimmerChannel& channel, const std::string& new_text) {
    channel.text += new_text;
    trim_text_front(channel.text, kChannelTextLimit, kChannelTextKeep);
    // The noted word owns copies of its text: during a rewind, further pieces can extend or trim
    // channel.text before the words are recorded.
    if (new_text.find(' ') != std::string::npos)
        noted_words_.push_back({std::string(last_word(channel.text)),
                                std::string(words_before_last(channel.text, kWordsKeptBeforeCall)),
                                channel.decoder.frequency_hz(), channel.decoder.wpm()});
}

void Engine::record_noted_callsigns() {
    // Leaves before the clock is read, as this runs for every input sample and most bring no
    // finished word.
    if (noted_words_.empty()) return;
    const uint64_t secs = utc_clock_();
    // Only callsigns pass from the skimmer to record_word, while the main decoder hands over every
    // finished word; take_words therefore returns a mix of the two.
    for (const NotedWord& noted : noted_words_)
        if (is_callsign(noted.word))
            record_word(noted.word, noted.freq, noted.wpm, secs, Hearer::SkimmerChannel,
                        noted.words_before);
    noted_words_.clear();
}

void Engine::analysis_step() {
    ++analysis_counter_;
    // The AFC goes first, so that the squelch and the skimmer's band are worked out for the
    // frequency it settles on.
    if (settings_.afc) afc_step();
    update_squelch();
    if (settings_.skimmer)
        update_skimmer_channels();
    else
        skimmer_channels_.clear();
    pause_jump();
}

void Engine::update_skimmer_channels() {
    SkimmerScan scan = spectrum_scan(spectrum_, settings_.skim_snr_db, analysis_counter_);
    centre_band(scan, rx_freq_hz_);
    scan.squelch_on = settings_.squelch_on;
    scan.squelch_db = settings_.squelch_db;
    const uint64_t first_new_id = next_channel_id_;
    update_skimmer(skimmer_channels_, next_channel_id_, scan, skimmer_params(settings_.params));
    // Ids only grow, so the counter tells which channels this scan added: if it went from 7 to 9,
    // channels 7 and 8 are rewound; if it did not move, there is nothing to do.
    if (next_channel_id_ == first_new_id) return;

    // The history already holds the sample being processed, which the channels hear next.
    std::vector<float> recent = input_history_.last(kChannelRewindSamples + 1);
    // One sample more than needed was asked for, so up to kChannelRewindSamples remain once the
    // newest is dropped. Kept, that sample would be decoded twice.
    if (!recent.empty()) recent.pop_back();
    noted_words_.clear();
    for (SkimmerChannel& channel : skimmer_channels_)
        if (channel.id >= first_new_id)
            rewind_channel(
                channel, recent, skimmer_params(settings_.params), channel_scratch_,
                [&](size_t, const std::string& piece) { take_channel_text(channel, piece); });
    // Calls found in the rewound input are noted with the present time and sample count, as the
    // position of each piece is ignored above.
    record_noted_callsigns();
}

void Engine::retune(float hz) {
    // Must come before rx_freq_hz_ changes, because the flushed words are recorded at that
    // frequency. With a bandwidth of 100 Hz, going from 700 to 760 Hz restarts the decoder, while
    // 740 or exactly 750 Hz only shifts it.
    if (std::fabs(hz - rx_freq_hz_) > 0.5f * main_decoder_.bandwidth_hz()) restart_main_decoder(hz);
    rx_freq_hz_ = hz;
    main_decoder_.set_frequency_hz(hz);
}

void Engine::restart_main_decoder(float hz) {
    // The pause goes on: a jump after a long pause must not count as its end.
    const float silence_dots = main_decoder_.silence_dots();
    // Still on the old frequency: its last characters and words are credited to it.
    const size_t flush = decoder_kind(settings_.params.decoder).flush_samples;
    // The returned decisions are dropped, so main_decisions_ keeps one entry per input sample even
    // when a retune happens inside a block. The text is still taken, into block_text_ too.
    for (size_t i = 0; i < flush; ++i) flush_main_sample();
    main_decoder_.restart(hz, settings_.params, silence_dots);
}

void Engine::tune_to_bin(int bin) {
    retune(frequency_of_bin(bin));
}

// Moves the receiver but leaves afc_center_hz_ alone, so the search stays tied to the frequency
// last chosen. When no bin is found the tuning stays as it is.
void Engine::afc_step() {
    const BinWindow window =
        afc_window(rx_freq_hz_, afc_center_hz_, settings_.afc_local_hz, settings_.afc_global_hz);
    if (auto bin = strongest_bin(spectrum_.peak_hold(), window, bin_of_frequency(rx_freq_hz_)))
        tune_to_bin(*bin);
}

void Engine::update_squelch() {
    // With the squelch off the decoder is held open whatever the level; with it on, a level equal
    // to the threshold still opens it.
    main_decoder_.set_squelch_open(!settings_.squelch_on ||
                                   spectrum_.level_db_at(rx_freq_hz_) >= settings_.squelch_db);
}

void Engine::pause_jump() {
    // Allows one jump per pause. At 8 dots of silence or fewer the flag is cleared; beyond 8 the
    // first step jumps and later steps return early until keying resumes. The jump itself does not
    // clear the flag, since restart_main_decoder carries the silence over.
    if (!settings_.autogtm || !(main_decoder_.silence_dots() > 8.0f)) {
        pause_jump_done_ = false;
        return;
    }
    if (pause_jump_done_) return;
    const BinWindow window =
        pause_jump_window(rx_freq_hz_, afc_center_hz_, settings_.afc_global_hz);
    if (auto bin = strongest_bin(spectrum_.peak_hold(), window, bin_of_frequency(rx_freq_hz_)))
        tune_to_bin(*bin);
    // Set even when no bin was found, so a pause is searched only once.
    pause_jump_done_ = true;
}

bool Engine::apply_settings(const EngineSettings& new_settings) {
    // Compared before settings_ is overwritten. Since only a change of sound mode can return true,
    // changing the volume while no output is open does not ask for one again.
    const bool sound_changed = new_settings.sound != settings_.sound;
    settings_ = new_settings;
    main_decoder_.apply_params(settings_.params);
    for (SkimmerChannel& channel : skimmer_channels_)
        channel.decoder.apply_params(skimmer_params(settings_.params));
    return sound_changed && wants_output();
}

void Engine::clear_text() {
    text_.clear();
    for (SkimmerChannel& channel : skimmer_channels_) channel.text.clear();
}

bool Engine::wants_output() const {
    return monitor_.wants_output(settings_.sound);
}

void Engine::set_rx_freq(float hz, bool also_center) {
    retune(std::clamp(hz, kMinTuneHz, kMaxTuneHz));
    if (also_center) afc_center_hz_ = rx_freq_hz_;
}

// The search centre follows the receiver even when no bin is found, so it then moves to the
// present frequency.
void Engine::go_to_strongest() {
    if (auto bin =
            strongest_bin(spectrum_.peak_hold(), whole_band(), bin_of_frequency(rx_freq_hz_)))
        tune_to_bin(*bin);
    afc_center_hz_ = rx_freq_hz_;
}

void Engine::snap_to_peak(float window_hz) {
    const BinWindow window =
        afc_window(rx_freq_hz_, afc_center_hz_, window_hz, settings_.afc_global_hz);
    if (auto bin = strongest_bin(spectrum_.peak_hold(), window, bin_of_frequency(rx_freq_hz_)))
        tune_to_bin(*bin);
}

void Engine::tune_by_click(float hz, bool afc_at_click) {
    // Moves the centre to the click first, so that the snap searches around the click and not
    // around the earlier frequency.
    set_rx_freq(hz, true);
    if (!afc_at_click) return;
    // A narrow AFC setting is widened for clicks: 5 Hz becomes 20, while the default 30 stays.
    snap_to_peak(std::max(settings_.afc_local_hz, 20.0f));
    // snap_to_peak does not move the centre, so it is brought to the peak here.
    afc_center_hz_ = rx_freq_hz_;
}

void Engine::replay_last(float seconds) {
    monitor_.replay().start(input_history_.last(samples_for_seconds(seconds)));
}

std::vector<float> Engine::last_seconds(float seconds) const {
    return input_history_.last(samples_for_seconds(seconds));
}

ErrorText Engine::start_capture(const std::filesystem::path& path) {
    // The running capture ends before the new file is opened, so a failed open leaves no capture
    // at all.
    stop_capture();
    Result<CaptureFile> file = CaptureFile::open(path);
    if (!file.ok()) return std::move(file.error);
    capture_.emplace(std::move(*file.value));
    return std::nullopt;
}

void Engine::stop_capture() {
    capture_.reset();
}

ErrorText Engine::start_recording(const std::filesystem::path& path) {
    // A recording that cannot be finished is reported instead of starting the next one.
    if (ErrorText error = finish_recording()) return error;
    Result<Recording> recording = Recording::start(path);
    if (!recording.ok()) return std::move(recording.error);
    recording_.emplace(std::move(*recording.value));
    return std::nullopt;
}

ErrorText Engine::finish_recording() {
    if (!recording_) return std::nullopt;
    // Taken out before it is finished, so the engine holds no recording even when finishing fails.
    // The error is returned once; a second call finds nothing to do, and start_recording can then
    // go ahead.
    Recording finished = std::move(*recording_);
    recording_.reset();
    return finished.finish();
}

uint32_t Engine::samples_written() const {
    return recording_ ? recording_->samples_written() : 0;
}

void Engine::record_word(std::string_view word, float freq_hz, float wpm, uint64_t secs,
                         Hearer hearer, std::string_view words_before) {
    const std::string_view trimmed = trim_word(word);
    if (trimmed.empty()) return;
    // Every word that is not empty after trimming is kept for take_words, whether or not it holds
    // a call.
    words_.emplace_back(trimmed);
    const CallInWord found = call_in_word(trimmed);
    const std::string context = words_before_call(words_before, found);
    // A call sent several times within one word is noted that many times; a count of 0 notes
    // nothing.
    for (uint32_t i = 0; i < found.times; ++i)
        heard_.note({found.call, freq_hz, wpm, secs, samples_taken_, hearer, context});
}

float Engine::snr_db_at(float hz) const {
    // Skimmer channels record the calls they hear at their own frequency; within a bin of it
    // the call is that channel's.
    constexpr float kSameChannelHz = 5.0f;
    // The first channel less than 5 Hz away decides, so a call heard at 700 Hz takes the ratio of
    // a channel at 704 Hz but not of one at 705.
    for (const SkimmerChannel& channel : skimmer_channels_)
        if (std::abs(channel.decoder.frequency_hz() - hz) < kSameChannelHz) return channel.snr_db;
    return spectrum_.level_db_at(hz) - spectrum_.noise_floor_db();
}

std::vector<std::string> Engine::take_words() {
    std::vector<std::string> taken;
    // The swap leaves words_ empty, so each word is handed out once.
    taken.swap(words_);
    return taken;
}

} // namespace velkor
