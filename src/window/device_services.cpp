// The sound card and monitor output as the application's services.
#include "window/device_services.h"

#include "devices/audio_devices.h"

namespace velkor {

namespace {

// A capture stream seen as a source: its blocks are moved out on the frame's thread.
struct DeviceLiveInput : LiveInput {
    CardInput card;

    explicit DeviceLiveInput(CardInput input) : card(std::move(input)) {}
    const std::string& device_name() const override { return card.name; }
    float sample_rate() const override { return card.rate; }
    void drain(std::vector<float>& out) override {
        card.blocks().drain([&](std::span<const float> block) {
            out.insert(out.end(), block.begin(), block.end());
        });
    }
};

} // namespace

void install_device_services(AppServices& services) {
    services.list_devices = [] {
        const DeviceNames names = list_devices();
        return DeviceLists{names.capture, names.playback};
    };
    services.open_input = [](const std::string& name, uint8_t channel) {
        Result<CardInput> card = open_input(name, input_channel_from_setting(channel));
        if (!card.ok()) return Result<std::unique_ptr<LiveInput>>::failure(card.error);
        return Result<std::unique_ptr<LiveInput>>::success(
            std::make_unique<DeviceLiveInput>(std::move(*card.value)));
    };
    services.open_output = [](const std::string& name) { return open_output(name); };
}

} // namespace velkor
