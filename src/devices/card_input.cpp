// The capture stream: the device's own configuration, and a callback that converts every
// buffer into the block queue without locks or allocation.
#include <exception>

#include "audio/capture_conversion.h"
#include "devices/audio_devices.h"
#include "devices/device_stream.h"
#include "devices/rtaudio_host.h"

namespace velkor {

// Lives on the heap, so the pointer handed to the callback as user data stays good while the
// CardInput that owns it is moved. Members are destroyed in reverse order, the queue before the
// audio, so only closing the stream in the destructor body keeps a running callback off a dead
// queue.
struct CaptureStream {
    std::unique_ptr<RtAudio> audio;
    CaptureLayout layout;
    std::unique_ptr<BlockQueue> queue; // made once the buffer size is known

    ~CaptureStream() {
        if (audio) close_stream(*audio); // the callback must be done before the queue goes
    }
};

namespace {

int capture_callback(void*, void* input, unsigned frames, double, RtAudioStreamStatus, void* user) {
    auto* stream = static_cast<CaptureStream*>(user);
    // The queue is used without a null check because open_input makes it before the stream starts.
    if (input != nullptr) send_capture(*stream->queue, input, stream->layout, frames);
    // Zero tells RtAudio to keep the stream running.
    return 0;
}

} // namespace

// These are defaulted here, below the full definition of CaptureStream, because destroying or
// replacing the held stream needs the complete type.
CardInput::CardInput() = default;
CardInput::CardInput(CardInput&&) noexcept = default;
CardInput& CardInput::operator=(CardInput&&) noexcept = default;
CardInput::~CardInput() = default;

// Needs an opened input: one that is default-constructed or moved from holds no stream to
// dereference.
BlockQueue& CardInput::blocks() {
    return *stream->queue;
}

Result<CardInput> open_input(const std::string& name, InputChannel channel) {
    static constexpr StreamSide kCapture{Direction::Capture,
                                         ErrorKind::NoInputDevice,
                                         ErrorKind::InputDevice,
                                         ErrorKind::InputConfigurationUnavailable,
                                         ErrorKind::InputWithoutSampleFormat,
                                         kCaptureFormats,
                                         capture_format_supported};
    Result<ChosenDevice> chosen = choose_device(kCapture, name);
    if (!chosen.ok()) return Result<CardInput>::failure(chosen.error);
    ChosenDevice& device = *chosen.value;

    auto stream = std::make_unique<CaptureStream>();
    stream->audio = std::move(device.audio); // closed by the stream before its queue goes
    stream->layout = CaptureLayout{device.format, device.channels, channel};
    const float rate = static_cast<float>(device.rate);
    // Run by open_and_start between opening and starting, with the granted buffer size. It refers
    // to the local `stream`, which is therefore moved into the result only after that call.
    const auto make_queue = [&stream, rate](unsigned frames) {
        stream->queue = std::make_unique<BlockQueue>(
            block_queue_slots(rate, frames, kBlockQueueSeconds), frames);
    };
    if (const ErrorText error = open_and_start(*stream->audio, device, kCapture, capture_callback,
                                               stream.get(), make_queue))
        return Result<CardInput>::failure(*error);

    CardInput input;
    input.stream = std::move(stream);
    // The name of the device really opened, which differs from the one asked for when the choice
    // fell back to the default.
    input.name = device.name;
    input.rate = rate;
    return Result<CardInput>::success(std::move(input));
}

} // namespace velkor
