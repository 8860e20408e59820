// The spot server run by `velkor-cli skim --spot-server`: loggers on the network get the
// calls the skim spots, from whichever thread finds them, while the main thread serves them.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "station/spot_feed.h"
#include "station/spot_line.h"
#include "station/spot_server.h"
#include "station/spot_watch.h"

namespace velkor::cli {

// "[ADDR:]PORT", the address 127.0.0.1 unless given; nothing when it is not one.
std::optional<SpotPlace> parse_spot_place(std::string_view text);

struct SpotService {
    SpotServer server;
    std::mutex mutex; // guards what follows
    std::map<std::string, SpotMemory, std::less<>> calls;
    std::vector<std::string> waiting; // lines for the server's next turn

    explicit SpotService(SpotServer opened) : server(std::move(opened)) {}
};

// Opens the server and says on standard error where it listens, and that anyone on the
// network can read the spots when the address is not this computer's own; a failure is
// reported there and gives nothing.
std::unique_ptr<SpotService> open_spot_service(const SpotPlace& place);

// Queues the spot for the loggers unless the call was spotted there in the last minutes.
// Safe from any thread.
void offer_spot(SpotService& service, const Spot& spot);

// Sends what is queued and serves the clients; from the main thread only.
void serve_spots(SpotService& service);

} // namespace velkor::cli
