// The connection to the radio's daemon, kept on a thread of its own: it connects, asks for
// the dial frequency and mode (and in CW the pitch) twice a second, sets the dial when asked,
// and after any failure starts over by itself.
// The frame only copies the latest snapshot, so a slow or vanished daemon never holds it up.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/result.h"
#include "station/rf_frequency.h"

namespace velkor {

enum class RigState {
    Off,        // no radio wanted
    Connecting, // first attempt under way
    Connected,  // the dial and mode are current
    Lost,       // the last attempt or poll failed; another follows
};

// Where the daemon listens.
struct RigAddress {
    std::string host = "localhost";
    uint16_t port = 4532;
    bool operator==(const RigAddress&) const = default;
};

// Dials the radio refused: it keeps its own, which the poll shows, so only this tells the
// operator why the radio did not move.
struct TuneRefusals {
    uint32_t count = 0;
    double dial_hz = 0.0;        // the last one refused
    std::optional<Error> answer; // the daemon's answer to it ("RPRT -11")
};

struct RigSnapshot {
    RigState state = RigState::Off;
    RigAddress address;
    double dial_hz = 0.0; // meaningful while Connected
    std::string mode;     // the daemon's name of it, e.g. "CW"
    // The radio's own CW pitch, in the CW modes when the daemon reports one.
    std::optional<double> cw_pitch_hz;
    std::optional<Error> error; // why the link is Lost
    TuneRefusals refused;       // on this connection
};

// The dial while the radio is connected, none otherwise: everything shown on radio
// frequencies goes back to audio frequencies without it. In CW the radio's own pitch counts,
// else `cw_pitch_hz`, the operator's.
std::optional<RigDial> connected_dial(const RigSnapshot& snapshot, double cw_pitch_hz);

class RigLink {
public:
    RigLink();
    // Waits for the thread, at most the time of one connection attempt or one poll (2 s).
    ~RigLink();
    RigLink(const RigLink&) = delete;
    RigLink& operator=(const RigLink&) = delete;

    // Starts talking to `address`, or to nothing. Returns at once; the thread drops its
    // current connection when the address changes.
    void set_address(std::optional<RigAddress> address);
    RigSnapshot snapshot() const;
    // Asks the connected radio to move its dial (the mode stays). Returns at once: the thread
    // sends it before its next poll, which then reads the new dial. A request not yet sent
    // is replaced by a newer one and dropped when the connection is lost.
    void tune(double dial_hz);

private:
    void run();
    // Waits until `seconds` pass, the address changes or the link stops (false on the last
    // two), or with `for_tune` a dial is asked for.
    bool pause(std::unique_lock<std::mutex>& lock, uint64_t generation, double seconds,
               bool for_tune);
    std::optional<double> take_tune(uint64_t generation);
    // One connection's life: polls until something fails or the address changes.
    void poll_connection(const RigAddress& address, uint64_t generation);
    // Publishes a state, unless the address changed since `generation` began.
    void publish(uint64_t generation, const RigSnapshot& snapshot);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<RigAddress> wanted_;
    uint64_t generation_ = 0;
    bool stopping_ = false;
    RigSnapshot snapshot_;
    std::optional<double> tune_hz_; // the dial asked for, not yet sent
    std::thread thread_;
};

} // namespace velkor
