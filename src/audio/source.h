// Where samples come from: nothing, a WAV file played in real time, or a generator.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "audio/generator.h"

namespace velkor {

struct IdleSource {};

struct WavFileSource {
    std::vector<float> samples; // the whole file at 11025 Hz
    std::string file_name;      // for display
    size_t position = 0;        // next sample to deliver
};

struct GeneratorSource {
    Generator generator;
};

using Source = std::variant<IdleSource, WavFileSource, GeneratorSource>;

using SteadyTime = std::chrono::steady_clock::time_point;

// Paces files and generators by the wall clock, `speed` times real time.
struct PacingClock {
    SteadyTime clock_start{};
    uint64_t samples_consumed = 0;
    float speed = 1.0f;
    bool running = true;

    void restart(SteadyTime now) {
        clock_start = now;
        samples_consumed = 0;
    }
};

// Appends the samples due at `now` to `block`. True when a WAV file delivered its last
// sample (the caller then makes the source idle).
bool take_due_samples(Source& source, PacingClock& clock, SteadyTime now,
                      std::vector<float>& block);

// The file name part of a path, for display ("" when the path has none).
std::string display_file_name(const std::string& path);

} // namespace velkor
