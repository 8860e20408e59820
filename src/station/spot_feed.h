// The spot server as the settings ask for it, fed from the callsigns heard. The application
// hands it the settings and the engine once per frame.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "engine/engine.h"
#include "station/spot_server.h"
#include "station/spot_watch.h"
#include "store/settings.h"

namespace velkor {

struct SpotFeed {
    std::optional<SpotServer> server;
    SpotWatch watch;
    // The address and port last tried; a failed opening is tried again only when they (or
    // the on/off setting) change, so a port in use gives one message, not one a frame.
    std::string address;
    uint16_t port = 0;
    bool failed = false;
};

// Opens, closes or moves the server to match the settings. The error of an opening that
// failed is returned once.
ErrorText follow_spot_settings(SpotFeed& feed, const Settings& settings, const Engine& engine);

// Serves the clients and spots what was heard since the last frame.
void feed_spots(SpotFeed& feed, const Engine& engine, const SpotOrigin& origin);

} // namespace velkor
