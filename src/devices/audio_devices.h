// The sound card: device lists, the capture stream that feeds the decoder and the playback
// stream of the monitor. The audio library stays behind these functions; none of its
// exceptions or messages leave them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/block_queue.h"
#include "audio/capture_conversion.h"
#include "audio/output_sink.h"
#include "audio/sample_format.h"
#include "base/result.h"

namespace velkor {

// What the library reports about one device.
struct AudioDeviceInfo {
    std::string name;
    unsigned input_channels = 0;
    unsigned output_channels = 0;
    unsigned preferred_rate = 0; // Hz
    std::vector<SampleFormat> native_formats;
    bool is_default_input = false;
    bool is_default_output = false;
};

// Every device whose name can be read, in the library's order; empty when enumeration
// fails (no sound server, no devices).
std::vector<AudioDeviceInfo> describe_devices();

struct DeviceNames {
    std::vector<std::string> capture;
    std::vector<std::string> playback;
};

// The names of the capture devices and, separately, of the playback devices.
DeviceNames list_devices();

struct CaptureStream; // the library's stream and the callback's state

// An open capture stream: destroying it stops the stream and its thread.
struct CardInput {
    std::unique_ptr<CaptureStream> stream;
    std::string name;  // empty when the library could not report it
    float rate = 0.0f; // Hz

    // The receiving end of the blocks the capture callback sends.
    BlockQueue& blocks();

    CardInput();
    CardInput(CardInput&&) noexcept;
    CardInput& operator=(CardInput&&) noexcept;
    ~CardInput();
};

// Opens the capture device of that name, or the default one when the name is empty or no
// longer exists, with its own channel count, rate and sample format. Errors: NoInputDevice,
// InputDevice with the library's text, UnsupportedAudioFormat with the format's name, and
// the input kinds of an unusable device.
Result<CardInput> open_input(const std::string& name, InputChannel channel);

// Opens the playback device of that name, or the default one, as the engine's monitor
// output. Errors: NoOutputDevice, OutputDevice with the library's text,
// UnsupportedAudioFormat with the format's name, and the output kinds of an unusable device.
Result<std::unique_ptr<OutputSink>> open_output(const std::string& name);

} // namespace velkor
