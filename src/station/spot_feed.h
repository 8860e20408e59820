// The spot server as the settings ask for it, fed from the callsigns heard. The application
// hands it the settings and the engine once per frame.
#pragma once

#include <chrono>
#include <cstdint>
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

// The origin of the spots as the settings and the radio say: `rig` is the rig's dial, if any.
SpotOrigin spot_origin(const SpotFeed& feed, const Settings& settings,
                       const std::optional<RigDial>& rig);

// Checks the calls heard since the last frame, serves the clients and spots them.
// `no_frequency_notice` tells clients greeted while the origin has no radio frequency why no spots
// come.
void feed_spots(SpotFeed& feed, const HeardList& heard, const SnrAt& snr_db_at,
                const SpotOrigin& origin, std::string_view no_frequency_notice,
                std::chrono::steady_clock::time_point now);

} // namespace velkor
