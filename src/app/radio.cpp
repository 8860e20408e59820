// The radio's dial for the application: follows the link the settings ask for, notes the
// radio frequency of each callsign heard and puts the dial's band into the QSO form.
#include "app/radio.h"

#include <cstdio>

#include "base/utf8.h"
#include "station/frequency_text.h"
#include "store/logbook.h"

namespace velkor {

namespace {

// What the status line shows of a host name and of the daemon's own text: enough to recognise
// them, never so much that the reason after them is pushed out of sight.
constexpr size_t kShownHostCharacters = 40;
constexpr size_t kShownDaemonCharacters = 40;
constexpr size_t kShownModeCharacters = 12;

std::string address_text(const RigAddress& address) {
    return printable_excerpt(address.host, kShownHostCharacters) + ":" +
           std::to_string(address.port);
}

// An empty band, as when there is no dial, leaves the form's band as it was.
void put_dial_band(AppState& app, std::string_view band) {
    if (band.empty()) return;
    app.qso_form.band = band;
}

} // namespace

void apply_rig_settings(AppState& app) {
    if (!app.settings.rig) {
        // Switching the radio off clears the address but keeps the link object, which is reused
        // when the radio is switched on again.
        if (app.rig_link) app.rig_link->set_address(std::nullopt);
        return;
    }
    if (!app.rig_link) app.rig_link = std::make_unique<RigLink>();
    app.rig_link->set_address(RigAddress{app.settings.rig_host, app.settings.rig_port});
}

void follow_rig(AppState& app) {
    const uint32_t refused_before = app.rig.refused.count;
    app.rig = app.rig_link ? app.rig_link->snapshot() : RigSnapshot{};
    const TuneRefusals& refused = app.rig.refused;
    if (refused.count > refused_before && refused.answer)
        set_status(app, tr(app, Text::RigRefusedDial) + khz_text(refused.dial_hz, 3) + " kHz: " +
                            error_text(app, Error{refused.answer->kind,
                                                  printable_excerpt(refused.answer->detail,
                                                                    kShownDaemonCharacters)}));
    const std::optional<RigDial> dial = rig_dial(app);
    note_heard_radio_frequencies(app.engine->heard(), dial, app.heard_radio_frequencies);
    const std::string band(dial ? band_of(dial->dial_hz) : std::string_view{});
    if (band != app.rig_band) put_dial_band(app, band);
    app.rig_band = band;
}

std::optional<RigDial> rig_dial(const AppState& app) {
    return connected_dial(app.rig, app.settings.cw_pitch_hz);
}

std::optional<RigDial> spots_dial(const AppState& app) {
    if (const IqReception* reception = iq_reception(app.source)) return band_dial(*reception);
    return spot_dial(rig_dial(app), app.settings.dial_khz);
}

namespace {

// The tone a station tuned with the radio is heard at: the radio's pitch in CW, else the
// operator's.
float tuned_tone_hz(const AppState& app, const RigDial& dial) {
    return static_cast<float>(dial.pitch_hz > 0.0 ? dial.pitch_hz : app.settings.cw_pitch_hz);
}

// In an I/Q band the main channel moves to the signal; the radio, when one is connected, to
// the signal's place on the band, so that both hear it at the same tone.
void tune_in_band(AppState& app, IqReception& reception, float offset_hz, float within_hz) {
    const std::optional<RigDial> dial = app.rig_link ? rig_dial(app) : std::nullopt;
    const float pitch_hz = dial ? tuned_tone_hz(app, *dial) : app.engine->rx_freq_hz();
    const float signal_hz = listen_at(reception, offset_hz, within_hz, pitch_hz);
    if (!dial) return;
    if (const std::optional<RigDial> band = band_dial(reception))
        app.rig_link->tune(dial_for_tone(*dial, rf_frequency_hz(*band, signal_hz), pitch_hz));
    app.engine->set_rx_freq(pitch_hz, true);
}

} // namespace

void tune_to_signal(AppState& app, float hz, std::optional<double> rf_hz, float within_hz) {
    if (IqReception* reception = iq_reception(app.source))
        return tune_in_band(app, *reception, hz, within_hz);
    const std::optional<RigDial> dial = rig_dial(app);
    if (!dial || !app.rig_link) {
        app.engine->set_rx_freq(hz, true);
        return;
    }
    const float tone_hz = tuned_tone_hz(app, *dial);
    app.rig_link->tune(dial_for_tone(*dial, rf_hz.value_or(rf_frequency_hz(*dial, hz)), tone_hz));
    app.engine->set_rx_freq(tone_hz, true);
}

void tune_to_heard(AppState& app, const HeardStation& station) {
    // A band's list holds its channels' rows, each at its signal's offset from the centre.
    if (iq_reception(app.source)) return tune_to_signal(app, station.frequency_hz);
    // Where the station was when heard: the dial may have moved since.
    const auto noted = app.heard_radio_frequencies.find(station.call);
    tune_to_signal(app, station.frequency_hz,
                   noted != app.heard_radio_frequencies.end() ? std::optional(noted->second.rf_hz)
                                                              : std::nullopt);
}

std::string receive_frequency_text(float audio_hz, const std::optional<RigDial>& dial) {
    if (dial) return khz_text(rf_frequency_hz(*dial, audio_hz), 3) + " kHz";
    char text[24];
    std::snprintf(text, sizeof text, "%.0f Hz", static_cast<double>(audio_hz));
    return text;
}

std::string shown_receive_frequency(const AppState& app) {
    if (const IqReception* reception = iq_reception(app.source)) {
        if (!reception->main) return "--";
        return receive_frequency_text(reception->main->offset_hz, band_dial(*reception));
    }
    return receive_frequency_text(app.engine->rx_freq_hz(), rig_dial(app));
}

std::string rig_status_text(const AppState& app) {
    const RigSnapshot& rig = app.rig;
    switch (rig.state) {
    case RigState::Off:
        return {};
    case RigState::Connecting:
        return tr(app, Text::RigConnecting) + address_text(rig.address);
    case RigState::Connected:
        return "Radio: " + khz_text(rig.dial_hz, 3) + " kHz " +
               printable_excerpt(rig.mode, kShownModeCharacters);
    case RigState::Lost: {
        std::string reason;
        if (rig.error)
            reason =
                error_text(app, Error{rig.error->kind, printable_excerpt(rig.error->detail,
                                                                         kShownDaemonCharacters)});
        return tr(app, Text::RigAt) + address_text(rig.address) + tr(app, Text::RigUnreachable) +
               reason;
    }
    }
    return {};
}

void reset_qso_form_to_dial(AppState& app) {
    // The reset comes first; done afterwards it would undo the dial's band.
    reset_qso_form(app.qso_form);
    if (const std::optional<RigDial> dial = rig_dial(app))
        put_dial_band(app, band_of(dial->dial_hz));
}

std::string logged_frequency(const AppState& app) {
    const std::optional<RigDial> dial = rig_dial(app);
    if (!dial) return {};
    return mhz_text(rf_frequency_hz(*dial, app.engine->rx_freq_hz()));
}

} // namespace velkor
