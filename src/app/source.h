// Which source the window reads: nothing, a WAV file played in real time, a generator, a
// sound card or an I/Q recording. All but the last are AudioSources; the kind tells the views
// what they may show of it.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "app/iq_reception.h"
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

// An I/Q recording, skimmed whole as it plays: the main decoder hears nothing of it.
struct IqFileInput {
    std::unique_ptr<IqReception> reception;
};

using Source = std::variant<IdleSource, WavFileSource, GeneratorSource, LiveSource, IqFileInput>;

// The source to read, or none while idle.
AudioSource* audio_source(Source& source);
// The I/Q recording being received, or none.
IqReception* iq_reception(Source& source);
const IqReception* iq_reception(const Source& source);

} // namespace velkor
