// The audio library's calls wrapped so that its exceptions and messages stay inside.
#include "devices/rtaudio_host.h"

#include <exception>
#include <mutex>

#if defined(__linux__)
#include <alsa/asoundlib.h>
#endif

namespace velkor {

namespace {

#if defined(__linux__)
// ALSA reports its own troubles on the terminal unless a handler takes them.
void silent_alsa_handler(const char*, int, const char*, int, const char*, ...) {}
#endif

void silence_system_audio_messages() {
    // The ALSA handler is global to the process, so it is installed once, even if several threads
    // make instances at the same moment.
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__linux__)
        snd_lib_error_set_handler(silent_alsa_handler);
#endif
    });
}

RtAudio::Api system_api() {
#if defined(_WIN32)
    return RtAudio::WINDOWS_WASAPI;
#else
    return RtAudio::LINUX_PULSE;
#endif
}

// One pointer per thread: a StreamErrorCapture on the thread that starts a stream does not pick up
// errors raised on another. Null means that errors are dropped.
thread_local std::string* error_sink = nullptr;

} // namespace

// `error` is written only on failure. No exception leaves this function from the library's
// constructor, so callers test for null alone.
std::unique_ptr<RtAudio> make_quiet_rtaudio(std::string& error) {
    silence_system_audio_messages();
    try {
        auto audio = std::make_unique<RtAudio>(system_api());
        audio->showWarnings(false);
        return audio;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "audio library failure";
    }
    return nullptr;
}

std::vector<FoundDevice> enumerate_devices(RtAudio& audio) {
    std::vector<FoundDevice> devices;
    try {
        const unsigned count = audio.getDeviceCount();
        for (unsigned id = 0; id < count; ++id) {
            // The inner try keeps a failure local to one device: if the second of three throws,
            // the first and third are still listed.
            try {
                // The id is stored because skipped devices shift the list: when id 1 has no name,
                // id 2 sits at position 1. A device that has a name but was not probed stays
                // listed as unreadable, and choose_device refuses it if it is picked.
                FoundDevice device{id, audio.getDeviceInfo(id), false};
                if (device.info.name.empty()) continue;
                device.readable = device.info.probed;
                devices.push_back(std::move(device));
            } catch (...) {
                // A device whose name cannot be read is passed over.
            }
        }
    } catch (...) {
        devices.clear();
    }
    return devices;
}

std::optional<FoundDevice> pick_device(RtAudio& audio, const std::vector<FoundDevice>& devices,
                                       const std::string& name, Direction direction) {
    const auto has_direction = [direction](const RtAudio::DeviceInfo& info) {
        return direction == Direction::Capture ? info.inputChannels > 0 : info.outputChannels > 0;
    };
    // The first of three attempts. When two devices share a name, the first with channels in the
    // wanted direction wins; an unknown name falls through to the defaults instead of failing.
    if (!name.empty())
        for (const FoundDevice& device : devices)
            if (device.info.name == name && has_direction(device.info)) return device;

    for (const FoundDevice& device : devices) {
        const bool is_default = direction == Direction::Capture ? device.info.isDefaultInput
                                                                : device.info.isDefaultOutput;
        if (is_default && has_direction(device.info)) return device;
    }
    // Reached when no listed device carries a usable default flag. The library's answer is looked
    // up in the list and its direction tested again, so an id that was skipped, or that has no
    // channels this way, gives nothing.
    try {
        const unsigned id = direction == Direction::Capture ? audio.getDefaultInputDevice()
                                                            : audio.getDefaultOutputDevice();
        for (const FoundDevice& device : devices)
            if (device.id == id && has_direction(device.info)) return device;
    } catch (...) {
    }
    return std::nullopt;
}

std::vector<SampleFormat> native_formats(RtAudioFormat mask) {
    // Widest first, so that a device without any usable format is named by its best one.
    struct Pair {
        RtAudioFormat bit;
        SampleFormat format;
    };
    static constexpr Pair pairs[] = {
        {RTAUDIO_FLOAT32, SampleFormat::F32}, {RTAUDIO_SINT32, SampleFormat::I32},
        {RTAUDIO_SINT16, SampleFormat::I16},  {RTAUDIO_FLOAT64, SampleFormat::F64},
        {RTAUDIO_SINT24, SampleFormat::I24},  {RTAUDIO_SINT8, SampleFormat::I8},
    };
    std::vector<SampleFormat> formats;
    // The result follows the order of the table, not of the bits: a mask of SINT16 and FLOAT32
    // gives F32, then I16. A mask with none of these bits gives an empty list.
    for (const Pair& pair : pairs)
        if (mask & pair.bit) formats.push_back(pair.format);
    return formats;
}

RtAudioFormat to_rtaudio_format(SampleFormat format) {
    switch (format) {
    case SampleFormat::I8:
        return RTAUDIO_SINT8;
    case SampleFormat::I16:
        return RTAUDIO_SINT16;
    case SampleFormat::I24:
        return RTAUDIO_SINT24;
    case SampleFormat::I32:
        return RTAUDIO_SINT32;
    case SampleFormat::F64:
        return RTAUDIO_FLOAT64;
    // Takes F32 and every format without a case of its own.
    default:
        return RTAUDIO_FLOAT32;
    }
}

AudioDeviceInfo to_device_info(const FoundDevice& device) {
    AudioDeviceInfo info;
    info.name = device.info.name;
    info.input_channels = device.info.inputChannels;
    info.output_channels = device.info.outputChannels;
    info.preferred_rate = device.info.preferredSampleRate;
    info.native_formats = native_formats(device.info.nativeFormats);
    info.is_default_input = device.info.isDefaultInput;
    info.is_default_output = device.info.isDefaultOutput;
    return info;
}

StreamErrorCapture::StreamErrorCapture() {
    // The sink points into this very object, which is why it cannot be copied. Keep to one per
    // thread at a time: the destructor clears the sink and does not restore an earlier one.
    error_sink = &text;
}
StreamErrorCapture::~StreamErrorCapture() {
    error_sink = nullptr;
}

void discard_stream_error(RtAudioError::Type type, const std::string& text) {
    // Errors of a running stream are dropped: a device that disappears just goes quiet.
    if (error_sink == nullptr) return;
    // Warnings must not fill the sink, or a harmless one would take the place of the error that
    // follows it.
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) return;
    // The first error is kept; later ones do not overwrite it.
    if (error_sink->empty()) *error_sink = text;
}

// Stopping and closing are guarded separately, so a failed abort does not prevent the close. Both
// ask for the state first, which makes a call on a stream that was never opened, or is already
// closed, do nothing.
void close_stream(RtAudio& audio) noexcept {
    try {
        // Aborting drops the output still buffered, where stopStream would wait for it to play
        // out.
        if (audio.isStreamRunning()) audio.abortStream();
    } catch (...) {
    }
    try {
        if (audio.isStreamOpen()) audio.closeStream();
    } catch (...) {
    }
}

std::vector<AudioDeviceInfo> describe_devices() {
    std::string ignored;
    std::unique_ptr<RtAudio> audio = make_quiet_rtaudio(ignored);
    std::vector<AudioDeviceInfo> infos;
    // Without a library instance the list is simply empty; the caller cannot tell this from a
    // machine with no devices.
    if (!audio) return infos;
    for (const FoundDevice& device : enumerate_devices(*audio))
        infos.push_back(to_device_info(device));
    return infos;
}

// A device with channels both ways appears in both lists. The names are those that pick_device
// later compares exactly.
DeviceNames list_devices() {
    DeviceNames names;
    for (const AudioDeviceInfo& info : describe_devices()) {
        if (info.input_channels > 0) names.capture.push_back(info.name);
        if (info.output_channels > 0) names.playback.push_back(info.name);
    }
    return names;
}

std::optional<std::string> open_stream(RtAudio& audio, StreamRequest& request) {
    RtAudio::StreamParameters parameters;
    parameters.deviceId = request.device_id;
    parameters.nChannels = request.channels;
    RtAudio::StreamOptions options;
    options.streamName = "VELKOR";
    const bool capture = request.direction == Direction::Capture;
    try {
        // RtAudio takes the output parameters first and the input second; the null one leaves that
        // direction unused. The granted buffer size comes back through `&request.frames`.
        audio.openStream(capture ? nullptr : &parameters, capture ? &parameters : nullptr,
                         to_rtaudio_format(request.format), request.rate, &request.frames,
                         request.callback, request.user_data, &options, discard_stream_error);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    // A call that returns without throwing is not taken as success: the stream's own state
    // decides.
    if (!audio.isStreamOpen()) return std::string("stream not opened");
    // Callers size their queues from this value, so a reported 0 is replaced by the 1024 frames
    // first asked for.
    if (request.frames == 0) request.frames = kStreamBufferFrames;
    return std::nullopt;
}

std::optional<std::string> start_stream(RtAudio& audio) {
    // Must exist before startStream: with an error callback set, the library hands its errors to
    // that callback instead of throwing, and this is what keeps their text.
    StreamErrorCapture start_error;
    try {
        audio.startStream();
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    // The running state decides, so an error captured from a stream that runs all the same is
    // ignored. The fixed text serves when the library gave no reason.
    if (!audio.isStreamRunning())
        return start_error.text.empty() ? std::string("stream not started") : start_error.text;
    return std::nullopt;
}

} // namespace velkor
