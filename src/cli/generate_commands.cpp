// velkor-cli demo and send: Morse audio from the generators, written as WAV.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/generator.h"
#include "audio/wav_writer.h"
#include "base/sample_rate.h"
#include "cli/commands.h"

namespace velkor::cli {

namespace {

// Writes generated Morse audio to a WAV file, either a demo of a chosen length or a given text.
// Both commands set up a Generator and hand it to write_generated with a small function that says
// how many samples come next. That function ends the file by returning 0: run_demo counts down to
// a fixed total, while run_send asks whether the station is still keying.
constexpr uint32_t kRate = kSampleRateHz;
constexpr size_t kChunk = kSampleRateHz; // render and write a second at a time

int fail(const std::string& subject, const std::string& error) {
    std::fprintf(stderr, "velkor-cli: %s: %s\n", subject.c_str(), error.c_str());
    return kExitFailure;
}

// Renders as many samples as `next_chunk` asks for (0 ends), straight into the file.
template <class NextChunk>
int write_generated(Generator& generator, const std::string& path, NextChunk next_chunk) {
    Result<WavWriter> writer = WavWriter::create(path, kRate);
    if (!writer.ok()) return fail(path, cli_text(writer.error));
    std::vector<float> chunk;
    // clear() keeps the capacity, so this one allocation serves all the chunks.
    chunk.reserve(kChunk);
    size_t written = 0;
    while (const size_t count = next_chunk(written)) {
        chunk.clear();
        render(generator, count, static_cast<float>(kRate), chunk);
        writer.value->write(chunk);
        written += chunk.size();
    }
    if (const ErrorText error = writer.value->finish(kRate)) return fail(path, cli_text(*error));
    return 0;
}

// Takes a numeric option's value into `value`; false after the fault has been reported.
bool take_option_value(Arguments& arguments, std::string_view option, NumberRange range,
                       float& value) {
    const std::optional<double> number = take_number(arguments, option, range);
    if (number) value = static_cast<float>(*number);
    return number.has_value();
}

} // namespace

int run_demo(Arguments& arguments) {
    // A WAV file's 32-bit sizes hold about 27 hours at 11025 Hz; a day is plenty.
    constexpr NumberRange kSecondsRange{0.0, 86400.0, " s"};
    float seconds = 60.0f;
    while (arguments.at_option()) {
        const std::string_view option = arguments.take();
        if (option != "--seconds" || !take_option_value(arguments, option, kSecondsRange, seconds))
            return usage("demo");
    }
    if (arguments.items.size() - arguments.next != 1) return usage("demo");
    const std::string path(arguments.take());

    const size_t total = static_cast<size_t>(std::llround(seconds * kRate));
    Generator generator = make_demo_generator();
    return write_generated(generator, path,
                           [&](size_t written) { return std::min(kChunk, total - written); });
}

int run_send(Arguments& arguments) {
    constexpr NumberRange kWpmRange{5.0, 60.0, " WPM"};
    // Below the file's Nyquist frequency too, or the tone would alias to another.
    constexpr NumberRange kToneRange{kAudioFrequencyRange.min,
                                     std::min(kAudioFrequencyRange.max, kRate / 2.0), " Hz"};
    float wpm = 20.0f;
    float tone = 700.0f;
    while (arguments.at_option()) {
        const std::string_view option = arguments.take();
        bool taken = false;
        if (option == "--wpm")
            taken = take_option_value(arguments, option, kWpmRange, wpm);
        else if (option == "--tone")
            taken = take_option_value(arguments, option, kToneRange, tone);
        if (!taken) return usage("send");
    }
    if (arguments.items.size() - arguments.next != 2) return usage("send");
    const std::string text(arguments.take());
    const std::string path(arguments.take());

    Generator generator = make_practice_generator(tone, wpm);
    enqueue_text(generator.stations.front(), text);
    return write_generated(generator, path, [&](size_t) {
        return station_is_keying(generator.stations.front()) ? kChunk : size_t{0};
    });
}

} // namespace velkor::cli
