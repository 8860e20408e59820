// The device tests' world: a private sound server with the sinks "CW_Test_Sink" (default,
// for test signals) and "CW_Monitor_Out", started for the test process and stopped after
// it; plus players and recorders of the server's own command-line tools.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace velkor::test {

inline constexpr const char* kTestSink = "cwsink";
inline constexpr const char* kMonitorSink = "monsink";
inline constexpr const char* kTestSinkName = "CW_Test_Sink";
inline constexpr const char* kMonitorSinkName = "CW_Monitor_Out";
inline constexpr const char* kTestSinkMonitorName = "Monitor of CW_Test_Sink";
inline constexpr const char* kMonitorSinkMonitorName = "Monitor of CW_Monitor_Out";

// Set in the environment of a test process that must run without any server: it then
// starts none and `running_without_server` is true.
inline constexpr const char* kNoServerVariable = "VELKOR_TEST_NO_SOUND_SERVER";
inline bool running_without_server() {
    return std::getenv(kNoServerVariable) != nullptr;
}

// The folder of the running server (sockets, log), for files the tests write too.
const std::filesystem::path& server_folder();

// A child process started with `sh -c "exec COMMAND"`, stopped by its PID when the object
// goes (or earlier with `stop`).
struct Child {
    pid_t pid = -1;
    explicit Child(const std::string& command);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }
    bool running();  // false once it has exited (it is reaped then)
    int wait_exit(); // its exit status; blocks until it exits
    void stop();     // SIGTERM, then reaped
};

// Records what plays into `sink` as 48000 Hz mono 16-bit to a file until stopped.
struct Recorder {
    std::filesystem::path file;
    Child child;
    Recorder(const std::string& sink, const std::filesystem::path& path);
    // Stops recording and returns the samples, full scale ±1.
    std::vector<float> finish();
};

// Plays a WAV file into a sink.
inline std::string play_command(const std::string& sink, const std::filesystem::path& wav) {
    return "paplay -d " + sink + " '" + wav.string() + "'";
}

// Power of `hz` in the samples (Goertzel), as the amplitude of a sine there.
float tone_amplitude(std::span<const float> samples, float hz, float rate);
float rms(std::span<const float> samples);

// The strongest level of `hz` over quarter-second windows: a tone that played at some point
// of a recording, wherever it starts.
float loudest_tone(std::span<const float> samples, float hz, float rate);

} // namespace velkor::test
