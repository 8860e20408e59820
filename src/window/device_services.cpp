// The sound card and monitor output as the application's services.
#include "window/device_services.h"

#include "devices/audio_devices.h"
#include "devices/card_source.h"

namespace velkor {

void install_device_services(AppServices& services) {
    services.list_devices = [] {
        const DeviceNames names = list_devices();
        return DeviceLists{names.capture, names.playback};
    };
    services.open_input = [](const std::string& name, uint8_t channel) {
        Result<CardInput> card = open_input(name, input_channel_from_setting(channel));
        if (!card.ok()) return Result<LiveSource>::failure(card.error);
        std::string device_name = card.value->name;
        const float device_rate_hz = card.value->rate;
        return Result<LiveSource>::success({std::make_unique<CardSource>(std::move(*card.value)),
                                            std::move(device_name), device_rate_hz});
    };
    services.open_output = [](const std::string& name) { return open_output(name); };
}

} // namespace velkor
