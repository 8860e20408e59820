// Which source the window reads: nothing, a WAV file played in real time, a generator, a
// sound card, an I/Q recording or a live SDR. All but the last two are AudioSources; the kind
// tells the views what they may show of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/iq_reception.h"
#include "sources/generator_source.h"
#include "sources/pacing.h"
#include "sources/sdr_settings.h"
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

// A live SDR's band, skimmed as it comes. A device that failed to open or was lost is opened
// again every kSdrRetryPeriod; its waterfall stays in view meanwhile.
struct SdrInput {
    SdrSettings settings;                   // what it was started with, for every retry
    std::string device_label;               // the device's own name, as the dialog listed it
    std::unique_ptr<IqReception> reception; // none until the device first opened
    // The device being opened on a thread of its own, while it is.
    std::future<Result<std::unique_ptr<IqSource>>> opening;
    std::optional<Error> failure;  // why it is not running, while it is not
    bool lost = false;             // the failure came while it ran
    SteadyTime retry_at{};         // when it is opened again
    uint64_t earlier_overruns = 0; // of the times it was open before this one
};

// How long a device that failed waits before it is opened again.
constexpr std::chrono::seconds kSdrRetryPeriod{3};

using Source =
    std::variant<IdleSource, WavFileSource, GeneratorSource, LiveSource, IqFileInput, SdrInput>;

// The source to read, or none while idle.
AudioSource* audio_source(Source& source);
// The I/Q band being received, from a recording or an SDR, or none.
IqReception* iq_reception(Source& source);
const IqReception* iq_reception(const Source& source);
// Samples an SDR lost, over every time it was open.
uint64_t sdr_overruns(const SdrInput& input);

} // namespace velkor
