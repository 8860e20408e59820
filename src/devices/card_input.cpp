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

std::string library_error(const std::exception& e) {
    return e.what();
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
    constexpr const char* kNoDevice = "Nessuna scheda audio di ingresso";
    auto stream = std::make_unique<CaptureStream>();
    std::string error;
    stream->audio = make_quiet_rtaudio(error);
    if (!stream->audio) return Result<CardInput>::failure(kNoDevice);
    RtAudio& audio = *stream->audio;

    const std::optional<FoundDevice> device =
        pick_device(audio, enumerate_devices(audio), name, Direction::Capture);
    if (!device) return Result<CardInput>::failure(kNoDevice);
    if (!device->readable || device->info.preferredSampleRate == 0)
        return Result<CardInput>::failure("Ingresso: device configuration unavailable");

    const std::vector<SampleFormat> formats = native_formats(device->info.nativeFormats);
    const std::optional<SampleFormat> format = choose_format(formats, kCaptureFormats);
    if (!format) return Result<CardInput>::failure("Ingresso: device reports no sample format");
    if (!capture_format_supported(*format))
        return Result<CardInput>::failure("Formato audio non supportato: " +
                                          std::string(short_name(*format)));

    const unsigned channels = device->info.inputChannels;
    const unsigned rate = device->info.preferredSampleRate;
    stream->layout = CaptureLayout{*format, channels, channel};

    RtAudio::StreamParameters parameters;
    parameters.deviceId = device->id;
    parameters.nChannels = channels;
    RtAudio::StreamOptions options;
    options.streamName = "VELKOR";
    unsigned frames = kStreamBufferFrames;
    try {
        audio.openStream(nullptr, &parameters, to_rtaudio_format(*format), rate, &frames,
                         capture_callback, stream.get(), &options, discard_stream_error);
    } catch (const std::exception& e) {
        return Result<CardInput>::failure("Ingresso: " + library_error(e));
    }
    if (!audio.isStreamOpen()) return Result<CardInput>::failure("Ingresso: stream not opened");

    if (frames == 0) frames = kStreamBufferFrames;
    stream->queue = std::make_unique<BlockQueue>(
        block_queue_slots(static_cast<float>(rate), frames, kBlockQueueSeconds), frames);

    StreamErrorCapture start_error;
    try {
        audio.startStream();
    } catch (const std::exception& e) {
        return Result<CardInput>::failure("Ingresso: " + library_error(e));
    }
    if (!audio.isStreamRunning())
        return Result<CardInput>::failure(
            "Ingresso: " + (start_error.text.empty() ? "stream not started" : start_error.text));

    CardInput input;
    input.stream = std::move(stream);
    input.name = device->info.name;
    input.rate = static_cast<float>(rate);
    return Result<CardInput>::success(std::move(input));
}

} // namespace velkor
