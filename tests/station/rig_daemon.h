// The radio's real daemon with its dummy radio, started by a test on a free loopback port,
// and the daemon's own client to turn the dummy's dial; and a daemon played by the test, for
// answers the real one never gives.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/tcp_socket.h"

extern char** environ;

namespace velkor::test {

inline bool rig_daemon_installed() {
    return std::system("command -v rigctld >/dev/null 2>&1 && command -v rigctl >/dev/null 2>&1") ==
           0;
}

// A port nobody listens on at the moment it is asked for.
inline uint16_t free_loopback_port() {
    Result<TcpSocket> listener = listen_tcp("127.0.0.1", 0);
    return listener.ok() ? local_port(*listener.value) : 0;
}

// Polls `condition` every 20 ms for at most `seconds`.
inline bool wait_until(const std::function<bool()>& condition, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class RigDaemon {
public:
    explicit RigDaemon(uint16_t port) : port_(port) { start(); }
    ~RigDaemon() { stop(); }
    RigDaemon(const RigDaemon&) = delete;
    RigDaemon& operator=(const RigDaemon&) = delete;

    uint16_t port() const { return port_; }
    bool running() const { return pid_ > 0; }

    // Starts the daemon and waits until it takes connections; false when it did not.
    bool start() {
        const std::string port = std::to_string(port_);
        const char* argv[] = {"rigctld", "-m", "1", "-T", "127.0.0.1", "-t", port.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "rigctld", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return false;
        pid_ = pid;
        return wait_until([this] { return connect_tcp("127.0.0.1", port_, 200).ok(); }, 5.0);
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Turns the dummy radio's dial and sets its mode and passband ("CW 500").
    bool set_radio(double dial_hz, const std::string& mode) const {
        return command("F " + std::to_string(static_cast<int64_t>(dial_hz))) &&
               command("M " + mode);
    }

    // The dial as the daemon's own client reads it, none when it fails.
    std::optional<double> dial() const {
        const std::string line =
            "rigctl -m 2 -r 127.0.0.1:" + std::to_string(port_) + " f 2>/dev/null";
        std::FILE* out = popen(line.c_str(), "r");
        if (out == nullptr) return std::nullopt;
        char text[64] = {};
        const bool read = std::fgets(text, sizeof text, out) != nullptr;
        if (pclose(out) != 0 || !read) return std::nullopt;
        return std::strtod(text, nullptr);
    }

    // Runs the daemon's client against it, e.g. {"F 14025000"}; true when it succeeded.
    bool command(const std::string& arguments) const {
        const std::string line = "rigctl -m 2 -r 127.0.0.1:" + std::to_string(port_) + " " +
                                 arguments + " >/dev/null 2>&1";
        return std::system(line.c_str()) == 0;
    }

private:
    uint16_t port_;
    pid_t pid_ = -1;
};

// Listens on a free loopback port and answers each request line with what `answer` returns
// for it (the line without its end), on a thread of its own, one connection at a time.
class ScriptedRigDaemon {
public:
    using Answer = std::function<std::string(const std::string& request)>;

    explicit ScriptedRigDaemon(Answer answer)
        : answer_(std::move(answer)), listener_(listen_tcp("127.0.0.1", 0)),
          thread_([this] { run(); }) {}
    ~ScriptedRigDaemon() {
        stopping_ = true;
        thread_.join();
    }
    ScriptedRigDaemon(const ScriptedRigDaemon&) = delete;
    ScriptedRigDaemon& operator=(const ScriptedRigDaemon&) = delete;

    uint16_t port() const { return listener_.ok() ? local_port(*listener_.value) : 0; }
    int connections() const { return connections_; }

private:
    void run() {
        TcpSocket peer;
        std::string received;
        while (!stopping_ && listener_.ok()) {
            Result<TcpSocket> accepted = accept_tcp(*listener_.value);
            if (accepted.ok() && accepted.value->is_open()) {
                peer = std::move(*accepted.value);
                received.clear();
                ++connections_;
            }
            char buffer[512];
            Result<Transfer> got = peer.is_open() ? receive_some(peer, buffer, sizeof buffer, 10)
                                                  : Result<Transfer>::success({});
            if (!got.ok() || got.value->closed) {
                peer.close();
                continue;
            }
            if (!peer.is_open()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            received.append(buffer, got.value->bytes);
            for (size_t end = received.find('\n'); end != std::string::npos;
                 end = received.find('\n')) {
                send_all(peer, answer_(received.substr(0, end)));
                received.erase(0, end + 1);
            }
        }
    }

    static void send_all(const TcpSocket& peer, std::string_view bytes) {
        while (!bytes.empty()) {
            Result<Transfer> sent = send_some(peer, bytes);
            if (!sent.ok() || sent.value->closed) return;
            bytes.remove_prefix(sent.value->bytes);
        }
    }

    Answer answer_;
    Result<TcpSocket> listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

} // namespace velkor::test
