// Opens, retries and closes the spot server as the settings ask, and hands it the new spots.
#include "station/spot_feed.h"

namespace velkor {

namespace {

SpotPlace place_of(const Settings& settings) {
    return {settings.spot_address, settings.spot_port};
}

} // namespace

ErrorText follow_spot_settings(SpotFeed& feed, const Settings& settings, const HeardList& heard,
                               std::chrono::steady_clock::time_point now) {
    // Switching off also clears `wanted`, so the next switch-on takes the address and port from
    // the settings afresh.
    if (!settings.spot_server) {
        feed.server.reset();
        feed.error.reset();
        feed.wanted = false;
        return std::nullopt;
    }
    // Runs only on the change from off to on. Later edits of the address or port are ignored here,
    // so a half-typed address is never opened. Setting `next_try` to `now` lets this same call go
    // on to the opening below.
    if (!feed.wanted) {
        feed.wanted = true;
        feed.place = place_of(settings);
        feed.next_try = now;
    }
    if (feed.server || now < feed.next_try) return std::nullopt;
    Result<SpotServer> opened = SpotServer::open(feed.place.address, feed.place.port);
    if (!opened.ok()) {
        // An error still held means the previous attempt failed too. With failures at 0 s, 10 s
        // and 20 s only the one at 0 s is returned, though `error` is updated each time.
        const bool first = !feed.error;
        feed.error = opened.error;
        feed.next_try = now + kSpotServerRetry;
        if (first) return opened.error;
        return std::nullopt;
    }
    feed.error.reset();
    feed.server.emplace(std::move(*opened.value));
    // Calls heard before the server opened are old news to a logger.
    start_watch(feed.watch, heard);
    // Turns remembered from an earlier server would hold back spots that the new server's clients
    // have never received.
    feed.band_turns.clear();
    return std::nullopt;
}

void move_spot_server(SpotFeed& feed, const Settings& settings) {
    const SpotPlace place = place_of(settings);
    // Confirming an unchanged place keeps the running server.
    if (place == feed.place) return;
    feed.place = place;
    feed.server.reset(); // frees the old port before the new one is taken
    feed.error.reset();
    // The clock's epoch lies before `now`, so the new place is tried without waiting out the old
    // retry delay.
    feed.next_try = {};
}

ErrorText follow_call_list(SpotFeed& feed, const Settings& settings) {
    if (feed.call_list_read) return std::nullopt;
    // Set before loading, so a list that fails to load is not read again every frame.
    feed.call_list_read = true;
    feed.calls.reset();
    feed.call_list_error.reset();
    if (settings.call_list.empty()) return std::nullopt;
    Result<CallList> loaded = load_call_list(settings.call_list);
    if (!loaded.ok()) {
        feed.call_list_error = loaded.error;
        return loaded.error;
    }
    feed.calls = std::move(*loaded.value);
    return std::nullopt;
}

void reload_call_list(SpotFeed& feed) {
    // The old list stays in use until `follow_call_list` runs again.
    feed.call_list_read = false;
}

SpotRules spot_rules(const SpotFeed& feed, const Settings& settings) {
    // The pointer leads into `feed.calls`, so the rules must not outlive the feed or a reload of
    // its list.
    return {feed.calls ? &*feed.calls : nullptr, settings.spot_cq_only};
}

SpotOrigin spot_origin(const SpotFeed& feed, const Settings& settings,
                       const std::optional<RigDial>& rig) {
    return {settings.station_call, spot_dial(rig, settings.dial_khz), spot_rules(feed, settings)};
}

void feed_spots(SpotFeed& feed, const HeardList& heard, const SnrAt& snr_db_at,
                const SpotOrigin& origin, std::string_view no_frequency_notice,
                std::chrono::steady_clock::time_point now) {
    // The calls are checked whether or not the server runs: the callsigns-heard list shows it.
    const std::vector<Spot> spots = new_spots(feed.watch, heard, snr_db_at, origin);
    if (feed.server)
        for (const Spot& spot : spots) feed.server->send_spot(spot_line(spot));
    serve_spot_clients(feed, origin.dial.has_value(), no_frequency_notice, now);
}

void offer_band_spot(SpotFeed& feed, const Spot& spot) {
    // Checked first, so a spot nobody could receive does not use up its call's turn.
    if (!feed.server) return;
    if (!take_spot_turn(feed.band_turns[spot.call], spot.utc_seconds, spot.frequency_khz)) return;
    feed.server->send_spot(spot_line(spot));
}

void serve_spot_clients(SpotFeed& feed, bool on_band, std::string_view no_frequency_notice,
                        std::chrono::steady_clock::time_point now) {
    if (!feed.server) return;
    // Set before `poll`, so clients greeted there get the notice for the current dial.
    feed.server->set_notice(on_band ? std::string_view{} : no_frequency_notice);
    feed.server->poll(now);
}

} // namespace velkor
