// The command line's spot server: its address parsed, opened, offered spots from any thread,
// served from the main one.
#include "cli/spot_service.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "app/error_text.h"
#include "app/strings.h"
#include "platform/environment.h"
#include "station/spot_line.h"

namespace velkor::cli {

// Turns an address text into a listening spot server and passes spots from other threads to its
// clients. An offered spot is checked against its call's memory and queued as text under the
// mutex. Queued lines wait there until serve_spots takes them, so it has to be called again and
// again.
std::optional<SpotPlace> parse_spot_place(std::string_view text) {
    // The last colon splits the text: "::1:7300" gives address "::1" and port 7300, while "7300"
    // alone is all port.
    const size_t colon = text.rfind(':');
    const std::string_view port_text =
        colon == std::string_view::npos ? text : text.substr(colon + 1);
    SpotPlace place{std::string(kLocalSpotAddress), 0};
    if (colon != std::string_view::npos) {
        if (colon == 0) return std::nullopt;
        place.address = std::string(text.substr(0, colon));
    }
    unsigned port = 0;
    const auto [end, error] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // from_chars stops at the first non-digit, so the end check turns down "7300x"; above 65535
    // the cast below would wrap.
    if (error != std::errc{} || end != port_text.data() + port_text.size() || port_text.empty() ||
        port > 65535)
        return std::nullopt;
    place.port = static_cast<uint16_t>(port);
    return place;
}

std::unique_ptr<SpotService> open_spot_service(const SpotPlace& place) {
    Result<SpotServer> opened = SpotServer::open(place.address, place.port);
    if (!opened.ok()) {
        std::fprintf(stderr, "velkor-cli: spot server on %s:%u: %s\n", place.address.c_str(),
                     place.port, error_text(opened.error, !locale_is_italian()).c_str());
        return nullptr;
    }
    auto service = std::make_unique<SpotService>(std::move(*opened.value));
    std::fprintf(stderr, "velkor-cli: spot server on %s:%u\n", place.address.c_str(),
                 service->server.port());
    if (place.address != kLocalSpotAddress)
        std::fprintf(stderr, "velkor-cli: %s\n",
                     text(Text::SpotsOpenToNetwork, !locale_is_italian()));
    return service;
}

void offer_spot(SpotService& service, const Spot& spot) {
    const std::lock_guard lock(service.mutex);
    // The lookup creates a memory for a call not met before; a refused spot is dropped, not kept
    // for later.
    if (!take_spot_turn(service.calls[spot.call], spot.utc_seconds, spot.frequency_khz)) return;
    service.waiting.push_back(spot_line(spot));
}

void serve_spots(SpotService& service) {
    std::vector<std::string> lines;
    {
        // The swap empties the queue under a brief lock, so offer_spot need not wait while lines
        // are sent.
        const std::lock_guard lock(service.mutex);
        lines.swap(service.waiting);
    }
    for (const std::string& line : lines) service.server.send_spot(line);
    // Runs even when nothing was queued.
    service.server.poll(std::chrono::steady_clock::now());
}

} // namespace velkor::cli
