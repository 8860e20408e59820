// The application object: startup, the receive step of a frame, sources and saving.
#include "app/app_state.h"

#include <algorithm>
#include <filesystem>

#include "app/commands.h"
#include "app/error_text.h"
#include "app/radio.h"
#include "app/sdr_receiver.h"
#include "audio/wav_reader.h"
#include "engine/offline_decode.h"
#include "store/logbook.h"

namespace velkor {

namespace {

constexpr size_t kScreenshotPreRoll = 40 * kSampleRateHz; // demo traffic before the first frame
constexpr size_t kPreRollChunk = 4096;
constexpr uint32_t kScreenshotFrame = 120;
constexpr auto kAutosavePeriod = std::chrono::seconds(30);
// The band's channels are decoded on two threads: the window's frame stays short.
constexpr size_t kIqSkimThreads = 2;

bool screenshot_mode(const AppState& app) {
    return app.screenshot_path.has_value();
}

void build_engine(AppState& app) {
    const EngineSettings engine_settings = engine_settings_from(app.settings);
    app.engine = std::make_unique<Engine>(engine_settings.params, app.settings.rx_freq_hz);
    app.engine->apply_settings(engine_settings);
}

// One slice through the engine; the oscillogram keeps what the main decoder decided.
void run_slice(AppState& app, std::span<const float> slice) {
    app.engine->process_block(slice);
    app.scope_trace.record(app.engine->main_decisions());
}

// Forty seconds of traffic so the views have content in the very first frame.
void pre_roll_demo(AppState& app) {
    auto* generator = std::get_if<GeneratorSource>(&app.source);
    if (!generator) return;
    std::vector<float> slice;
    slice.reserve(kPreRollChunk);
    for (size_t done = 0; done < kScreenshotPreRoll; done += slice.size()) {
        slice.clear();
        // A generator never fails: it makes its samples as they are read.
        if (!generator->read(slice, std::min(kPreRollChunk, kScreenshotPreRoll - done)).ok()) break;
        run_slice(app, slice);
    }
    app.engine->take_words();
    app.pacing.restart(app.services.now());
}

void start_card_or_demo(AppState& app) {
    start_card(app);
    // Without a card the demo runs; the card's error stays in the status line.
    if (std::holds_alternative<IdleSource>(app.source)) start_demo(app);
}

// The SDR the dialog last started; without one saved, the card, and the status line says why.
void start_saved_sdr(AppState& app) {
    if (const std::optional<Text> problem = sdr_settings_problem(app.settings)) {
        set_status(app, std::string(tr(app, Text::SdrNotStarted)) + ": " + tr(app, *problem));
        return start_card_or_demo(app);
    }
    start_sdr(app, std::string());
}

void choose_first_source(AppState& app, const StartupOptions& options) {
    if (screenshot_mode(app)) {
        start_demo(app);
        pre_roll_demo(app);
    } else if (options.wav_path) {
        open_wav_file(app, *options.wav_path);
    } else if (app.settings.start_source == 1) {
        start_demo(app);
    } else if (app.settings.start_source == 2) {
        start_saved_sdr(app);
    } else {
        start_card_or_demo(app);
    }
}

void contest_capture(AppState& app) {
    // Taken even with contest mode off, so that words heard earlier do not land in the form when
    // the mode is switched on.
    const std::vector<std::string> words = app.engine->take_words();
    if (app.settings.contest_mode)
        capture_contest_words(words, app.qso_form.call, app.qso_form.rst_r);
}

} // namespace

const char* tr(const AppState& app, Text id) {
    return text(id, app.settings.lang_en);
}

const char* tr(const AppState& app, const DecoderText& text) {
    return app.settings.lang_en ? text.english : text.italian;
}

const char* shown_source_label(const AppState& app) {
    if (!app.source_label.empty()) return app.source_label.c_str();
    if (const auto* generator = std::get_if<GeneratorSource>(&app.source))
        return tr(app,
                  generator->generator.is_practice ? Text::PracticeSource : Text::DemoGenerator);
    return tr(app, Text::NoSource);
}

void set_status(AppState& app, std::string text) {
    app.status_message = StatusMessage{std::move(text), app.services.now(), app.services.utc_now()};
    app.status_history.push_back(*app.status_message);
    if (app.status_history.size() > kStatusHistoryLength) app.status_history.pop_front();
}

std::string error_text(const AppState& app, const Error& error) {
    return error_text(error, app.settings.lang_en);
}

void set_status(AppState& app, const Error& error) {
    set_status(app, error_text(app, error));
}

void sync_settings(AppState& app) {
    ++app.settings_syncs;
    if (app.engine->apply_settings(engine_settings_from(app.settings))) open_output_if_needed(app);
    // A band's skim takes its sensitivity at its next analysis step.
    if (IqReception* reception = iq_reception(app.source))
        reception->band.options.snr_db = app.settings.skim_snr_db;
}

void open_output_if_needed(AppState& app) {
    if (!app.engine->wants_output()) return;
    Result<std::unique_ptr<OutputSink>> output =
        app.services.open_output(app.settings.output_device);
    if (!output.ok()) return set_status(app, output.error);
    app.engine->set_output_sink(std::move(*output.value));
}

void open_wav_file(AppState& app, const std::string& path) {
    const std::string name = display_file_name(path);
    Result<WavFileSource> file = open_wav_file_source(path);
    // The file is opened before anything is changed, so a failure leaves the current source, its
    // label and its pacing as they were.
    if (!file.ok()) return set_status(app, name + ": " + error_text(app, file.error));
    app.source_label = "File: " + name;
    app.source = std::move(*file.value);
    app.pacing.restart(app.services.now());
    // Opening a file also ends a pause, which starting the demo, the card or practice does not do.
    app.pacing.running = true;
}

void open_iq_file(AppState& app, const std::string& path) {
    const std::string name = display_file_name(path);
    Result<std::unique_ptr<IqReception>> reception =
        open_iq_reception(path, band_skim_options(app.settings), kIqSkimThreads);
    if (!reception.ok()) return set_status(app, name + ": " + error_text(app, reception.error));
    check_calls_by_spot_rules(**reception.value, app.spot_feed, app.settings, app.services.utc_now);
    app.source_label = "I/Q: " + name;
    app.source = IqFileInput{std::move(*reception.value)};
    app.pacing.restart(app.services.now());
    app.pacing.running = true;
}

void start_demo(AppState& app) {
    app.source = GeneratorSource{make_demo_generator()};
    app.source_label.clear();
    app.pacing.restart(app.services.now());
}

void start_card(AppState& app) {
    Result<LiveSource> input =
        app.services.open_input(app.settings.input_device, app.settings.input_channel);
    app.pacing.restart(app.services.now());
    if (!input.ok()) {
        app.source = IdleSource{};
        app.source_label.clear();
        return set_status(app, input.error);
    }
    char rate[32];
    std::snprintf(rate, sizeof rate, " (%.0f Hz)",
                  static_cast<double>(input.value->device_rate_hz));
    app.source_label = input.value->device_name + rate;
    app.source = std::move(*input.value);
}

void start_practice(AppState& app) {
    const auto* current = std::get_if<GeneratorSource>(&app.source);
    if (current && current->generator.is_practice) return;
    app.source = GeneratorSource{
        make_practice_generator(app.settings.practice_tone_hz, app.settings.practice_wpm)};
    app.source_label.clear();
    app.pacing.restart(app.services.now());
}

namespace {

// The oscillogram keeps a point of every slice's decisions.
std::function<void(size_t)> trace_recorder(AppState& app) {
    return [&app](size_t) { app.scope_trace.record(app.engine->main_decisions()); };
}

// The I/Q recording's frame: its band skimmed, the main decoder on the channel it listens to.
void pump_iq(AppState& app, IqReception& reception) {
    const Result<SourceRead> read = receive_iq(reception, app.pacing, app.services.now());
    hear_main_channel(app, reception);
    if (!read.ok()) {
        set_status(app, read.error);
    } else if (read.value->ended) {
        finish_main_channel(app, reception);
        set_status(app, tr(app, Text::EndOfFile));
    } else {
        return;
    }
    app.source = IdleSource{};
    app.source_label.clear();
}

} // namespace

void hear_main_channel(AppState& app, const IqReception& reception) {
    feed_in_slices(*app.engine, reception.main_audio, trace_recorder(app));
}

void finish_main_channel(AppState& app, const IqReception& reception) {
    if (reception.main) run_trailing_silence(*app.engine, trace_recorder(app));
}

void pump_source(AppState& app) {
    if (auto* sdr = std::get_if<SdrInput>(&app.source)) return pump_sdr(app, *sdr);
    if (IqReception* reception = iq_reception(app.source)) return pump_iq(app, *reception);
    app.frame_samples.clear();
    AudioSource* source = audio_source(app.source);
    if (source == nullptr) return;
    const Result<SourceRead> read =
        take_due_samples(*source, app.pacing, app.services.now(), app.frame_samples);
    // The oscillogram keeps a point of every slice's decisions.
    const std::function<void(size_t)> record_trace = trace_recorder(app);
    feed_in_slices(*app.engine, app.frame_samples, record_trace);
    if (!read.ok()) {
        // A source that broke gives nothing more: its reason stays in the status line.
        set_status(app, read.error);
        app.source = IdleSource{};
        app.source_label.clear();
        return;
    }
    if (read.value->ended) {
        // Nothing follows the file, so its last character and last word come out now.
        run_trailing_silence(*app.engine, record_trace);
        set_status(app, tr(app, Text::EndOfFile));
        app.source = IdleSource{};
        app.source_label.clear();
    }
}

std::unique_ptr<AppState> make_app_state(const StartupOptions& options, AppServices services) {
    auto app = std::make_unique<AppState>();
    app->services = std::move(services);
    app->screenshot_path = options.screenshot_path;
    reset_qso_form(app->qso_form);
    if (!screenshot_mode(*app)) {
        LoadedSettings loaded = load_settings();
        app->settings = std::move(loaded.settings);
        app->unreadable_settings = std::move(loaded.unreadable);
        app->defaulted_settings = std::move(loaded.defaulted);
    }
    build_engine(*app);
    if (screenshot_mode(*app)) app->screenshot_slot = std::make_shared<ScreenshotSlot>();
    const SteadyTime now = app->services.now();
    app->pacing.restart(now);
    app->autosave_time = now;
    // The output first: a source that fails tells why last, so its reason is the one shown.
    if (!screenshot_mode(*app)) open_output_if_needed(*app);
    choose_first_source(*app, options);
    if (!screenshot_mode(*app)) {
        apply_rig_settings(*app);
        if (app->settings.always_on_top) app->services.set_always_on_top(true);
    }
    return app;
}

void take_input(AppState& app) {
    if (app.pacing.running) {
        pump_source(app);
        contest_capture(app);
    } else {
        if (AudioSource* source = audio_source(app.source)) source->discard_arrived();
        if (IqReception* reception = iq_reception(app.source); reception && reception->source)
            reception->source->discard_arrived();
        app.pacing.restart(app.services.now());
    }
    // Without a running source the indicator must not hold the last level it saw.
    if (!app.pacing.running || std::holds_alternative<IdleSource>(app.source))
        app.engine->forget_input_level();
    follow_rig(app);
    serve_spots(app);
}

void serve_spots(AppState& app) {
    const SteadyTime now = app.services.now();
    if (const ErrorText error =
            follow_spot_settings(app.spot_feed, app.settings, app.engine->heard(), now))
        set_status(app, tr(app, Text::SpotServerFailed) + error_text(app, *error));
    if (const ErrorText error = follow_call_list(app.spot_feed, app.settings))
        set_status(app, tr(app, Text::CallListFailed) + error_text(app, *error));
    // An I/Q band's channels offer their spots as they hear them, at the band's frequencies;
    // the main decoder hears one of them, and the radio's dial has no part in them: its calls
    // are passed over, or the sound card would later spot them at the dial.
    if (iq_reception(app.source)) {
        pass_over_heard(app.spot_feed.watch, app.engine->heard());
        return serve_spot_clients(app.spot_feed, spots_dial(app).has_value(),
                                  tr(app, Text::GreetingNoBandCentre), now);
    }
    feed_spots(
        app.spot_feed, app.engine->heard(), [&app](float hz) { return app.engine->snr_db_at(hz); },
        spot_origin(app.spot_feed, app.settings, rig_dial(app)), tr(app, Text::GreetingNoFrequency),
        now);
}

void handle_screenshot(AppState& app) {
    if (!screenshot_mode(app)) return;
    ++app.frame_count;
    // The request goes out once, at frame 120, and the flag holds it back afterwards. The picture
    // may arrive in a later frame, so the slot is looked at every time.
    if (app.frame_count >= kScreenshotFrame && !app.screenshot_requested) {
        app.screenshot_requested = true;
        app.services.request_screenshot();
    }
    std::optional<RgbaImage> image;
    {
        // The swap takes the picture and leaves the slot empty. The lock ends with this block, so
        // it is not held while the file is written.
        std::lock_guard lock(app.screenshot_slot->mutex);
        image.swap(app.screenshot_slot->image);
    }
    if (!image) return;
    const std::filesystem::path path(*app.screenshot_path);
    std::error_code ignored;
    // An error here is ignored because a missing directory shows up again as a failed write.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    // Four bytes per pixel are needed, so 1280 by 720 takes 3,686,400. A shorter buffer is not
    // written, but the program still closes, as it does after a failed write.
    if (image->pixels.size() >= static_cast<size_t>(image->width) * image->height * 4) {
        if (const ErrorText error = write_png(path, *image))
            std::fprintf(stderr, "screenshot: %s\n", error_text(app, *error).c_str());
    }
    app.services.request_close();
}

void autosave(AppState& app) {
    if (screenshot_mode(app)) return;
    const SteadyTime now = app.services.now();
    if (now - app.autosave_time <= kAutosavePeriod) return;
    app.autosave_time = now;
    save_settings_now(app);
}

void on_exit(AppState& app) {
    if (screenshot_mode(app)) return;
    // The window is closing and takes the status line with it.
    if (!save_settings_now(app))
        std::fprintf(stderr, "velkor: %s\n", save_failure_text(app, *app.failed_save).c_str());
    if (!app.engine->recording()) return;
    const std::filesystem::path recording = app.engine->recording()->path();
    if (const ErrorText error = app.engine->finish_recording())
        std::fprintf(stderr, "velkor: %s: %s\n", recording.string().c_str(),
                     error_text(app, *error).c_str());
}

} // namespace velkor
