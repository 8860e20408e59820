// Where samples come from: nothing, a WAV file played in real time, or a generator.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "audio/engine_rate_reader.h"
#include "audio/generator.h"
#include "audio/live_input.h"
#include "dsp/resampler.h"

namespace velkor {

struct IdleSource {};

// A WAV file streamed from disk: only a little is read ahead of what the clock asks for, so
// a file of any length opens at once and takes the memory of a few blocks.
struct WavFileSource {
    EngineRateReader reader;
    std::vector<float> ahead; // converted samples not yet delivered, from ahead_start on
    size_t ahead_start = 0;
    bool file_done = false; // the reader has nothing more to give
    std::string file_name;  // for display
    uint64_t position = 0;  // samples delivered
    uint64_t length = 0;    // samples the whole file gives, from its header: the progress bar's end
};

// Opens the file and checks its header; reads no samples yet.
Result<WavFileSource> open_wav_file_source(const std::string& path);

struct GeneratorSource {
    Generator generator;
};

// Live input from a sound card, converted to 11025 Hz as it arrives.
struct CardSource {
    std::unique_ptr<LiveInput> input;
    Resampler resampler;
    std::vector<float> device_samples; // reused between frames
};

using Source = std::variant<IdleSource, WavFileSource, GeneratorSource, CardSource>;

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

// Appends the samples due at `now` to `block`: what the clock says for files and generators,
// everything that arrived for a card. True when a WAV file delivered its last sample (the
// caller then makes the source idle).
bool take_due_samples(Source& source, PacingClock& clock, SteadyTime now,
                      std::vector<float>& block);

// While paused a card's blocks are taken and thrown away, so the device keeps running.
void discard_waiting_input(Source& source);

// The file name part of a path, for display ("" when the path has none).
std::string display_file_name(const std::string& path);

} // namespace velkor
