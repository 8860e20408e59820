// Throughput of the receive side, as multiples of real time (x_realtime).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/error_text.h"
#include "audio/generator.h"
#include "audio/wav_reader.h"
#include "base/sample_rate.h"
#include "engine/band_skim.h"
#include "engine/engine.h"
#include "engine/offline_decode.h"
#include "simulator/band.h"
#include "simulator/simulation_files.h"
#include "simulator/skim_band.h"
#include "sources/wav_file_source.h"

namespace velkor {
namespace {

constexpr size_t kSeconds = 10;

void report_realtime(benchmark::State& state, double engine_samples_per_iteration) {
    state.counters["x_realtime"] =
        benchmark::Counter(engine_samples_per_iteration * static_cast<double>(state.iterations()) /
                               static_cast<double>(kSampleRateHz),
                           benchmark::Counter::kIsRate);
}

// The generator comes by value, so the caller's own is left as it was.
std::vector<float> band_audio(Generator generator) {
    std::vector<float> audio;
    render(generator, kSeconds * kSampleRateHz, kSampleRate, audio);
    return audio;
}

// Feeds the audio in blocks of 2048 samples, the last one shorter if need be. One engine serves
// all iterations, so its state carries over from the end of the audio to its start.
void run_engine(benchmark::State& state, Engine& engine, const std::vector<float>& audio) {
    const std::span<const float> all(audio);
    for (auto _ : state) {
        for (size_t start = 0; start < all.size(); start += 2048)
            engine.process_block(all.subspan(start, std::min<size_t>(2048, all.size() - start)));
        benchmark::ClobberMemory();
    }
    report_realtime(state, static_cast<double>(audio.size()));
}

DecoderParams params_for(DecoderKind decoder) {
    DecoderParams params;
    params.decoder = decoder;
    return params;
}

// Times the engine with the skimmer off, leaving the main decoder at 700 Hz. The audio and the
// engine are made before the timed loop and don't count.
void main_only(benchmark::State& state, DecoderKind decoder) {
    const std::vector<float> audio = band_audio(make_demo_generator());
    Engine engine(params_for(decoder), 700.0f);
    // Starting from the engine's own settings leaves everything but the decoder and the skimmer
    // switch as it was.
    EngineSettings settings = engine.settings();
    settings.params = params_for(decoder);
    settings.skimmer = false;
    engine.apply_settings(settings);
    run_engine(state, engine, audio);
}

void five_skimmers(benchmark::State& state, DecoderKind decoder) {
    // The demo band plus a fifth station, so five skimmer channels are busy decoding.
    Generator generator = make_demo_generator();
    // A copy of the last demo station, so whatever is not set below, such as its level, stays the
    // same.
    Station extra = generator.stations.back();
    extra.tone_hz = 1250.0f;
    extra.wpm = 20.0f;
    extra.messages = {"CQ CQ DE QQ0QQQ QQ0QQQ K"};
    generator.stations.push_back(extra);
    const std::vector<float> audio = band_audio(generator);

    Engine engine(params_for(decoder), 700.0f);
    EngineSettings settings = engine.settings();
    settings.params = params_for(decoder);
    engine.apply_settings(settings);
    engine.process_block(std::span<const float>(audio).first(4 * kSampleRateHz)); // channels appear
    // With fewer channels open there would be less work, and the figure would look better than it
    // should, so the benchmark is given up instead.
    if (engine.skimmer_channels().size() != kMaxSkimmerChannels) {
        state.SkipWithError("the skimmer did not open five channels");
        return;
    }
    run_engine(state, engine, audio);
    // Read again after the run, to show whether the channels stayed open to the end.
    state.counters["channels"] = static_cast<double>(engine.skimmer_channels().size());
}

void BM_EngineMainOnly(benchmark::State& state) {
    main_only(state, DecoderKind::Classic);
}
BENCHMARK(BM_EngineMainOnly)->Unit(benchmark::kMillisecond);

void BM_EngineFiveSkimmers(benchmark::State& state) {
    five_skimmers(state, DecoderKind::Classic);
}
BENCHMARK(BM_EngineFiveSkimmers)->Unit(benchmark::kMillisecond);

void BM_AdaptiveMainOnly(benchmark::State& state) {
    main_only(state, DecoderKind::Adaptive);
}
BENCHMARK(BM_AdaptiveMainOnly)->Unit(benchmark::kMillisecond);

void BM_AdaptiveFiveSkimmers(benchmark::State& state) {
    five_skimmers(state, DecoderKind::Adaptive);
}
BENCHMARK(BM_AdaptiveFiveSkimmers)->Unit(benchmark::kMillisecond);

void BM_WeakSignalMainOnly(benchmark::State& state) {
    main_only(state, DecoderKind::WeakSignal);
}
BENCHMARK(BM_WeakSignalMainOnly)->Unit(benchmark::kMillisecond);

// 60 s of 48 kHz 16-bit stereo, as a sound card recording would be.
std::filesystem::path write_stereo_48k(const std::filesystem::path& path) {
    // 2,880,000 frames of 4 bytes make 11,520,000 bytes of samples, well within the 32-bit sizes
    // of the header.
    constexpr uint32_t rate = 48000, seconds = 60, frames = rate * seconds;
    std::vector<uint8_t> bytes;
    // Low byte first, as WAV needs, whatever the byte order of the machine. The 32-bit writer
    // builds on it, low half first.
    const auto put16 = [&](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto put32 = [&](uint32_t v) {
        put16(static_cast<uint16_t>(v));
        put16(static_cast<uint16_t>(v >> 16));
    };
    // Copies the four letters without the string's closing zero.
    const auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    // The size counts what follows this field: 36 bytes of remaining header plus the samples,
    // 11,520,036 in all.
    put32(36 + frames * 4);
    tag("WAVE");
    tag("fmt ");
    // A 16-byte format block: PCM, two channels, the rate, 192,000 bytes per second, 4 bytes per
    // frame and 16 bits per sample.
    put32(16);
    put16(1);
    put16(2);
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(16);
    tag("data");
    put32(frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // A 700 Hz tone at about a quarter of full scale, written to both channels. Multiplying by
        // 2.0 first makes the phase a double, so it can't wrap as an integer would.
        const auto value = static_cast<int16_t>(8000.0 * std::sin(i * 2.0 * M_PI * 700.0 / rate));
        put16(static_cast<uint16_t>(value));
        put16(static_cast<uint16_t>(value));
    }
    // If the file can't be opened the path is returned all the same, and the reader reports the
    // failure.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

// Times reading the file and bringing it to the engine's rate together. Writing it happens before
// the loop and is not timed.
void BM_ReadWav48k(benchmark::State& state) {
    const auto path =
        write_stereo_48k(std::filesystem::temp_directory_path() / "velkor-bench-48k-stereo.wav");
    double engine_samples = 0.0;
    for (auto _ : state) {
        const Result<WavData> wav = read_wav(path);
        if (!wav.ok()) {
            state.SkipWithError(error_text(wav.error, true).c_str());
            break;
        }
        const Result<std::vector<float>> converted = resample_to_engine_rate(*wav.value);
        // Counted after resampling, because report_realtime divides by the engine's rate, not by
        // the file's 48 kHz.
        engine_samples = static_cast<double>(converted.value->size());
        benchmark::DoNotOptimize(converted.value->data());
    }
    // Reached after a failed read too, so the temporary file goes in either case.
    std::filesystem::remove(path);
    report_realtime(state, engine_samples);
}
BENCHMARK(BM_ReadWav48k)->Unit(benchmark::kMillisecond);

// Ten minutes of the twenty-station band at 8 kHz, written once for the file benchmarks and
// removed when the program ends.
struct BandFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / "velkor-bench-band-8k.wav";
    BandFile() {
        const simulator::SimulatedAudio audio =
            simulator::simulate_band(simulator::skim_band(600.0, 10.0f, 8000.0f, 7));
        // A true result is an error. What was written is removed, so the benchmarks fail to open
        // the file and skip, rather than time a partial one.
        if (simulator::write_audio(path, audio)) std::filesystem::remove(path);
    }
    ~BandFile() { std::filesystem::remove(path); }
};

// The file is made on the first call, so a run filtered to other benchmarks doesn't pay for it.
// Callers ask for it before their timed loop, which keeps the simulation out of the figures.
const std::filesystem::path& ten_minute_band() {
    static const BandFile file;
    return file.path;
}

// Must match the 600 s that BandFile simulates. It counts samples at the engine's rate, as
// report_realtime expects.
constexpr double kTenMinutes = 600.0 * kSampleRateHz;

// What velkor-cli decode does without options: a first pass for the strongest frequency,
// then the file again through the engine, the skimmer channels off.
void BM_DecodeFile8k(benchmark::State& state) {
    const std::filesystem::path& path = ten_minute_band();
    for (auto _ : state) {
        // The scan reads through its source, so decoding gets a second one that still stands at
        // the beginning.
        Result<WavFileSource> first_pass = open_wav_file_source(path);
        Result<WavFileSource> source = open_wav_file_source(path);
        if (!first_pass.ok() || !source.ok()) {
            state.SkipWithError("the band file cannot be read");
            break;
        }
        const Result<FileScan> scan = scan_strongest_frequency(*first_pass.value);
        if (!scan.ok()) {
            state.SkipWithError("the band file cannot be read");
            break;
        }
        EngineSettings settings;
        settings.skimmer = false;
        Engine engine(settings.params, scan.value->frequency_hz);
        engine.apply_settings(settings);
        // Counting the text and handing the count to the benchmark library keeps the decoder's
        // output in use.
        size_t characters = 0;
        if (decode_source(engine, *source.value,
                          [&](std::string_view text) { characters += text.size(); })) {
            state.SkipWithError("the band file cannot be read");
            break;
        }
        benchmark::DoNotOptimize(characters);
    }
    report_realtime(state, kTenMinutes);
}
BENCHMARK(BM_DecodeFile8k)->Unit(benchmark::kMillisecond);

// What velkor-cli skim does with one audio file.
bool skim_band_file(const std::filesystem::path& path, BandSkim& skim) {
    // Returns true on failure, whether in opening or in skimming. The order of the test matters:
    // the source is touched only once it is known to have opened.
    Result<WavFileSource> source = open_wav_file_source(path);
    return !source.ok() || skim_source(skim, *source.value);
}

// velkor-cli skim on one thread: every station of the band on its own channel.
void BM_SkimBand(benchmark::State& state) {
    const std::filesystem::path& path = ten_minute_band();
    size_t spots = 0;
    for (auto _ : state) {
        // A new skim for each iteration, so the spot count is that of one pass and not a running
        // sum.
        BandSkim skim;
        skim.options.params = DecoderParams{};
        if (skim_band_file(path, skim)) {
            state.SkipWithError("the band file cannot be read");
            break;
        }
        spots = skim.spots.size();
    }
    report_realtime(state, kTenMinutes);
    state.counters["spots"] = static_cast<double>(spots);
}
BENCHMARK(BM_SkimBand)->Unit(benchmark::kMillisecond);

// velkor-cli skim -j N on N files: each thread skims its own file. The real-time factor over
// all the files, against the one-thread figure, is how the work scales with the threads.
void BM_SkimFilesInParallel(benchmark::State& state) {
    const std::filesystem::path& path = ten_minute_band();
    const auto jobs = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        // Workers only raise this flag; the benchmark state is touched by the main thread alone,
        // after the joins.
        std::atomic<bool> failed{false};
        std::vector<std::thread> workers;
        for (size_t i = 0; i < jobs; ++i)
            workers.emplace_back([&] {
                BandSkim skim;
                skim.options.params = DecoderParams{};
                if (skim_band_file(path, skim)) failed = true;
            });
        for (std::thread& worker : workers) worker.join();
        if (failed) {
            state.SkipWithError("the band file cannot be read");
            break;
        }
    }
    // The audio grows with the number of threads, so with perfect scaling two threads show twice
    // the figure of one.
    report_realtime(state, kTenMinutes * static_cast<double>(jobs));
}
// Wall time is needed here: the main thread mostly waits in join, so its own processor time would
// make the rate far too high.
BENCHMARK(BM_SkimFilesInParallel)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velkor
