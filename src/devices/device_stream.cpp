// Choosing a device, its format and rate, then opening and starting its stream.
#include "devices/device_stream.h"

#include <optional>
#include <vector>

namespace velkor {

Result<ChosenDevice> choose_device(const StreamSide& side, const std::string& name) {
    using Chosen = Result<ChosenDevice>;
    const std::string prefix = side.error_prefix;
    std::string error;
    std::unique_ptr<RtAudio> audio = make_quiet_rtaudio(error);
    if (!audio) return Chosen::failure(side.no_device);

    const std::optional<FoundDevice> device =
        pick_device(*audio, enumerate_devices(*audio), name, side.direction);
    if (!device) return Chosen::failure(side.no_device);
    if (!device->readable || device->info.preferredSampleRate == 0)
        return Chosen::failure(prefix + "device configuration unavailable");

    const std::vector<SampleFormat> formats = native_formats(device->info.nativeFormats);
    const std::optional<SampleFormat> format = choose_format(formats, side.formats);
    if (!format) return Chosen::failure(prefix + "device reports no sample format");
    if (!side.format_supported(*format))
        return Chosen::failure("Formato audio non supportato: " + std::string(short_name(*format)));

    ChosenDevice chosen;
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
    StreamRequest request{side.direction, device.id,           device.channels, device.format,
                          device.rate,    kStreamBufferFrames, callback,        user_data};
    if (const ErrorText error = open_stream(audio, request)) return side.error_prefix + *error;
    if (prepare) prepare(request.frames);
    if (const ErrorText error = start_stream(audio)) {
        close_stream(audio);
        return side.error_prefix + *error;
    }
    return std::nullopt;
}

} // namespace velkor
