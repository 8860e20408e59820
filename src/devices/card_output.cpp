// The monitor's playback stream: the engine's blocks go through the locked monitor queue
// to a callback that fills each device buffer from it.
#include <exception>

#include "audio/monitor_queue.h"
#include "audio/playback_fill.h"
#include "devices/audio_devices.h"
#include "devices/rtaudio_host.h"

namespace velkor {

namespace {

// What the playback callback sees.
struct PlaybackState {
    MonitorQueue queue;
    SampleFormat format;
    unsigned channels;

    PlaybackState(float rate, SampleFormat f, unsigned c) : queue(rate), format(f), channels(c) {}
};

class CardOutput final : public OutputSink {
public:
    CardOutput(std::unique_ptr<RtAudio> audio, std::unique_ptr<PlaybackState> state, float rate)
        : audio_(std::move(audio)), state_(std::move(state)), feed_(rate) {}
    ~CardOutput() override { close_stream(*audio_); } // before the queue goes

    void push_monitor(std::span<const float> samples) override {
        velkor::push_monitor(state_->queue, feed_, samples);
    }

private:
    std::unique_ptr<RtAudio> audio_;
    std::unique_ptr<PlaybackState> state_;
    MonitorFeed feed_;
};

int playback_callback(void* output, void*, unsigned frames, double, RtAudioStreamStatus,
                      void* user) {
    auto* state = static_cast<PlaybackState*>(user);
    if (output != nullptr)
        fill_playback(state->queue, state->format, state->channels, output, frames);
    return 0;
}

} // namespace

Result<std::unique_ptr<OutputSink>> open_output(const std::string& name) {
    using Opened = Result<std::unique_ptr<OutputSink>>;
    std::string error;
    std::unique_ptr<RtAudio> audio = make_quiet_rtaudio(error);
    if (!audio) return Opened::failure(ErrorKind::NoOutputDevice);

    const std::optional<FoundDevice> device =
        pick_device(*audio, enumerate_devices(*audio), name, Direction::Playback);
    if (!device) return Opened::failure(ErrorKind::NoOutputDevice);
    if (!device->readable || device->info.preferredSampleRate == 0)
        return Opened::failure(ErrorKind::OutputConfigurationUnavailable);

    const std::vector<SampleFormat> formats = native_formats(device->info.nativeFormats);
    const std::optional<SampleFormat> format = choose_format(formats, kPlaybackFormats);
    if (!format) return Opened::failure(ErrorKind::OutputWithoutSampleFormat);
    if (!playback_format_supported(*format))
        return Opened::failure(ErrorKind::UnsupportedAudioFormat, std::string(short_name(*format)));

    const unsigned channels = device->info.outputChannels;
    const unsigned rate = device->info.preferredSampleRate;
    auto state = std::make_unique<PlaybackState>(static_cast<float>(rate), *format, channels);

    StreamRequest request{Direction::Playback, device->id,        channels,   *format, rate,
                          kStreamBufferFrames, playback_callback, state.get()};
    if (const auto error = open_stream(*audio, request))
        return Opened::failure(ErrorKind::OutputDevice, *error);
    if (const auto error = start_stream(*audio)) {
        close_stream(*audio);
        return Opened::failure(ErrorKind::OutputDevice, *error);
    }
    return Opened::success(
        std::make_unique<CardOutput>(std::move(audio), std::move(state), static_cast<float>(rate)));
}

} // namespace velkor
