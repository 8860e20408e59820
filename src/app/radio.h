// The radio's dial in the application: the link follows the settings, every frame takes a
// copy of what it last read, and the views, the QSO form and the log use that copy.
#pragma once

#include <optional>
#include <string>

#include "app/app_state.h"

namespace velkor {

// Starts, re-targets or stops the link after the radio settings changed (or at start).
void apply_rig_settings(AppState& app);

// Once a frame, after the engine ran: takes the link's snapshot, notes where the callsigns
// just heard are on the band, and puts a new band of the dial into the QSO form.
void follow_rig(AppState& app);

// The dial while the radio is connected.
std::optional<RigDial> rig_dial(const AppState& app);

// Tunes to a callsign heard. With the radio connected its dial moves, in the same mode, so
// that the station is heard at the CW pitch (outside the CW modes at the operator's pitch),
// and the decoder goes to that tone; the frame does not wait for the radio. Without the radio
// the decoder goes to the tone the call was heard at.
void tune_to_heard(AppState& app, const HeardStation& station);

// A tone's frequency as the views show it: on the band in kHz with a radio ("14025.700 kHz"),
// else in the audio ("700 Hz").
std::string receive_frequency_text(float audio_hz, const std::optional<RigDial>& dial);

// The status line's words about the radio; empty while it is off.
std::string rig_status_text(const AppState& app);

// Empties the QSO form as reset_qso_form does; with a radio its band is the dial's.
void reset_qso_form_to_dial(AppState& app);

// The receive frequency on the band as the log keeps it, empty without a radio.
std::string logged_frequency(const AppState& app);

} // namespace velkor
