// Choosing a device, its format and rate, then opening and starting its stream.
#include "devices/device_stream.h"

#include <optional>
#include <vector>

namespace velkor {

Result<ChosenDevice> choose_device(const StreamSide& side, const std::string& name) {
    using Chosen = Result<ChosenDevice>;
    std::string error;
    std::unique_ptr<RtAudio> audio = make_quiet_rtaudio(error);
    // The library's text in `error` is dropped: a library that cannot start is reported just like
    // a missing device.
    if (!audio) return Chosen::failure(side.no_device);

    const std::optional<FoundDevice> device =
        pick_device(*audio, enumerate_devices(*audio), name, side.direction);
    if (!device) return Chosen::failure(side.no_device);
    // A preferred rate of 0 counts as an unusable configuration, since the stream is opened at
    // exactly that rate.
    if (!device->readable || device->info.preferredSampleRate == 0)
        return Chosen::failure(side.configuration_unavailable);

    // Two different failures follow: no format could be chosen at all, or one was chosen that this
    // side cannot handle. Only the second carries the format's short name.
    const std::vector<SampleFormat> formats = native_formats(device->info.nativeFormats);
    const std::optional<SampleFormat> format = choose_format(formats, side.formats);
    if (!format) return Chosen::failure(side.without_sample_format);
    if (!side.format_supported(*format))
        return Chosen::failure(ErrorKind::UnsupportedAudioFormat, std::string(short_name(*format)));

    ChosenDevice chosen;
    // The instance travels with the id, because the id was obtained from this instance's
    // enumeration and open_and_start must use the two together.
    chosen.audio = std::move(audio);
    chosen.id = device->id;
    chosen.name = device->info.name;
    chosen.channels = side.direction == Direction::Capture ? device->info.inputChannels
                                                           : device->info.outputChannels;
    chosen.rate = device->info.preferredSampleRate;
    chosen.format = *format;
    return Chosen::success(std::move(chosen));
}

ErrorText open_and_start(RtAudio& audio, const ChosenDevice& device, const StreamSide& side,
                         RtAudioCallback callback, void* user_data,
                         const std::function<void(unsigned frames)>& prepare) {
    // Not const: `frames` goes in as the 1024 asked for and open_stream overwrites it with the
    // size granted.
    StreamRequest request{side.direction, device.id,           device.channels, device.format,
                          device.rate,    kStreamBufferFrames, callback,        user_data};
    if (const auto error = open_stream(audio, request)) return Error{side.device_error, *error};
    // The one point where the buffer size is known and the callback is not yet running. An empty
    // function tests false and is skipped.
    if (prepare) prepare(request.frames);
    if (const auto error = start_stream(audio)) {
        // A stream that opened but did not start is closed here, so after any failure the caller
        // may free the callback's user data.
        close_stream(audio);
        return Error{side.device_error, *error};
    }
    return std::nullopt;
}

} // namespace velkor
