// The SDR dialog's choices and the live band's frames: opening, reading, losing and
// opening again.
#include "app/sdr_receiver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/error_text.h"
#include "engine/iq_skim.h"

namespace velkor {

namespace {

// The band's channels are decoded on two threads, as a recording's are.
constexpr size_t kSdrSkimThreads = 2;

// Why the device is not running, in the status line, until it is opened again when due.
void fail(AppState& app, SdrInput& input, const Error& error, bool lost = false) {
    input.failure = error;
    input.lost = lost;
    input.retry_at = app.services.now() + kSdrRetryPeriod;
    set_status(app, sdr_failure_text(app, input));
}

void name_source(AppState& app, const SdrInput& input) {
    char rate[32] = "";
    if (input.reception && input.reception->source)
        std::snprintf(rate, sizeof rate, " (%.0f Hz)", input.reception->source->rate_hz());
    app.source_label = "SDR: " + input.device_label + rate;
}

// Opening a device can take a while (a USB tuner's start, a network SDR's answer): it runs
// on a thread of its own, and the frames go on meanwhile.
void begin_opening(const AppState& app, SdrInput& input) {
    input.opening =
        std::async(std::launch::async, [open = app.services.open_sdr, settings = input.settings] {
            return open(settings);
        });
}

void take_opened(AppState& app, SdrInput& input, Result<std::unique_ptr<IqSource>> opened) {
    if (!opened.ok()) return fail(app, input, opened.error);
    if (const ErrorText unfit = unfit_iq_rate((*opened.value)->rate_hz()))
        return fail(app, input, *unfit);
    // A new band each time: the last one's channels ended when the device was lost.
    input.reception =
        std::make_unique<IqReception>(std::move(*opened.value), band_skim_options(app.settings),
                                      input.settings.center_hz, kSdrSkimThreads);
    check_calls_by_spot_rules(*input.reception, app.spot_feed, app.settings, app.services.utc_now);
    input.failure.reset();
    input.lost = false;
    name_source(app, input);
}

} // namespace

void search_sdr_devices(SdrDeviceSearch& search, const AppServices& services) {
    if (search.searching()) return;
    search.pending = std::async(std::launch::async, services.find_sdr_devices);
}

void follow_sdr_search(SdrDeviceSearch& search) {
    if (!search.searching() ||
        search.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    search.found = search.pending.get();
    search.searched = true;
}

const SdrDeviceInfo* sdr_device_named(const SdrDeviceSearch& search, std::string_view arguments) {
    const auto found =
        std::find_if(search.found.begin(), search.found.end(),
                     [&](const SdrDeviceInfo& device) { return device.arguments == arguments; });
    return found == search.found.end() ? nullptr : &*found;
}

std::vector<double> skimmable_rates(const SdrDeviceInfo& device) {
    std::vector<double> rates;
    for (const double rate : device.rates_hz)
        if (!unfit_iq_rate(rate)) rates.push_back(rate);
    return rates;
}

void choose_sdr_device(Settings& settings, const SdrDeviceInfo& device) {
    settings.sdr_device = device.arguments;
    const std::vector<double> rates = skimmable_rates(device);
    if (rates.empty()) return;
    const double wanted = settings.sdr_rate_hz;
    const double nearest = *std::min_element(rates.begin(), rates.end(), [&](double a, double b) {
        return std::fabs(a - wanted) < std::fabs(b - wanted);
    });
    settings.sdr_rate_hz = static_cast<uint32_t>(std::lround(nearest));
}

std::optional<Text> sdr_settings_problem(const Settings& settings) {
    if (settings.sdr_device.find_first_not_of(' ') == std::string::npos)
        return Text::SdrNoDeviceChosen;
    if (!(settings.sdr_center_khz > 0.0f)) return Text::SdrNoCentre;
    if (unfit_iq_rate(settings.sdr_rate_hz)) return Text::SdrRateTooLow;
    return std::nullopt;
}

SdrSettings sdr_settings_from(const Settings& settings) {
    SdrSettings sdr;
    sdr.arguments = settings.sdr_device;
    sdr.center_hz = static_cast<double>(settings.sdr_center_khz) * 1000.0;
    sdr.rate_hz = settings.sdr_rate_hz;
    if (!settings.sdr_auto_gain) sdr.gain_db = settings.sdr_gain_db;
    return sdr;
}

void start_sdr(AppState& app, std::string device_label) {
    SdrInput input;
    input.settings = sdr_settings_from(app.settings);
    input.device_label = device_label.empty() ? input.settings.arguments : std::move(device_label);
    // The old source goes first: the device may be the one it holds.
    app.source = IdleSource{};
    app.source = std::move(input);
    SdrInput& started = std::get<SdrInput>(app.source);
    name_source(app, started);
    app.pacing.restart(app.services.now());
    app.pacing.running = true;
    begin_opening(app, started);
}

void pump_sdr(AppState& app, SdrInput& input) {
    if (input.opening.valid()) {
        if (input.opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        take_opened(app, input, input.opening.get());
    }
    IqReception* reception = input.reception.get();
    if (reception == nullptr || reception->source == nullptr) {
        if (app.services.now() >= input.retry_at) begin_opening(app, input);
        return;
    }
    const Result<SourceRead> read = receive_iq(*reception, app.pacing, app.services.now());
    hear_main_channel(app, *reception);
    if (read.ok()) return;
    // The band stays in view, its channels' last characters out, until the device is back.
    finish_main_channel(app, *reception);
    input.earlier_overruns += reception->source->overruns();
    reception->source.reset();
    name_source(app, input);
    fail(app, input, read.error, true);
}

std::string sdr_failure_text(const AppState& app, const SdrInput& input) {
    if (!input.failure) return {};
    return (input.lost ? tr(app, Text::SdrLost) : std::string()) + error_text(app, *input.failure) +
           tr(app, Text::SdrTryingAgain);
}

} // namespace velkor
