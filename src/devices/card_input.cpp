// The capture stream: the device's own configuration, and a callback that converts every
// buffer into the block queue without locks or allocation.
#include <exception>

#include "audio/capture_conversion.h"
#include "devices/audio_devices.h"
#include "devices/rtaudio_host.h"

namespace velkor {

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
    if (input != nullptr) send_capture(*stream->queue, input, stream->layout, frames);
    return 0;
}

} // namespace

CardInput::CardInput() = default;
CardInput::CardInput(CardInput&&) noexcept = default;
CardInput& CardInput::operator=(CardInput&&) noexcept = default;
CardInput::~CardInput() = default;

BlockQueue& CardInput::blocks() {
    return *stream->queue;
}

Result<CardInput> open_input(const std::string& name, InputChannel channel) {
    auto stream = std::make_unique<CaptureStream>();
    std::string error;
    stream->audio = make_quiet_rtaudio(error);
    if (!stream->audio) return Result<CardInput>::failure(ErrorKind::NoInputDevice);
    RtAudio& audio = *stream->audio;

    const std::optional<FoundDevice> device =
        pick_device(audio, enumerate_devices(audio), name, Direction::Capture);
    if (!device) return Result<CardInput>::failure(ErrorKind::NoInputDevice);
    if (!device->readable || device->info.preferredSampleRate == 0)
        return Result<CardInput>::failure(ErrorKind::InputConfigurationUnavailable);

    const std::vector<SampleFormat> formats = native_formats(device->info.nativeFormats);
    const std::optional<SampleFormat> format = choose_format(formats, kCaptureFormats);
    if (!format) return Result<CardInput>::failure(ErrorKind::InputWithoutSampleFormat);
    if (!capture_format_supported(*format))
        return Result<CardInput>::failure(ErrorKind::UnsupportedAudioFormat,
                                          std::string(short_name(*format)));

    const unsigned channels = device->info.inputChannels;
    const unsigned rate = device->info.preferredSampleRate;
    stream->layout = CaptureLayout{*format, channels, channel};

    StreamRequest request{Direction::Capture,  device->id,       channels,    *format, rate,
                          kStreamBufferFrames, capture_callback, stream.get()};
    if (const auto error = open_stream(audio, request))
        return Result<CardInput>::failure(ErrorKind::InputDevice, *error);
    stream->queue = std::make_unique<BlockQueue>(
        block_queue_slots(static_cast<float>(rate), request.frames, kBlockQueueSeconds),
        request.frames);
    if (const auto error = start_stream(audio))
        return Result<CardInput>::failure(ErrorKind::InputDevice, *error);

    CardInput input;
    input.stream = std::move(stream);
    input.name = device->info.name;
    input.rate = static_cast<float>(rate);
    return Result<CardInput>::success(std::move(input));
}

} // namespace velkor
