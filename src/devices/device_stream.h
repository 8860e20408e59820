// Opening a stream on a sound card: the sequence the capture and the playback side share.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "audio/sample_format.h"
#include "base/result.h"
#include "devices/rtaudio_host.h"

namespace velkor {

// What differs between the capture and the playback side.
struct StreamSide {
    Direction direction = Direction::Capture;
    ErrorKind no_device = ErrorKind::NoInputDevice;  // no device of this direction
    ErrorKind device_error = ErrorKind::InputDevice; // the library's own error texts
    ErrorKind configuration_unavailable = ErrorKind::InputConfigurationUnavailable;
    ErrorKind without_sample_format = ErrorKind::InputWithoutSampleFormat;
    std::span<const SampleFormat> formats; // the ones a stream can be built for, best first
    bool (*format_supported)(SampleFormat) = nullptr;
};

// A library instance with the device chosen for one side, and the device's own channel
// count, preferred rate and the format its stream will use.
struct ChosenDevice {
    std::unique_ptr<RtAudio> audio;
    unsigned id = 0;
    std::string name;
    unsigned channels = 0;
    unsigned rate = 0; // Hz
    SampleFormat format = SampleFormat::F32;
};

// The device of that name, or the default one when the name is empty or no longer
// exists; the side's error texts when there is none or its configuration is unusable.
Result<ChosenDevice> choose_device(const StreamSide& side, const std::string& name);

// Opens the stream on the chosen device with `audio`, the instance it was chosen with (its
// owner may have taken it over), hands the buffer size the library granted to `prepare`
// (the callback may run as soon as the stream starts) and starts it. The side's error text
// when it cannot, with the stream closed again.
ErrorText open_and_start(RtAudio& audio, const ChosenDevice& device, const StreamSide& side,
                         RtAudioCallback callback, void* user_data,
                         const std::function<void(unsigned frames)>& prepare = {});

} // namespace velkor
