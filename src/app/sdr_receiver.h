// A live SDR in the window: the dialog's choices (the devices found, the rates a device
// offers, what keeps Start from working), starting the device from the settings, and each
// frame's reading of it with a retry after a failure.
#pragma once

#include <future>
#include <optional>
#include <vector>

#include "app/app_state.h"

namespace velkor {

// The devices the SDR library finds, looked for on a thread so the window keeps drawing.
struct SdrDeviceSearch {
    std::future<std::vector<SdrDeviceInfo>> pending;
    std::vector<SdrDeviceInfo> found;
    bool searched = false; // a search has ended at least once

    bool searching() const { return pending.valid(); }
};

// Starts a search unless one is running; the devices found so far stay until it ends.
void search_sdr_devices(SdrDeviceSearch& search, const AppServices& services);
// Takes the search's result once it is there.
void follow_sdr_search(SdrDeviceSearch& search);

// The device found whose arguments are `arguments`, or none.
const SdrDeviceInfo* sdr_device_named(const SdrDeviceSearch& search, std::string_view arguments);
// The rates of a device that the band can be skimmed at, lowest first.
std::vector<double> skimmable_rates(const SdrDeviceInfo& device);
// Chooses a device: its arguments, and a rate it offers (the one chosen before if it is
// among them, else the one nearest it).
void choose_sdr_device(Settings& settings, const SdrDeviceInfo& device);

// Why the settings cannot start an SDR, or none.
std::optional<Text> sdr_settings_problem(const Settings& settings);
SdrSettings sdr_settings_from(const Settings& settings);

// Switches to the SDR of the settings and begins opening it (the next frames take it once it
// is open); a device that does not open is shown in the status line and tried again every
// kSdrRetryPeriod. `device_label` names it there.
void start_sdr(AppState& app, std::string device_label);
// The SDR's frame: skims what arrived; after a failure, opens the device again when due.
void pump_sdr(AppState& app, SdrInput& input);
// Why the SDR is not running and that it is tried again, as the status line and the dialog
// say it; empty while it runs.
std::string sdr_failure_text(const AppState& app, const SdrInput& input);

} // namespace velkor
