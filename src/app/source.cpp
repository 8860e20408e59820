// Taking the samples due from the current source, or discarding a paused card's input.
#include "app/source.h"

#include <algorithm>
#include <filesystem>

#include "sources/pacing.h"
#include "base/sample_rate.h"

namespace velkor {

namespace {

// A frame at ×8 takes about 2650 samples; one read gives about kEngineReadBlock.
constexpr size_t kReadAheadSamples = kEngineReadBlock;

size_t samples_ahead(const WavFileSource& file) {
    return file.ahead.size() - file.ahead_start;
}

// Reads until `wanted` samples are waiting or the file ends: a read costs well under a
// millisecond, so the frame never waits long.
void fill_ahead(WavFileSource& file, size_t wanted) {
    if (samples_ahead(file) >= wanted || file.file_done) return;
    file.ahead.erase(file.ahead.begin(),
                     file.ahead.begin() + static_cast<std::ptrdiff_t>(file.ahead_start));
    file.ahead_start = 0;
    while (file.ahead.size() < wanted && !file.file_done)
        file.file_done = !read_engine_samples(file.reader, file.ahead);
}

} // namespace

Result<WavFileSource> open_wav_file_source(const std::string& path) {
    Result<EngineRateReader> reader = open_engine_rate_reader(path);
    if (!reader.ok()) return Result<WavFileSource>::failure(std::move(reader.error));
    WavFileSource file{std::move(*reader.value), {}, 0, false, display_file_name(path), 0, 0};
    file.length = file.reader.expected_samples;
    return Result<WavFileSource>::success(std::move(file));
}

bool take_due_samples(Source& source, PacingClock& clock, SteadyTime now,
                      std::vector<float>& block) {
    if (std::holds_alternative<IdleSource>(source)) return false;
    if (auto* card = std::get_if<CardSource>(&source)) {
        card->device_samples.clear();
        card->input->drain(card->device_samples);
        card->resampler.process(card->device_samples, block);
        return false;
    }
    const double elapsed = std::chrono::duration<double>(now - clock.clock_start).count();
    const PacingStep step = pace(elapsed, clock.speed, clock.samples_consumed);
    clock.samples_consumed = step.samples_consumed;

    if (auto* generator = std::get_if<GeneratorSource>(&source)) {
        render(generator->generator, static_cast<size_t>(step.due), kSampleRate, block);
        clock.samples_consumed += step.due;
        return false;
    }
    auto& file = std::get<WavFileSource>(source);
    fill_ahead(file, static_cast<size_t>(std::min<uint64_t>(step.due, kMaxBacklog)));
    const size_t count = std::min(static_cast<size_t>(step.due), samples_ahead(file));
    const auto first = file.ahead.begin() + static_cast<std::ptrdiff_t>(file.ahead_start);
    block.insert(block.end(), first, first + static_cast<std::ptrdiff_t>(count));
    file.ahead_start += count;
    file.position += count;
    clock.samples_consumed += count;
    // Reading on now tells whether that was the last sample, and keeps the next frame's
    // samples ready.
    fill_ahead(file, kReadAheadSamples);
    return file.file_done && samples_ahead(file) == 0;
}

void discard_waiting_input(Source& source) {
    if (auto* card = std::get_if<CardSource>(&source)) {
        card->device_samples.clear();
        card->input->drain(card->device_samples);
        card->device_samples.clear();
    }
}

std::string display_file_name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace velkor
