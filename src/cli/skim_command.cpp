// velkor-cli skim: every CW signal of one or more recordings, files decoded in parallel.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/utc_time.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "cli/recording_clock.h"
#include "cli/skim_parts.h"
#include "cli/spot_service.h"
#include "engine/band_skim.h"
#include "engine/engine.h"
#include "engine/iq_skim.h"
#include "morse/callsign.h"
#include "platform/file_io.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "sources/iq_wav_file_source.h"
#include "sources/wav_file_source.h"
#include "station/frequency_text.h"
#include "station/recording_spots.h"
#include "station/rf_frequency.h"
#include "station/spot_line.h"
#include "station/spot_rules.h"
#include "store/json_writer.h"
#include "store/settings.h"

namespace velkor::cli {

namespace {

// Skims one or more recordings, or hands a live band to run_sdr_skim, and prints each decoded
// stretch as a text or JSON line. run_skim parses the options, opens the spot server if one is
// asked for, and lets skim_files spread the recordings over worker threads, each file with its own
// BandSkim and FileResult. The calling thread meanwhile prints finished results in the order of
// the files, draws the percentage and serves the loggers. Options are checked against each other
// only after the last one is read, so --rate may come before --sdr.
constexpr NumberRange kJobsRange{1.0, 1024.0, "", true};
constexpr NumberRange kSnrRange{0.0, 60.0, " dB"};
// From the lowest amateur band to the highest, in kHz; kept as a double: a float would lose
// the hertz on the higher bands.
constexpr NumberRange kDialRange{10.0, 300e6, " kHz"};
// What SDRs deliver, from a sound card's 24 kHz up to the wide ones'.
constexpr NumberRange kSdrRateRange{24000.0, 100e6, " Hz"};
constexpr NumberRange kGainRange{-50.0, 100.0, " dB"};
// The upper end also bounds the deadline run_sdr_skim adds to the clock: 1e9 s is 1e18 ns, which
// fits a signed 64-bit count of nanoseconds (about 9.2e18).
constexpr NumberRange kSecondsRange{1.0, 1e9, " s", true};

// The radio's mode as its daemon names it, from the values of --mode.
std::optional<std::string_view> parse_mode(std::string_view text) {
    // The values are matched in lower case only. The views returned point at string literals, so
    // they stay valid after the arguments are gone.
    if (text == "usb") return "USB";
    if (text == "lsb") return "LSB";
    if (text == "cw") return "CW";
    if (text == "cwr") return "CWR";
    return std::nullopt;
}

// How the recording's radio received: with --dial, a mode (upper sideband unless told) and
// in CW a pitch (the window's default unless told).
struct RadioOptions {
    // In hertz, although --dial is given in kHz: the parser multiplies by 1000.
    std::optional<double> dial_hz;
    std::optional<std::string_view> mode;
    std::optional<float> pitch_hz;
};

// The dial the options describe, or an exit code when they do not fit together.
std::optional<int> radio_dial(const RadioOptions& radio, std::optional<RigDial>& dial) {
    // An empty return means "no fault", not "no dial". Without --dial the caller's `dial` is left
    // empty, and frequencies are then printed in audio hertz.
    if (!radio.dial_hz) {
        if (!radio.mode && !radio.pitch_hz) return std::nullopt;
        std::fprintf(stderr, "velkor-cli: --mode and --pitch need --dial\n");
        return usage("skim");
    }
    const std::string_view mode = radio.mode.value_or("USB");
    // Tested on the mode after its default is filled in, so --pitch without --mode is refused too:
    // the mode is then USB.
    if (radio.pitch_hz && !mode_is_cw(mode)) {
        std::fprintf(stderr, "velkor-cli: --pitch needs --mode cw or cwr\n");
        return usage("skim");
    }
    const float default_pitch_hz = static_cast<float>(Settings{}.cw_pitch_hz);
    dial = dial_in_mode(*radio.dial_hz, mode, radio.pitch_hz.value_or(default_pitch_hz));
    return std::nullopt;
}

// The options of a live SDR, each checked once all are read.
struct LiveOptions {
    // Kept apart from SkimOptions until the loop has ended, because options.sdr does not exist
    // before --sdr has been read.
    std::optional<double> rate_hz;
    std::optional<double> gain_db;
    std::optional<double> seconds;
};

// The SDR's settings from the options; an exit code when they do not fit together.
std::optional<int> live_settings(const LiveOptions& live, SkimOptions& options, bool audio_only) {
    if (audio_only || options.iq.on) {
        std::fprintf(stderr, "velkor-cli: --sdr skims a live band: no --iq, --swap-iq, --from, "
                             "--to, --dial, --mode or --pitch\n");
        return usage("skim");
    }
    if (!options.iq.center_hz) {
        std::fprintf(stderr,
                     "velkor-cli: --sdr needs --center KHZ, the frequency it is tuned to\n");
        return usage("skim");
    }
    // Requires options.sdr to be set, which the caller has tested. The rate replaces the default
    // of SdrSettings only when given, while gain and seconds are passed on as optionals; empty
    // seconds let the live run go on without a deadline.
    options.sdr->center_hz = *options.iq.center_hz;
    if (live.rate_hz) options.sdr->rate_hz = *live.rate_hz;
    options.sdr->gain_db = live.gain_db;
    options.seconds = live.seconds;
    return std::nullopt;
}

// Returns an exit code when the arguments are wrong.
std::optional<int> parse_skim_options(Arguments& arguments, SkimOptions& options) {
    options.skim.params = DecoderParams{};
    RadioOptions radio;
    LiveOptions live;
    bool audio_only = false; // an option for audio recordings only
    bool decoder_given = false;
    // "-j" needs its own test because at_option accepts only items that start with "--". done()
    // comes first, since peek reads the item without checking that there is one.
    while (!arguments.done() && (arguments.at_option() || arguments.peek() == "-j")) {
        const std::string_view option = arguments.take();
        if (option == "--json") {
            options.json = true;
            continue;
        }
        if (option == "--lower-sideband") { // the older name of --mode lsb
            radio.mode = "LSB";
            continue;
        }
        // --swap-iq alone turns I/Q on as well, and a later --iq does not undo the swap, so the
        // two can come in either order.
        if (option == "--iq" || option == "--swap-iq") {
            options.iq.on = true;
            options.iq.swap = options.iq.swap || option == "--swap-iq";
            continue;
        }
        if (option == "--cq-only") {
            options.cq_only = true;
            continue;
        }
        if (option == "--sdr" || option == "--spot-server") {
            if (arguments.done()) return usage("skim");
            const std::string_view value = arguments.take();
            if (option == "--sdr") {
                // A repeated --sdr starts again from default settings, so the last device named is
                // the one used. The other SDR settings are filled in by live_settings after the
                // loop.
                options.sdr.emplace();
                options.sdr->arguments = std::string(value);
                continue;
            }
            options.spot_place = parse_spot_place(value);
            if (options.spot_place) continue;
            std::fprintf(stderr, "velkor-cli: --spot-server %.*s: not [ADDRESS:]PORT\n",
                         static_cast<int>(value.size()), value.data());
            return usage("skim");
        }
        // These three are only stored here. Whether they are allowed at all depends on --sdr,
        // which may still follow.
        if (option == "--rate" || option == "--gain" || option == "--seconds") {
            const NumberRange range = option == "--rate"   ? kSdrRateRange
                                      : option == "--gain" ? kGainRange
                                                           : kSecondsRange;
            const std::optional<double> number = take_number(arguments, option, range);
            if (!number) return usage("skim");
            (option == "--rate"   ? live.rate_hz
             : option == "--gain" ? live.gain_db
                                  : live.seconds) = *number;
            continue;
        }
        audio_only |= option == "--from" || option == "--to" || option == "--dial" ||
                      option == "--mode" || option == "--pitch" || option == "--lower-sideband";
        // Remembered so that the wide-band default after the loop does not replace a decoder the
        // user chose.
        decoder_given |= option == "--decoder";
        // Unknown names are turned away before a value is taken, so the message names the option
        // instead of complaining about what follows it. A new option with a value must be added
        // here and also to one of the two groups below.
        if (option != "--decoder" && option != "--snr" && option != "--from" && option != "--to" &&
            option != "--spots" && option != "--dial" && option != "--mode" &&
            option != "--pitch" && option != "--center" && option != "--calls" &&
            option != "--call" && option != "-j") {
            std::fprintf(stderr, "velkor-cli: unknown option '%.*s'\n",
                         static_cast<int>(option.size()), option.data());
            return usage("skim");
        }
        // The options whose value is text; whatever passes this block takes a number and goes
        // through take_number.
        if (option == "--spots" || option == "--decoder" || option == "--mode" ||
            option == "--calls" || option == "--call") {
            if (arguments.done()) return usage("skim");
            const std::string_view value = arguments.take();
            if (option == "--spots") {
                options.spots_path = std::string(value);
                continue;
            }
            if (option == "--call") {
                // Checked, so that a known-calls file given here by mistake is not sent as it.
                options.call = spot_callsign(value);
                // A different length means spot_callsign changed the value, so it is refused even
                // if what remains would pass as a callsign.
                if (options.call.size() == value.size() && is_callsign(options.call)) continue;
                std::fprintf(stderr, "velkor-cli: --call %.*s: not a callsign\n",
                             static_cast<int>(value.size()), value.data());
                return usage("skim");
            }
            if (option == "--calls") {
                Result<CallList> calls = load_call_list(std::string(value));
                if (calls.ok()) {
                    options.calls = std::move(*calls.value);
                    continue;
                }
                std::fprintf(stderr, "velkor-cli: %.*s: %s\n", static_cast<int>(value.size()),
                             value.data(), cli_text(calls.error).c_str());
                // The command line itself is well formed here and the file is at fault, so the
                // status is the general failure and no usage line is printed.
                return kExitFailure;
            }
            if (option == "--mode") {
                radio.mode = parse_mode(value);
                if (radio.mode) continue;
                std::fprintf(stderr, "velkor-cli: --mode %.*s: not one of usb, lsb, cw, cwr\n",
                             static_cast<int>(value.size()), value.data());
                return usage("skim");
            }
            const std::optional<DecoderKind> kind = parse_decoder(value);
            if (!kind) return usage("skim");
            // The kind is stored first because skimmer_params is handed the parameters with the
            // choice already in them.
            options.skim.params.decoder = *kind;
            options.skim.params = skimmer_params(options.skim.params);
            continue;
        }
        // --from, --to and --pitch fall through to the audio range. The dial and centre are
        // checked in kHz, as typed, and converted afterwards: 14050 becomes 14050000 Hz.
        const NumberRange range = option == "-j"      ? kJobsRange
                                  : option == "--snr" ? kSnrRange
                                  : option == "--dial" || option == "--center"
                                      ? kDialRange
                                      : kAudioFrequencyRange;
        const std::optional<double> number = take_number(arguments, option, range);
        if (!number) return usage("skim");
        if (option == "-j")
            options.jobs = static_cast<size_t>(*number);
        else if (option == "--dial")
            radio.dial_hz = *number * 1e3;
        else if (option == "--center")
            options.iq.center_hz = *number * 1e3;
        else if (option == "--pitch")
            radio.pitch_hz = static_cast<float>(*number);
        else if (option == "--snr")
            options.skim.snr_db = static_cast<float>(*number);
        else if (option == "--from")
            options.skim.from_hz = static_cast<float>(*number);
        else
            options.skim.to_hz = static_cast<float>(*number);
    }
    // Also catches a single option that crosses the other's default, as a --from at or above the
    // default upper end. Equal ends are refused, as they leave no band.
    if (options.skim.from_hz >= options.skim.to_hz) {
        std::fprintf(stderr, "velkor-cli: --from %g is not below --to %g\n",
                     static_cast<double>(options.skim.from_hz),
                     static_cast<double>(options.skim.to_hz));
        return usage("skim");
    }
    if (options.iq.on && audio_only) {
        std::fprintf(stderr, "velkor-cli: --from, --to, --dial, --mode and --pitch are for audio "
                             "recordings, not with --iq\n");
        return usage("skim");
    }
    // Live options without --sdr are an error rather than ignored, so a forgotten --sdr is
    // noticed.
    if (options.sdr) {
        if (const auto exit_code = live_settings(live, options, audio_only)) return *exit_code;
    } else if (live.rate_hz || live.gain_db || live.seconds) {
        std::fprintf(stderr, "velkor-cli: --rate, --gain and --seconds need --sdr\n");
        return usage("skim");
    }
    if (!options.call.empty() && !options.spot_place) {
        std::fprintf(stderr, "velkor-cli: --call needs --spot-server\n");
        return usage("skim");
    }
    if (options.iq.center_hz && !options.iq.on && !options.sdr) {
        std::fprintf(stderr, "velkor-cli: --center needs --iq or --sdr\n");
        return usage("skim");
    }
    // Weak signals in a wide band: the adaptive decoder unless told otherwise.
    if ((options.iq.on || options.sdr) && !decoder_given)
        options.skim.params.decoder = DecoderKind::Adaptive;
    // With --iq or --sdr a --dial has already been refused, so here it can only belong to audio
    // recordings. An I/Q file gets its dial later, in skim_iq_file.
    if (const auto exit_code = radio_dial(radio, options.dial)) return *exit_code;
    while (!arguments.done()) options.files.emplace_back(arguments.take());
    // True in the two wrong cases: no files and no SDR, or files together with an SDR. The
    // remaining arguments are taken as files without a look at their form.
    if (options.files.empty() != options.sdr.has_value()) return usage("skim");
    return std::nullopt;
}

std::string number_text(const char* format, float value) {
    char text[32];
    // The buffer bounds the result at 31 characters; a longer number with its unit would be cut,
    // not overrun.
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

// A signal's frequency without its unit: in the audio or from an I/Q band's centre (Hz), or
// on the band (kHz) with a dial.
std::string frequency_value(const std::optional<RigDial>& dial, float audio_hz) {
    // The caller has to show which unit it got: line_text appends " kHz", while the JSON and the
    // spots table say it in the name of the key or column.
    if (dial) return khz_text(rf_frequency_hz(*dial, audio_hz), 2);
    return number_text("%.1f", audio_hz);
}

std::string line_text(const SkimLine& line, const RecordingClock& clock,
                      const std::optional<RigDial>& dial) {
    // The padded form keeps the columns aligned: 700 Hz is printed as " 700.0 Hz", as wide as
    // "1200.0 Hz".
    const std::string frequency = dial ? frequency_value(dial, line.frequency_hz) + " kHz"
                                       : number_text("%6.1f Hz", line.frequency_hz);
    return clock.text(line.start_sample) + "  " + frequency + "  " +
           number_text("%4.1f WPM", line.wpm) + "  " + number_text("%4.1f dB", line.snr_db) + "  " +
           line.text + "\n";
}

// The calls a stretch spotted: [{"call":"F5AAA","type":"CQ"}, ...].
std::string calls_json(const std::vector<SkimCall>& calls) {
    std::string json = "[";
    for (const SkimCall& call : calls) {
        // More than the opening bracket means a call has been written before, so a comma is due.
        // An empty list gives "[]".
        if (json.size() > 1) json += ",";
        json += "{\"call\":" + json_string(call.call) +
                ",\"type\":" + json_string(spot_type_name(call.type)) + "}";
    }
    return json + "]";
}

std::string json_line(const SkimLine& line, const RecordingClock& clock, const std::string& file,
                      const std::optional<RigDial>& dial) {
    // One object on one line, so a reader can take the output line by line. The dial decides the
    // key as well as the value: freq_khz with one, freq_hz without.
    return "{\"file\":" + json_string(file) +
           ",\"time\":" + json_string(clock.text(line.start_sample)) + ",\"offset_s\":" +
           number_text("%.1f", static_cast<float>(line.start_sample) / kSampleRate) +
           (dial ? ",\"freq_khz\":" : ",\"freq_hz\":") + frequency_value(dial, line.frequency_hz) +
           ",\"wpm\":" + number_text("%.1f", line.wpm) +
           ",\"snr_db\":" + number_text("%.1f", line.snr_db) +
           ",\"text\":" + json_string(line.text) + ",\"calls\":" + calls_json(line.spotted) + "}\n";
}

// Samples converted so far and expected in all, across every file, for the progress line.
struct Progress {
    // Raised by the worker threads and read by the calling thread without a lock, hence atomic.
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
};

// Threads in all for the files: -j, else one per core.
size_t thread_count(const SkimOptions& options) {
    // Zero jobs stands for "-j not given", as its range starts at 1. hardware_concurrency may
    // return 0 when the count is unknown, so at least one thread is used.
    return options.jobs != 0 ? options.jobs
                             : std::max<size_t>(std::thread::hardware_concurrency(), 1);
}

// Files skimmed at once; an I/Q file's channels share the threads its file is left.
size_t files_at_once(const SkimOptions& options) {
    // Never more threads than files, since a worker takes one whole file at a time. With at least
    // one file the result is at least 1, so skim_iq_file can divide by it.
    return std::min(thread_count(options), options.files.size());
}

ErrorText skim_audio_file(const std::string& path, BandSkim& skim, Progress& progress) {
    Result<WavFileSource> source = open_wav_file_source(path);
    if (!source.ok()) return source.error;
    // A source that does not know its length adds nothing to the total, which can leave `done`
    // above it; the caller caps the fraction at 1.
    progress.total += source.value->length().value_or(0);
    return skim_source(skim, *source.value, [&](size_t count) { progress.done += count; });
}

ErrorText skim_iq_file(const std::string& path, const SkimOptions& options, BandSkim& skim,
                       Progress& progress, FileResult& result) {
    Result<IqWavFileSource> source = open_iq_wav_file_source(path, options.iq.swap);
    if (!source.ok()) return source.error;
    // An I/Q band's channels are offsets from its centre: with the centre, radio frequencies.
    const auto on_start = [&] {
        // Run from within skim_iq_source. The line and judging callbacks read result.dial through
        // a reference, so the dial set here applies to the lines and spots that come after it.
        const IqWavStream& stream = source.value->stream();
        progress.total += stream.wav.format.frame_count();
        const CenterFrequency center = choose_center_frequency(options.iq.center_hz, stream, path);
        if (center.source != CenterSource::Unknown)
            result.dial = dial_in_mode(center.hz, "USB", 0.0);
    };
    // The threads are divided evenly, rounding down: with 8 threads, 2 files get 4 each and 3
    // files get 2 each.
    const size_t threads = std::max<size_t>(thread_count(options) / files_at_once(options), 1);
    return skim_iq_source(
        skim, *source.value, on_start, [&](size_t count) { progress.done += count; }, threads);
}

void skim_file(const std::string& path, const SkimOptions& options, Progress& progress,
               SpotService* service, FileResult& result) {
    // Name, clock and dial are filled in before the skim starts, because the callbacks set below
    // read them from `result` for each line.
    result.name = path;
    result.clock = recording_clock(path);
    result.dial = options.dial;
    BandSkim skim;
    skim.options = options.skim;
    // The text is collected rather than printed: several files are decoded at once, and writing
    // straight out would mix their lines.
    skim.on_line = [&](const SkimLine& line) { result.output += skim_line(options, line, result); };
    CallCheck check;
    // The callback keeps references to `check` and `result`, so both have to stay in place until
    // the skim has returned.
    judge_by_spot_rules(skim, check, options, result, service);
    const ErrorText error = options.iq.on ? skim_iq_file(path, options, skim, progress, result)
                                          : skim_audio_file(path, skim, progress);
    if (error) result.error = cli_text(*error);
    result.spots = std::move(skim.spots);
}

// Runs the files on `jobs` threads; `on_ready` sees each result in the order of the files,
// as soon as it and all before it are done, and `on_wait` is called while waiting.
void skim_files(const SkimOptions& options, Progress& progress, SpotService* service,
                std::vector<FileResult>& results, const std::function<void(size_t)>& on_ready,
                const std::function<void()>& on_wait) {
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    const auto work = [&] {
        // The atomic increment gives each index to one worker only. A worker that finishes a short
        // file simply takes the next, and leaves once the index is past the last file.
        for (size_t i = next++; i < options.files.size(); i = next++) {
            // Built in a local and moved in at the end, so the mutex is held for the move and not
            // for the decode.
            FileResult result;
            skim_file(options.files[i], options, progress, service, result);
            const std::lock_guard lock(mutex);
            results[i] = std::move(result);
            // Set after the move, which overwrites the whole slot including this flag, and under
            // the mutex, so the waiting thread sees a complete result.
            results[i].done = true;
            finished.notify_all();
        }
    };
    const size_t jobs = files_at_once(options);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < jobs; ++i) workers.emplace_back(work);
    for (size_t i = 0; i < options.files.size(); ++i) {
        std::unique_lock lock(mutex);
        // The wait gives up after 100 ms so that on_wait can serve the loggers and redraw the
        // percentage even while a long file is decoding.
        while (!finished.wait_for(lock, std::chrono::milliseconds(100),
                                  [&] { return results[i].done; })) {
            // Released around on_wait, or workers with a finished file would be held up while the
            // loggers are served.
            lock.unlock();
            on_wait();
            lock.lock();
        }
        // From here on no worker writes slot i again, so on_ready can read it without the lock
        // while others store their results.
        lock.unlock();
        on_ready(i);
    }
    // The files are done by now and the workers only have to leave their loop. The join is still
    // needed: destroying a joinable std::thread ends the program.
    for (std::thread& worker : workers) worker.join();
}

void write_spots(std::FILE* out, const std::vector<FileResult>& results) {
    // Radio frequencies only when every file has them.
    const bool on_the_band = std::all_of(results.begin(), results.end(),
                                         [](const FileResult& result) { return result.dial; });
    // The column's name tells its unit. With no results at all, as when an SDR never opened, the
    // test above is true and only a freq_khz header is written.
    std::fprintf(out, "call\tfirst\tlast\t%s\twpm\tsnr\tcount\ttype\tfile\n",
                 on_the_band ? "freq_khz" : "freq");
    for (size_t i = 0; i < results.size(); ++i) {
        for (const HeardStation& spot : results[i].spots) {
            if (!spot.type) continue; // heard, but never trusted enough to spot
            // If one file lacks a dial, the rows of the others fall back to audio hertz too, so
            // one column never mixes two units.
            std::fprintf(
                out, "%s\t%s\t%s\t%s\t%.1f\t%.1f\t%u\t%s\t%s\n", spot.call.c_str(),
                results[i].clock.text(spot.first_sample).c_str(),
                results[i].clock.text(spot.last_sample).c_str(),
                frequency_value(on_the_band ? results[i].dial : std::nullopt, spot.frequency_hz)
                    .c_str(),
                static_cast<double>(spot.wpm), static_cast<double>(spot.snr_db), spot.count,
                spot_type_name(*spot.type).data(), results[i].name.c_str());
        }
    }
}

} // namespace

// The text form leaves out the file's name, which run_skim prints as a heading instead; JSON
// carries it in each object.
std::string skim_line(const SkimOptions& options, const SkimLine& line, const FileResult& result) {
    return options.json ? json_line(line, result.clock, result.name, result.dial)
                        : line_text(line, result.clock, result.dial);
}

void judge_by_spot_rules(BandSkim& skim, CallCheck& check, const SkimOptions& options,
                         const FileResult& result, SpotService* service) {
    // The rules are copied into the callback, but they point at the call list inside `options`,
    // which therefore has to outlive the skim.
    const SpotRules rules{options.calls ? &*options.calls : nullptr, options.cq_only};
    skim.judge = [&check, rules, &result, service, &options](const SkimHearing& hearing) {
        // The dial and the start time are read at each hearing, not when the callback is made, so
        // an I/Q file's dial counts although it is set later.
        const SkimVerdict verdict = judge_skim_hearing(check, rules, result.dial, hearing,
                                                       options.call, result.clock.start_utc);
        // An empty type tells the skim that the call was heard but not spotted. It is spelled out
        // as an optional because the returns of a lambda must agree in type.
        if (!verdict.judgement.spotted) return std::optional<SpotType>{};
        // For recordings this runs on a worker thread while the calling thread is in serve_spots,
        // so the service is used from both.
        if (service != nullptr && verdict.spot) offer_spot(*service, *verdict.spot);
        return std::optional(verdict.judgement.type);
    };
}

bool save_spots(const SkimOptions& options, const std::vector<FileResult>& results) {
    const std::string& path = *options.spots_path;
    // Reports success without looking at the stream: both callers go on to flush_standard_output,
    // which finds a failed write. options.spots_path must be set before the call.
    if (path == "-") {
        write_spots(stdout, results);
        return true;
    }
    errno = 0;
    std::FILE* out = open_file(path, "wb");
    if (out != nullptr) {
        write_spots(out, results);
        // A failed close falls through to the message below, so rows that could not be stored
        // count as an error just like a file that did not open.
        if (std::fclose(out) == 0) return true;
    }
    std::fprintf(stderr, "velkor-cli: %s: %s\n", path.c_str(), system_error_text(errno).c_str());
    return false;
}

namespace {

void serve_until_stopped(SpotService& service) {
    std::fprintf(stderr, "velkor-cli: skim done; spot server runs until interrupted\n");
    while (!stop_requested()) {
        // Served in steps of 50 ms: the pause keeps the loop from using a whole core, and a stop
        // request is noticed within about that time.
        serve_spots(service);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

bool flush_standard_output() {
    // ferror is asked as well because an earlier write may have failed although this last flush
    // had nothing left to do.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "velkor-cli: standard output: %s\n", system_error_text(errno).c_str());
    return false;
}

int run_skim(Arguments& arguments) {
    SkimOptions options;
    if (const auto exit_code = parse_skim_options(arguments, options)) return *exit_code;
    std::unique_ptr<SpotService> service;
    if (options.spot_place) {
        // Opened before any decoding, so a server that cannot start ends the command at once
        // instead of after a long skim.
        service = open_spot_service(*options.spot_place);
        if (!service) return kExitFailure;
    }
    // The loops that poll stop_requested belong to the spot server and the live band, so a plain
    // skim of files does not ask for the signals to be watched.
    if (options.spot_place || options.sdr) watch_stop_signals();
    if (options.sdr) return run_sdr_skim(options, service.get());

    // Sized once, before the workers start: they store by index, and a vector that grew would move
    // the slots under them.
    std::vector<FileResult> results(options.files.size());
    Progress progress;
    ProgressLine progress_line{"skimming..."};
    const bool show_progress = stderr_is_terminal();
    bool any_failed = false;
    const auto on_wait = [&] {
        if (service) serve_spots(*service);
        // The total grows as files are opened, so the percentage can fall back when a new one
        // starts. While it is still 0 nothing is drawn, which also avoids dividing by zero.
        const uint64_t total = progress.total;
        if (show_progress && total > 0)
            progress_line.update(std::min(static_cast<double>(progress.done) / total, 1.0));
    };
    const auto on_ready = [&](size_t i) {
        const FileResult& result = results[i];
        const std::string& path = options.files[i];
        progress_line.clear();
        // Forgetting the last percentage makes the next update draw the line again, even if the
        // number has not changed since it was wiped.
        progress_line.shown = -1;
        // A failed file is reported and its collected text left out, but the others go on; the
        // failure shows in the exit status at the end.
        if (result.error) {
            std::fprintf(stderr, "velkor-cli: %s: %s\n", path.c_str(), result.error->c_str());
            any_failed = true;
            return;
        }
        // JSON lines name their file themselves, and a heading between them would break a reader
        // that expects one object per line.
        if (options.files.size() > 1 && !options.json) std::printf("# %s\n", path.c_str());
        std::fwrite(result.output.data(), 1, result.output.size(), stdout);
        std::fflush(stdout);
    };
    // Returns only after the workers are joined, so `results` and `progress` are no longer shared
    // when the spots are saved.
    skim_files(options, progress, service.get(), results, on_ready, on_wait);
    progress_line.clear();

    // Saved from the finished results, so the table comes after the decoded text when the path is
    // "-". A failure here does not keep the spot server from running on.
    if (options.spots_path && !save_spots(options, results)) any_failed = true;
    if (!flush_standard_output()) return kExitFailure;
    // The loggers keep the server until told to stop: "sh/dx" still lists the spots.
    if (service) serve_until_stopped(*service);
    return any_failed ? kExitFailure : 0;
}

} // namespace velkor::cli
