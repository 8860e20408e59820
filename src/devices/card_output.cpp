// The monitor's playback stream: the engine's blocks go through the locked monitor queue
// to a callback that fills each device buffer from it.
#include <exception>

#include "audio/monitor_queue.h"
#include "audio/playback_fill.h"
#include "devices/audio_devices.h"
#include "devices/device_stream.h"
#include "devices/rtaudio_host.h"

namespace velkor {

namespace {

// What the playback callback sees.
struct PlaybackState {
    // The meeting point of the two sides: push_monitor adds to it and the playback callback takes
    // from it, so it must outlive the stream.
    MonitorQueue queue;
    SampleFormat format;
    unsigned channels;

    PlaybackState(float rate, SampleFormat f, unsigned c) : queue(rate), format(f), channels(c) {}
};

class CardOutput final : public OutputSink {
public:
    CardOutput(std::unique_ptr<RtAudio> audio, std::unique_ptr<PlaybackState> state, float rate)
        : audio_(std::move(audio)), state_(std::move(state)), feed_(rate) {}
    // The body runs before any member is destroyed. Without it state_ would go before audio_,
    // being declared after it, and the callback could still be reading the queue.
    ~CardOutput() override { close_stream(*audio_); } // before the queue goes

    void push_monitor(std::span<const float> samples) override {
        // The qualification is needed: inside this class the plain name finds the member, which
        // hides the free function.
        velkor::push_monitor(state_->queue, feed_, samples);
    }

private:
    std::unique_ptr<RtAudio> audio_;
    std::unique_ptr<PlaybackState> state_;
    // Kept out of PlaybackState because only the pushing side uses it; the callback never sees it.
    MonitorFeed feed_;
};

int playback_callback(void* output, void*, unsigned frames, double, RtAudioStreamStatus,
                      void* user) {
    // The same pointer that open_output passed as user data. Moving the unique_ptr into CardOutput
    // later changes the owner, not the address.
    auto* state = static_cast<PlaybackState*>(user);
    if (output != nullptr)
        fill_playback(state->queue, state->format, state->channels, output, frames);
    return 0;
}

} // namespace

Result<std::unique_ptr<OutputSink>> open_output(const std::string& name) {
    using Opened = Result<std::unique_ptr<OutputSink>>;
    static constexpr StreamSide kPlayback{Direction::Playback,
                                          ErrorKind::NoOutputDevice,
                                          ErrorKind::OutputDevice,
                                          ErrorKind::OutputConfigurationUnavailable,
                                          ErrorKind::OutputWithoutSampleFormat,
                                          kPlaybackFormats,
                                          playback_format_supported};
    Result<ChosenDevice> chosen = choose_device(kPlayback, name);
    if (!chosen.ok()) return Opened::failure(chosen.error);
    ChosenDevice& device = *chosen.value;

    const float rate = static_cast<float>(device.rate);
    auto state = std::make_unique<PlaybackState>(rate, device.format, device.channels);
    // No prepare step is given: the queue is built from the rate alone, so the state is complete
    // before the stream opens. On failure no stream is left open, and the state can be destroyed
    // on return.
    if (const ErrorText error =
            open_and_start(*device.audio, device, kPlayback, playback_callback, state.get()))
        return Opened::failure(*error);
    // The callback may already be running here. Only the two owning pointers move, so what it
    // reads stays in place.
    return Opened::success(
        std::make_unique<CardOutput>(std::move(device.audio), std::move(state), rate));
}

} // namespace velkor
