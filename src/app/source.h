// Which source the window reads: nothing, a WAV file played in real time, a generator or a
// sound card. Each is an AudioSource; the kind tells the views what they may show of it.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "sources/generator_source.h"
#include "sources/pacing.h"
#include "sources/wav_file_source.h"

namespace velkor {

struct IdleSource {};

// A live input that the device layer opened (the sound card), and how the status line names it.
struct LiveSource {
    std::unique_ptr<AudioSource> source;
    std::string device_name;
    float device_rate_hz = 0.0f;
};

using Source = std::variant<IdleSource, WavFileSource, GeneratorSource, LiveSource>;

// The source to read, or none while idle.
AudioSource* audio_source(Source& source);

} // namespace velkor
