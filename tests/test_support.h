// Shared helpers for the tests: temporary folders, tones and running audio through an engine.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/error_text.h"
#include "audio/generator.h"
#include "base/sample_rate.h"
#include "dsp/biquad.h"
#include "engine/adaptive_decoder.h"
#include "engine/classic_decoder.h"
#include "engine/engine.h"
#include "morse/morse_table.h"

extern char** environ;

namespace velkor {

// The decoder a channel runs, as the kind the test set it up with, to look at its parts.
template <class Kind> Kind& decoder_as(ChannelDecoder& channel) {
    return std::get<Kind>(channel.decoder());
}
template <class Kind> const Kind& decoder_as(const ChannelDecoder& channel) {
    return std::get<Kind>(channel.decoder());
}

// Errors in test messages, in English.
inline std::ostream& operator<<(std::ostream& out, const Error& error) {
    return out << error_text(error, true);
}
inline void PrintTo(const ErrorText& error, std::ostream* out) {
    if (error)
        *out << *error;
    else
        *out << "no error";
}

} // namespace velkor

namespace velkor::test {

// A fresh folder under the system's temporary directory, removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("velkor-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// A 48 kHz 16-bit stereo PCM file of `data_bytes` of silence, sparse on disk: only the
// header is written, so files of hours cost no time.
inline void write_sparse_stereo_wav(const std::filesystem::path& path, uint64_t data_bytes) {
    {
        std::ofstream out(path, std::ios::binary);
        const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        u32(static_cast<uint32_t>(36 + data_bytes));
        out << "WAVEfmt ";
        u32(16);
        u16(1);         // PCM
        u16(2);         // stereo
        u32(48000);     // rate
        u32(48000 * 4); // bytes per second
        u16(4);         // block size
        u16(16);        // bits
        out << "data";
        u32(static_cast<uint32_t>(data_bytes));
    }
    std::filesystem::resize_file(path, 44 + data_bytes);
}

inline std::string read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// With the environment variable `directory_variable` set, writes `bytes` there as a seed for
// a fuzzer, named after the fixture (`name` with anything but letters and digits as '_').
inline void write_fuzz_seed(const char* directory_variable, const std::string& name,
                            std::string_view extension, std::string_view bytes) {
    const char* directory = std::getenv(directory_variable);
    if (directory == nullptr || *directory == '\0') return;
    std::filesystem::create_directories(directory);
    std::string file_name = name;
    for (char& c : file_name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    file_name += '.';
    file_name += extension;
    std::ofstream(std::filesystem::path(directory) / file_name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<float> tone(float hz, float amplitude, size_t count, float rate = kSampleRate) {
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = amplitude * std::sin(kTwoPi * hz * static_cast<float>(i) / rate);
    return out;
}

// Amplitude of one frequency in a stretch of samples (a single-bin correlation).
inline float amplitude_at(std::span<const float> samples, float hz, float rate = kSampleRate) {
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double angle = 2.0 * M_PI * hz * static_cast<double>(i) / rate;
        re += samples[i] * std::cos(angle);
        im += samples[i] * std::sin(angle);
    }
    return static_cast<float>(2.0 * std::hypot(re, im) / static_cast<double>(samples.size()));
}

inline std::vector<float> demo_audio(double seconds) {
    Generator generator = make_demo_generator();
    std::vector<float> out;
    render(generator, static_cast<size_t>(seconds * kSampleRateHz), kSampleRate, out);
    return out;
}

// Practice keying of a text until the station falls silent.
inline std::vector<float> keyed_text(const std::string& text, float wpm, float tone_hz = 700.0f) {
    Generator generator = make_practice_generator(tone_hz, wpm);
    enqueue_text(generator.stations.front(), text);
    std::vector<float> out;
    while (station_is_keying(generator.stations.front())) render(generator, 1024, kSampleRate, out);
    return out;
}

// A keyed tone (700 Hz unless told) of amplitude 0.5 with 5 ms edges, one second of silence
// before and two after (long enough for the last word's blank),
// and white noise at `snr_db`: tone power over the noise power in 2500 Hz.
// `fade` scales the tone (not the noise) at each second of the signal.
inline std::vector<float> keyed_signal(const std::string& text, float wpm, float snr_db,
                                       uint32_t seed = 1, float (*fade)(float seconds) = nullptr,
                                       float tone_hz = 700.0f) {
    const float dot = 13230.0f / wpm;
    std::vector<float> envelope(kSampleRateHz, 0.0f);
    for (const Element& element : encode_text(text))
        envelope.insert(envelope.end(), static_cast<size_t>(std::lround(dot * element.units)),
                        element.key_down ? 1.0f : 0.0f);
    envelope.insert(envelope.end(), 2 * kSampleRateHz, 0.0f);
    // 5 ms edges: a moving average over 55 samples.
    std::vector<float> shaped(envelope.size(), 0.0f);
    float sum = 0.0f;
    for (size_t i = 0; i < envelope.size(); ++i) {
        sum += envelope[i] - (i >= 55 ? envelope[i - 55] : 0.0f);
        shaped[i] = sum / 55.0f;
    }
    const float tone_power = 0.5f * 0.5f / 2.0f;
    const float noise_sigma =
        std::sqrt(tone_power / std::pow(10.0f, snr_db / 10.0f) / (2500.0f / (kSampleRate / 2.0f)));
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, noise_sigma);
    std::vector<float> out(shaped.size());
    for (size_t i = 0; i < shaped.size(); ++i)
        out[i] = 0.5f * shaped[i] * (fade ? fade(static_cast<float>(i) / kSampleRate) : 1.0f) *
                     static_cast<float>(
                         std::sin(2.0 * M_PI * tone_hz * static_cast<double>(i) / kSampleRate)) +
                 (snr_db < 100.0f ? noise(random) : 0.0f);
    return out;
}

// Mains hum added to `audio`: a fundamental of `amplitude` and its harmonics up to
// `highest`, each weaker by its order.
inline std::vector<float> with_hum(std::vector<float> audio, float mains_hz, float amplitude,
                                   int highest) {
    for (int order = 1; order <= highest; ++order)
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] += amplitude / static_cast<float>(order) *
                        static_cast<float>(std::sin(2.0 * M_PI * mains_hz * order *
                                                    static_cast<double>(i) / kSampleRate));
    return audio;
}

// Feeds audio in 2048-sample slices, as the program does every frame.
inline void feed(Engine& engine, const std::vector<float>& samples) {
    for (size_t start = 0; start < samples.size(); start += 2048) {
        const size_t count = std::min<size_t>(2048, samples.size() - start);
        engine.process_block(std::span<const float>(samples).subspan(start, count));
    }
}

// A shell pipeline in its own process group, ended with the group when the test is done.
struct Pipeline {
    pid_t pid = -1;
    explicit Pipeline(const std::string& command) {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        if (posix_spawnp(&pid, "sh", nullptr, &attributes, const_cast<char**>(argv), environ) != 0)
            pid = -1;
        posix_spawnattr_destroy(&attributes);
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;
    bool finished() {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) pid = -1;
        return pid <= 0;
    }
    // Sends SIGTERM to the group and returns the shell's exit status (-1 when it did not
    // exit by itself, or had exited already).
    int terminate() {
        if (pid <= 0) return -1;
        kill(-pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Pipeline() { terminate(); }
};

inline bool have_netcat() {
    return std::system("command -v nc > /dev/null 2>&1") == 0;
}

} // namespace velkor::test
