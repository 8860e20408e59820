// The audio library as the device layer uses it: a quiet instance on the system's audio
// service, device enumeration without exceptions, and errors turned into text.
#pragma once

#include <RtAudio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sample_format.h"
#include "base/result.h"
#include "devices/audio_devices.h"

namespace velkor {

// An instance that prints nothing: library warnings and ALSA messages are silenced.
// Null, with the reason in `error`, when the library cannot start.
std::unique_ptr<RtAudio> make_quiet_rtaudio(std::string& error);

struct FoundDevice {
    unsigned id = 0;
    RtAudio::DeviceInfo info;
    bool readable = false; // the library could report its configuration
};

// Every device whose name can be read; empty when enumeration fails.
std::vector<FoundDevice> enumerate_devices(RtAudio& audio);

// Frames per device buffer. The library has no default of its own for the sound server
// (asking for 0 gives empty buffers), so both streams ask for about 20 ms at 48000 Hz.
constexpr unsigned kStreamBufferFrames = 1024;

enum class Direction { Capture, Playback };

// The first device of that direction whose name equals `name` exactly, else the system's
// default one; nothing when there is neither.
std::optional<FoundDevice> pick_device(RtAudio& audio, const std::vector<FoundDevice>& devices,
                                       const std::string& name, Direction direction);

std::vector<SampleFormat> native_formats(RtAudioFormat mask);
RtAudioFormat to_rtaudio_format(SampleFormat format);
AudioDeviceInfo to_device_info(const FoundDevice& device);

// While one lives on this thread, errors that the library hands to `discard_stream_error`
// are kept in `text`; on other threads (the streams' own) they are dropped.
struct StreamErrorCapture {
    std::string text;
    StreamErrorCapture();
    ~StreamErrorCapture();
    StreamErrorCapture(const StreamErrorCapture&) = delete;
    StreamErrorCapture& operator=(const StreamErrorCapture&) = delete;
};

// The error callback of every stream.
void discard_stream_error(RtAudioError::Type type, const std::string& text);

// Stops and closes the stream of `audio` if one is open; never throws.
void close_stream(RtAudio& audio) noexcept;

// What a stream is opened with; `frames` is the buffer size asked for, then the one granted.
struct StreamRequest {
    Direction direction = Direction::Capture;
    unsigned device_id = 0;
    unsigned channels = 0;
    SampleFormat format = SampleFormat::F32;
    unsigned rate = 0;
    unsigned frames = kStreamBufferFrames;
    RtAudioCallback callback = nullptr;
    void* user_data = nullptr;
};

// Opens the stream; the library's error text (without a prefix) when it cannot.
[[nodiscard]] std::optional<std::string> open_stream(RtAudio& audio, StreamRequest& request);
// Starts an open stream; the library's error text when it does not run.
[[nodiscard]] std::optional<std::string> start_stream(RtAudio& audio);

} // namespace velkor
