// The polling thread: connect, poll, and on failure wait and start over.
#include "station/rig_link.h"

#include <chrono>
#include <utility>

#include "platform/tcp_socket.h"
#include "station/rig_protocol.h"

namespace velkor {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kPollTimeoutMs = 2000; // for all the answers of one poll
constexpr double kPollPeriodSeconds = 0.5;
constexpr double kRetryPeriodSeconds = 2.0;

using Clock = std::chrono::steady_clock;

int milliseconds_left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Never negative, because poll takes a negative timeout as "wait forever". Less than one
    // millisecond left also counts as 0.
    return static_cast<int>(std::max<int64_t>(left.count(), 0));
}

// The request goes out whole: a few bytes always fit, but the socket never blocks.
ErrorText send_request(const TcpSocket& socket, std::string_view request,
                       Clock::time_point deadline) {
    while (!request.empty()) {
        Result<Transfer> sent = send_some(socket, request);
        if (!sent.ok()) return sent.error;
        if (sent.value->closed) return Error{ErrorKind::RigClosed, {}};
        // The system may take only part of the request, so the loop goes on with the remainder.
        // The deadline matters only while something remains.
        request.remove_prefix(sent.value->bytes);
        if (!request.empty() && milliseconds_left(deadline) == 0)
            return Error{ErrorKind::RigNoReply, {}};
    }
    return std::nullopt;
}

// Receives until `take` finds a complete answer, or the deadline passes. What follows the
// answer in the same bytes is dropped with it.
template <class T, class Take>
Result<T> receive_answer(const TcpSocket& socket, Take take, Clock::time_point deadline) {
    std::string received;
    char buffer[512];
    for (;;) {
        RigAnswer<T> answer = take(received);
        if (answer.complete) return std::move(answer.result);
        const int wait_ms = milliseconds_left(deadline);
        if (wait_ms == 0) return Result<T>::failure(ErrorKind::RigNoReply);
        Result<Transfer> got = receive_some(socket, buffer, sizeof buffer, wait_ms);
        if (!got.ok()) return Result<T>::failure(got.error);
        if (got.value->closed) return Result<T>::failure(ErrorKind::RigClosed);
        received.append(buffer, got.value->bytes);
    }
}

// Whatever arrived unasked belongs to no request: it goes before the next one is sent, so an
// extra line cannot shift the answers that follow. A peer that never stops talking leaves
// the rest to the next answer, which then reads as unreadable.
ErrorText discard_unasked(const TcpSocket& socket) {
    char buffer[512];
    for (int read = 0; read < 64; ++read) {
        Result<Transfer> got = receive_some(socket, buffer, sizeof buffer, 0);
        if (!got.ok()) return got.error;
        if (got.value->closed) return Error{ErrorKind::RigClosed, {}};
        if (got.value->bytes == 0) break;
    }
    return std::nullopt;
}

template <class T, class Take>
Result<T> ask(const TcpSocket& socket, std::string_view request, Take take,
              Clock::time_point deadline) {
    if (const ErrorText error = discard_unasked(socket)) return Result<T>::failure(*error);
    if (const ErrorText error = send_request(socket, request, deadline))
        return Result<T>::failure(*error);
    return receive_answer<T>(socket, take, deadline);
}

// The radio's CW pitch, none when it has none to report (a refusal is remembered in
// `refused`, so the radio is not asked again on this connection) or answers no pitch.
// Only a daemon that fails to answer at all fails the poll.
Result<std::optional<double>> ask_cw_pitch(const TcpSocket& socket, bool& refused,
                                           Clock::time_point deadline) {
    using Pitch = Result<std::optional<double>>;
    if (refused) return Pitch::success(std::nullopt);
    Result<double> pitch = ask<double>(socket, kCwPitchRequest, take_cw_pitch_answer, deadline);
    if (pitch.ok()) return Pitch::success(is_cw_pitch(*pitch.value) ? pitch.value : std::nullopt);
    refused = pitch.error.kind == ErrorKind::RigRefused;
    if (refused || pitch.error.kind == ErrorKind::RigUnreadableReply)
        return Pitch::success(std::nullopt);
    return Pitch::failure(pitch.error);
}

// One poll: the dial, the mode and in CW the pitch; the first failure ends it.
Result<RigSnapshot> poll_radio(const TcpSocket& socket, bool& pitch_refused) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPollTimeoutMs);
    Result<double> dial_hz =
        ask<double>(socket, kFrequencyRequest, take_frequency_answer, deadline);
    if (!dial_hz.ok()) return Result<RigSnapshot>::failure(dial_hz.error);
    Result<RigMode> mode = ask<RigMode>(socket, kModeRequest, take_mode_answer, deadline);
    if (!mode.ok()) return Result<RigSnapshot>::failure(mode.error);
    RigSnapshot polled;
    polled.state = RigState::Connected;
    polled.dial_hz = *dial_hz.value;
    polled.mode = std::move(mode.value->name);
    if (mode_is_cw(polled.mode)) {
        Result<std::optional<double>> pitch = ask_cw_pitch(socket, pitch_refused, deadline);
        if (!pitch.ok()) return Result<RigSnapshot>::failure(pitch.error);
        polled.cw_pitch_hz = *pitch.value;
    }
    return Result<RigSnapshot>::success(std::move(polled));
}

// Sets the dial. A radio that refuses keeps its dial and the link goes on, the refusal noted;
// only a daemon that does not answer fails.
ErrorText set_dial(const TcpSocket& socket, double dial_hz, TuneRefusals& refusals) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPollTimeoutMs);
    Result<bool> done =
        ask<bool>(socket, frequency_set_request(dial_hz), take_set_answer, deadline);
    if (done.ok()) return std::nullopt;
    if (done.error.kind != ErrorKind::RigRefused) return done.error;
    ++refusals.count;
    refusals.dial_hz = dial_hz;
    refusals.answer = done.error;
    return std::nullopt;
}

} // namespace

std::optional<RigDial> connected_dial(const RigSnapshot& snapshot, double cw_pitch_hz) {
    if (snapshot.state != RigState::Connected) return std::nullopt;
    return dial_in_mode(snapshot.dial_hz, snapshot.mode,
                        snapshot.cw_pitch_hz.value_or(cw_pitch_hz));
}

// thread_ is the last member declared, so the mutex, the condition and the state exist before
// run() uses them. Keep it last.
RigLink::RigLink() : thread_([this] { run(); }) {}

RigLink::~RigLink() {
    {
        // Set under the mutex so the thread cannot miss it between testing its condition and
        // falling asleep. The lock must be released before join(), because the thread needs it to
        // finish.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RigLink::set_address(std::optional<RigAddress> address) {
    {
        std::lock_guard lock(mutex_);
        if (address == wanted_) return;
        wanted_ = std::move(address);
        ++generation_;
        tune_hz_.reset();
        snapshot_ = RigSnapshot{};
        if (wanted_) {
            snapshot_.state = RigState::Connecting;
            snapshot_.address = *wanted_;
        }
    }
    wake_.notify_all();
}

RigSnapshot RigLink::snapshot() const {
    std::lock_guard lock(mutex_);
    return snapshot_;
}

void RigLink::tune(double dial_hz) {
    {
        std::lock_guard lock(mutex_);
        tune_hz_ = dial_hz;
    }
    wake_.notify_all();
}

std::optional<double> RigLink::take_tune(uint64_t generation) {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return std::nullopt;
    return std::exchange(tune_hz_, std::nullopt);
}

bool RigLink::pause(std::unique_lock<std::mutex>& lock, uint64_t generation, double seconds,
                    bool for_tune) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    const auto ended = [&] { return stopping_ || generation_ != generation; };
    wake_.wait_until(lock, until, [&] { return ended() || (for_tune && tune_hz_.has_value()); });
    return !ended();
}

void RigLink::publish(uint64_t generation, const RigSnapshot& snapshot) {
    std::lock_guard lock(mutex_);
    // If the address changes from generation 3 to 4 during a poll, the result for 3 arrives here
    // and is discarded.
    if (generation == generation_) snapshot_ = snapshot;
}

void RigLink::poll_connection(const RigAddress& address, uint64_t generation) {
    RigSnapshot lost{RigState::Lost, address, {}, {}, {}, {}, {}};
    Result<TcpSocket> socket = connect_tcp(address.host, address.port, kConnectTimeoutMs);
    if (!socket.ok()) {
        lost.error = socket.error;
        take_tune(generation); // asked of a radio that is not there
        return publish(generation, lost);
    }
    bool pitch_refused = false;
    TuneRefusals refused;
    for (;;) {
        ErrorText failed;
        if (const std::optional<double> dial_hz = take_tune(generation))
            failed = set_dial(*socket.value, *dial_hz, refused);
        Result<RigSnapshot> polled = failed ? Result<RigSnapshot>::failure(*failed)
                                            : poll_radio(*socket.value, pitch_refused);
        if (!polled.ok()) {
            lost.error = polled.error;
            take_tune(generation); // meant for the radio as it was
            return publish(generation, lost);
        }
        polled.value->address = address;
        polled.value->refused = refused;
        publish(generation, *polled.value);
        std::unique_lock lock(mutex_);
        if (!pause(lock, generation, kPollPeriodSeconds, true)) return;
    }
}

void RigLink::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!wanted_) {
            wake_.wait(lock, [&] { return stopping_ || wanted_.has_value(); });
            continue;
        }
        const RigAddress address = *wanted_;
        const uint64_t generation = generation_;
        lock.unlock();
        poll_connection(address, generation);
        lock.lock();
        // A failed attempt waits before the next; a changed address is tried at once.
        pause(lock, generation, kRetryPeriodSeconds, false);
    }
}

} // namespace velkor
