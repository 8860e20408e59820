// The polling thread: connect, poll, and on failure wait and start over.
#include "station/rig_link.h"

#include <chrono>

#include "platform/tcp_socket.h"
#include "station/rig_protocol.h"

namespace velkor {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 1000;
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

// Receives until `take` finds a complete answer in `received`, or the deadline passes.
template <class T, class Take>
Result<T> receive_answer(const TcpSocket& socket, std::string& received, Take take,
                         Clock::time_point deadline) {
    char buffer[512];
    for (;;) {
        // Tried before any waiting, as earlier reads may already have brought the whole answer.
        // `take` removes what it uses from `received`, and also completes on a refusal or an
        // unreadable reply.
        RigAnswer<T> answer = take(received);
        if (answer.complete) return std::move(answer.result);
        const int wait_ms = milliseconds_left(deadline);
        if (wait_ms == 0) return Result<T>::failure(ErrorKind::RigNoReply);
        Result<Transfer> got = receive_some(socket, buffer, sizeof buffer, wait_ms);
        if (!got.ok()) return Result<T>::failure(got.error);
        if (got.value->closed) return Result<T>::failure(ErrorKind::RigClosed);
        // May append nothing when the wait ran out; the next pass then ends at the deadline.
        received.append(buffer, got.value->bytes);
    }
}

template <class T, class Take>
Result<T> ask(const TcpSocket& socket, std::string_view request, std::string& received, Take take) {
    // One deadline covers sending and receiving: if sending takes 200 ms, 800 ms remain for the
    // answer.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    if (const ErrorText error = send_request(socket, request, deadline))
        return Result<T>::failure(*error);
    return receive_answer<T>(socket, received, take, deadline);
}

} // namespace

std::optional<RigDial> connected_dial(const RigSnapshot& snapshot) {
    if (snapshot.state != RigState::Connected) return std::nullopt;
    return snapshot.dial;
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
        // Setting the same address again keeps the running connection and its snapshot.
        if (address == wanted_) return;
        wanted_ = std::move(address);
        // Marks work begun for the previous address as outdated: pause() wakes on the change and
        // publish() drops late results. The snapshot is reset under the same lock, so no reader
        // sees the old dial with the new address.
        ++generation_;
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

bool RigLink::pause(std::unique_lock<std::mutex>& lock, uint64_t generation, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    // Needs the lock held; it is released while waiting and held again on return. A stop or change
    // that has already happened returns false without waiting.
    return !wake_.wait_until(lock, until, [&] { return stopping_ || generation_ != generation; });
}

void RigLink::publish(uint64_t generation, const RigSnapshot& snapshot) {
    std::lock_guard lock(mutex_);
    // If the address changes from generation 3 to 4 during a poll, the result for 3 arrives here
    // and is discarded.
    if (generation == generation_) snapshot_ = snapshot;
}

void RigLink::poll_connection(const RigAddress& address, uint64_t generation) {
    RigSnapshot lost{RigState::Lost, address, {}, {}, {}};
    Result<TcpSocket> socket = connect_tcp(address.host, address.port, kConnectTimeoutMs);
    if (!socket.ok()) {
        lost.error = socket.error;
        return publish(generation, lost);
    }
    // Lives as long as the connection, so leftover bytes never reach the next one.
    std::string received;
    for (;;) {
        Result<double> dial_hz =
            ask<double>(*socket.value, kFrequencyRequest, received, take_frequency_answer);
        // The mode is asked for only once the frequency is known. A frequency error is carried
        // into `mode`, so the one check below covers both requests and makes reading dial_hz.value
        // valid afterwards.
        Result<RigMode> mode =
            dial_hz.ok() ? ask<RigMode>(*socket.value, kModeRequest, received, take_mode_answer)
                         : Result<RigMode>::failure(dial_hz.error);
        if (!mode.ok()) {
            lost.error = mode.error;
            return publish(generation, lost);
        }
        const RigDial dial{*dial_hz.value, mode_is_lower_sideband(mode.value->name)};
        publish(generation,
                RigSnapshot{RigState::Connected, address, dial, std::move(mode.value->name), {}});
        // Held only for the pause, and released at the end of each round, so the network calls run
        // without the mutex. Returning closes the socket.
        std::unique_lock lock(mutex_);
        if (!pause(lock, generation, kPollPeriodSeconds)) return;
    }
}

void RigLink::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!wanted_) {
            wake_.wait(lock, [&] { return stopping_ || wanted_.has_value(); });
            continue;
        }
        // Copied under the lock, since set_address may replace wanted_ while the connection is in
        // use.
        const RigAddress address = *wanted_;
        const uint64_t generation = generation_;
        // poll_connection locks this mutex itself, so entering it with the lock held would
        // deadlock, and snapshot() would have to wait for the network.
        lock.unlock();
        poll_connection(address, generation);
        lock.lock();
        // A failed attempt waits before the next; a changed address is tried at once.
        pause(lock, generation, kRetryPeriodSeconds);
    }
}

} // namespace velkor
