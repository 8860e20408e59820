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
// just heard are on the band, puts a new band of the dial into the QSO form, and tells the
// operator when the radio refused a dial asked of it.
void follow_rig(AppState& app);

// The dial while the radio is connected.
std::optional<RigDial> rig_dial(const AppState& app);

// Tunes to a signal heard at `hz`: a tone of the receiver's audio (on the band at `rf_hz` when
// that was noted; else where the tone is on the band now), or, while an I/Q band plays, an
// offset from its centre (a channel within `within_hz` of it meant). With the radio connected
// its dial moves, in the same mode, so that the station is heard at the CW pitch (outside the
// CW modes at the operator's pitch), and the decoder goes to that tone; the frame does not wait
// for the radio, and a refusal reaches the status line later (follow_rig). Without the radio
// the decoder goes to the tone, or in the band to the signal at the pitch it hears now. Every
// click on a signal does this: on a heard call, a skimmer card, the band's waterfall or its
// band map.
void tune_to_signal(AppState& app, float hz, std::optional<double> rf_hz = std::nullopt,
                    float within_hz = 0.0f);

// The dial the spots are made with: an I/Q band's own (none while its centre is unknown), else
// the radio's or the one the settings give for a radio without CAT.
std::optional<RigDial> spots_dial(const AppState& app);

// tune_to_signal at a callsign heard, where on the band it was heard.
void tune_to_heard(AppState& app, const HeardStation& station);

// A tone's frequency as the views show it: on the band in kHz with a radio ("14025.700 kHz"),
// else in the audio ("700 Hz").
std::string receive_frequency_text(float audio_hz, const std::optional<RigDial>& dial);

// The receive frequency as the indicators and the status line show it: while an I/Q band plays
// the main channel's radio frequency ("--" while it has none), else receive_frequency_text.
std::string shown_receive_frequency(const AppState& app);

// The status line's words about the radio; empty while it is off.
std::string rig_status_text(const AppState& app);

// Empties the QSO form as reset_qso_form does; with a radio its band is the dial's.
void reset_qso_form_to_dial(AppState& app);

// The receive frequency on the band as the log keeps it, empty without a radio.
std::string logged_frequency(const AppState& app);

} // namespace velkor
