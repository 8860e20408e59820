// Taking the samples due from the current source, or discarding a paused card's input.
#include "app/source.h"

#include <algorithm>
#include <filesystem>

#include "app/pacing.h"
#include "base/sample_rate.h"

namespace velkor {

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
    const size_t left = file.samples.size() - file.position;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(step.due, left));
    const auto first = file.samples.begin() + static_cast<std::ptrdiff_t>(file.position);
    block.insert(block.end(), first, first + static_cast<std::ptrdiff_t>(count));
    file.position += count;
    clock.samples_consumed += count;
    return file.position >= file.samples.size();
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
