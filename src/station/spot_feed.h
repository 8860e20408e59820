// The spot server as the settings ask for it, fed from the callsigns heard. The application
// hands it the settings and the engine once per frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/outputs/heard_list.h"
#include "station/spot_server.h"
#include "station/spot_watch.h"
#include "store/settings.h"

namespace velkor {

// The address that keeps the spots on this computer.
constexpr std::string_view kLocalSpotAddress = "127.0.0.1";

// How long a failed opening (a port in use, an address not on this computer) waits before
// it is tried again.
constexpr std::chrono::seconds kSpotServerRetry{10};

// Where the server listens, or tries to.
struct SpotPlace {
    std::string address;
    uint16_t port = 0;
    bool operator==(const SpotPlace&) const = default;
};

struct SpotFeed {
    std::optional<SpotServer> server;
    SpotWatch watch;
    bool wanted = false; // the settings ask for the server
    SpotPlace place;
    std::optional<Error> error; // why the last opening failed
    std::chrono::steady_clock::time_point next_try;
    // The known-calls list of the setting, read once and again when the user confirms another.
    bool call_list_read = false;
    std::optional<CallList> calls;
    std::optional<Error> call_list_error;
    // The repeat rule's memory of the spots an I/Q band's channels made, by call.
    std::map<std::string, SpotMemory, std::less<>> band_turns;
};

// Opens or closes the server as its setting says. The address and port are taken from the
// settings when it is switched on, and afterwards only through `move_spot_server`. A failed
// opening is tried again every kSpotServerRetry; its error is returned the first time only,
// and stays in `error` while it lasts.
ErrorText follow_spot_settings(SpotFeed& feed, const Settings& settings, const HeardList& heard,
                               std::chrono::steady_clock::time_point now);

// Takes the address and port from the settings, once the user has confirmed them: a server
// elsewhere closes, and the next frame opens it on the new place.
void move_spot_server(SpotFeed& feed, const Settings& settings);

// Reads the known-calls list the settings name, unless read already; without a path there is
// none. A failure leaves no list and is kept in `call_list_error` and returned.
ErrorText follow_call_list(SpotFeed& feed, const Settings& settings);

// Reads the list again at the next frame: the user has confirmed another path.
void reload_call_list(SpotFeed& feed);

// The user's choices of what is spotted: the known-calls list read and the CQ-only setting.
SpotRules spot_rules(const SpotFeed& feed, const Settings& settings);

// The origin of the spots as the settings and the radio say: `rig` is the rig's dial, if any.
SpotOrigin spot_origin(const SpotFeed& feed, const Settings& settings,
                       const std::optional<RigDial>& rig);

// Checks the calls heard since the last frame, serves the clients and spots them.
// `no_frequency_notice` tells clients greeted while the origin has no radio frequency why no spots
// come.
void feed_spots(SpotFeed& feed, const HeardList& heard, const SnrAt& snr_db_at,
                const SpotOrigin& origin, std::string_view no_frequency_notice,
                std::chrono::steady_clock::time_point now);

// Sends a spot an I/Q band's channel made, unless the repeat rule holds it back; nothing while
// the server is closed: a logger connecting later has not missed it.
void offer_band_spot(SpotFeed& feed, const Spot& spot);

// Serves the clients (as feed_spots does, and alone while an I/Q band offers its own spots):
// those greeted while no radio frequency is known (`on_band` false) are told why none come.
void serve_spot_clients(SpotFeed& feed, bool on_band, std::string_view no_frequency_notice,
                        std::chrono::steady_clock::time_point now);

} // namespace velkor
