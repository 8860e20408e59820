// The sound card, the monitor output and the SDRs as the application's services.
#include "window/device_services.h"

#include "devices/audio_devices.h"
#include "devices/card_source.h"
#include "devices/sdr_source.h"

namespace velkor {

// Fills the service table with functions that reach the real devices. The application calls them
// through this table and gets its own types back: an opened card or SDR is moved to the heap
// behind an interface pointer, and a failed opening passes its error on. The lambdas capture
// nothing, so they do not depend on the table's lifetime.
void install_device_services(AppServices& services) {
    services.list_devices = [] {
        const DeviceNames names = list_devices();
        return DeviceLists{names.capture, names.playback};
    };
    services.open_input = [](const std::string& name, uint8_t channel) {
        Result<CardInput> card = open_input(name, input_channel_from_setting(channel));
        if (!card.ok()) return Result<LiveSource>::failure(card.error);
        // Name and rate are taken out first, because the card is moved from in the return below.
        std::string device_name = card.value->name;
        const float device_rate_hz = card.value->rate;
        return Result<LiveSource>::success({std::make_unique<CardSource>(std::move(*card.value)),
                                            std::move(device_name), device_rate_hz});
    };
    services.open_output = [](const std::string& name) { return open_output(name); };
    services.find_sdr_devices = [] { return find_sdr_devices(); };
    services.open_sdr = [](const SdrSettings& settings) {
        using Opened = Result<std::unique_ptr<IqSource>>;
        Result<SdrSource> sdr = open_sdr_source(settings);
        if (!sdr.ok()) return Opened::failure(sdr.error);
        return Opened::success(std::make_unique<SdrSource>(std::move(*sdr.value)));
    };
}

} // namespace velkor
