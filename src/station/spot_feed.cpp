#include "station/spot_feed.h"

namespace velkor {

ErrorText follow_spot_settings(SpotFeed& feed, const Settings& settings, const Engine& engine) {
    const bool same_place =
        feed.address == settings.spot_address && feed.port == settings.spot_port;
    if (!settings.spot_server) {
        feed.server.reset();
        feed.failed = false;
        return std::nullopt;
    }
    if (same_place && (feed.server || feed.failed)) return std::nullopt;
    feed.server.reset(); // frees the old port before the new one is taken
    feed.address = settings.spot_address;
    feed.port = settings.spot_port;
    Result<SpotServer> opened = SpotServer::open(feed.address, feed.port);
    feed.failed = !opened.ok();
    if (feed.failed) return opened.error;
    feed.server.emplace(std::move(*opened.value));
    // Calls heard before the server opened are old news to a logger.
    start_watch(feed.watch, engine.heard);
    return std::nullopt;
}

void feed_spots(SpotFeed& feed, const Engine& engine, const SpotOrigin& origin) {
    if (!feed.server) return;
    for (const Spot& spot : new_spots(feed.watch, engine, origin))
        feed.server->send_spot(spot_line(spot));
    feed.server->poll();
}

} // namespace velkor
