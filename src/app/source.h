// Which source the window reads: nothing, a WAV file played in real time, a generator or a
// sound card. Each is an AudioSource; the kind tells the views what they may show of it.
#pragma once

#include <variant>

#include "sources/generator_source.h"
#include "sources/live_audio_source.h"
#include "sources/pacing.h"
#include "sources/wav_file_source.h"

namespace velkor {

struct IdleSource {};

using Source = std::variant<IdleSource, WavFileSource, GeneratorSource, LiveAudioSource>;

// The source to read, or none while idle.
AudioSource* audio_source(Source& source);

} // namespace velkor
