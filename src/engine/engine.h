// The whole receive side: spectrum, main decoder, skimmer, text and history; its outputs
// (capture file, recording, monitor, callsigns heard) live in engine/outputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/output_sink.h"
#include "base/result.h"
#include "base/sample_rate.h"
#include "dsp/decoder_params.h"
#include "dsp/spectrum_analyzer.h"
#include "engine/channel_decoder.h"
#include "engine/outputs/capture_file.h"
#include "engine/outputs/heard_list.h"
#include "engine/outputs/monitor.h"
#include "engine/outputs/recording.h"
#include "engine/outputs/sound_mode.h"
#include "engine/sample_history.h"
#include "engine/skimmer.h"
#include "morse/callsign.h"

namespace velkor {

// The settings the engine keeps its own copy of. Its defaults are those of a new settings
// file (a test holds the two equal): every tool without a file starts from them.
struct EngineSettings {
    DecoderParams params;
    float afc_local_hz = 30.0f;
    float afc_global_hz = 150.0f;
    float squelch_db = -55.0f;
    float skim_snr_db = 14.0f;
    float volume = 1.0f;
    bool afc = false;
    bool autogtm = false;
    bool squelch_on = false;
    bool skimmer = true;
    bool time_marks = true;
    SoundMode sound = SoundMode::Off;
    bool operator==(const EngineSettings&) const = default;
};

// The input level shown for silence, and while no source runs.
constexpr float kSilenceLevelDb = -100.0f;

constexpr size_t kHistorySamples = kSamplesPerMinute;
constexpr size_t kMaxBlock = 2048;    // the engine takes input in slices of at most this
constexpr size_t kTextLimit = 400000; // bytes of received text before trimming
constexpr size_t kTextKeep = 300000;
constexpr size_t kChannelTextLimit = 4000;
constexpr size_t kChannelTextKeep = 3000;
constexpr float kSkimSpanHz = 1600.0f;

// Every field is the engine's own: the window, the command line and the station read it
// through the accessors and change it through the methods below, so each rule (a retune
// restarts the decoder, a new output opens when the monitor needs one) has one place.
class Engine {
public:
    Engine(const DecoderParams& params, float frequency_hz);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs the pipeline over one slice of input (the caller slices at 2048 samples).
    void process_block(std::span<const float> samples);
    // Runs `count` (at most kMaxBlock) samples of silence through the main decoder and the
    // skimmer channels alone, as process_block would, so what they hold comes out after a
    // recording has ended; history, spectrum, skimmer search, recording and monitor never
    // hear it.
    void flush_decoders(size_t count);
    // The silence that brings out what the main decoder and the skimmer channels hold: the
    // longest their decoder kinds ask for.
    size_t flush_samples() const { return decoder_flush_samples(settings_.params); }

    // Copies changed settings in and hands them to every decoder. Returns true when the
    // monitor output is wanted but not open, so the caller should open it.
    bool apply_settings(const EngineSettings& new_settings);
    const EngineSettings& settings() const { return settings_; }
    bool wants_output() const;
    void set_output_sink(std::unique_ptr<OutputSink> sink) { monitor_.set_sink(std::move(sink)); }
    // Closes the monitor output and drops what it had queued.
    void close_output() { monitor_.close(); }
    bool has_output() const { return monitor_.has_sink(); }

    float rx_freq_hz() const { return rx_freq_hz_; }
    // Where the AFC and the pause jump search around: the frequency the user last chose.
    float afc_center_hz() const { return afc_center_hz_; }
    void set_rx_freq(float hz, bool also_center);
    void go_to_strongest();
    void snap_to_peak(float window_hz);
    // A tuning click in the waterfall: tune there, then snap when asked to.
    void tune_by_click(float hz, bool afc_at_click);

    const SpectrumAnalyzer& spectrum() const { return spectrum_; }
    const ChannelDecoder& main_decoder() const { return main_decoder_; }
    const std::vector<SkimmerChannel>& skimmer_channels() const { return skimmer_channels_; }
    // The received text, trimmed at the front past kTextLimit.
    const std::string& text() const { return text_; }
    // What the main decoder added during the last process_block.
    const std::string& block_text() const { return block_text_; }
    // The main decoder's decision for every sample of the last process_block, in order.
    const std::vector<KeyingDecision>& main_decisions() const { return main_decisions_; }
    // The received text and every skimmer channel's.
    void clear_text();
    float input_level_db() const { return input_level_db_; }
    // No source runs: the indicator shows silence instead of the last level it saw.
    void forget_input_level() { input_level_db_ = kSilenceLevelDb; }
    // Analysis steps so far (one every fourth spectrum row).
    uint64_t analysis_steps() const { return analysis_counter_; }

    void replay_last(float seconds);
    // What the replay still has to play.
    std::span<const float> replay_queue() const { return monitor_.replay().queue(); }
    std::vector<float> last_seconds(float seconds) const;

    ErrorText start_capture(const std::filesystem::path& path);
    void stop_capture();
    const std::optional<CaptureFile>& capture() const { return capture_; }

    ErrorText start_recording(const std::filesystem::path& path);
    // Takes the running recording away and finishes it (nothing happens when none runs).
    ErrorText finish_recording();
    const std::optional<Recording>& recording() const { return recording_; }
    uint32_t samples_written() const;

    const HeardList& heard() const { return heard_; }
    // How far a call heard at `hz` stood out: its skimmer channel's ratio, else the
    // spectrum's level over the noise floor there, which is how the main decoder's signal
    // stands out.
    float snr_db_at(float hz) const;
    void clear_heard() { heard_.clear(); }
    // A call that a skimmer channel on the main decoder's signal hears too counts once.
    // `words_before`: what the same decoder sent just before the word.
    void record_word(std::string_view word, float freq_hz, float wpm, uint64_t secs,
                     Hearer hearer = Hearer::MainDecoder, std::string_view words_before = {});
    std::vector<std::string> take_words();

    // Source of UTC seconds for time marks and callsigns heard; replaceable in tests.
    void set_utc_clock(std::function<uint64_t()> clock) { utc_clock_ = std::move(clock); }

private:
    friend struct EngineTestAccess; // tests set up states no input reaches quickly

    void analysis_step();
    void afc_step();
    void update_squelch();
    void pause_jump();
    // The only writer of the receive frequency: the engine's copy and the main decoder's.
    // A jump out of the pass band lands on another signal: the main decoder then ends the
    // old one's text and starts afresh.
    void retune(float hz);
    void restart_main_decoder(float hz);
    ChannelOutput decode_main_sample(float sample);
    // One sample of the silence after the input through the main decoder, its text taken.
    ChannelOutput flush_main_sample();
    void tune_to_bin(int bin);
    void take_main_text(const std::string& new_text);
    void update_skimmer_channels();
    void run_skimmer_channels(float sample);
    void take_channel_text(SkimmerChannel& channel, const std::string& new_text);
    void record_noted_callsigns();

    SpectrumAnalyzer spectrum_;
    ChannelDecoder main_decoder_;
    std::vector<SkimmerChannel> skimmer_channels_;
    uint64_t next_channel_id_ = 1;
    std::string text_;
    std::string block_text_;
    std::vector<KeyingDecision> main_decisions_;
    SampleHistory input_history_{kHistorySamples};
    std::vector<std::string> words_;
    std::optional<CaptureFile> capture_;
    std::optional<Recording> recording_;
    Monitor monitor_{kMaxBlock};
    HeardList heard_;
    uint64_t analysis_counter_ = 0;
    uint64_t samples_taken_ = 0; // input samples run through the pipeline so far
    float input_level_db_ = kSilenceLevelDb;

    EngineSettings settings_;
    float rx_freq_hz_ = 0.0f;
    float afc_center_hz_ = 0.0f;
    bool pause_jump_done_ = false;
    std::function<uint64_t()> utc_clock_;

    std::string main_scratch_;
    std::string channel_scratch_;
    struct NotedWord {
        std::string word;
        std::string words_before;
        float freq;
        float wpm;
    };
    std::vector<NotedWord> noted_words_;
};

} // namespace velkor
