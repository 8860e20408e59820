// Starts and stops the device tests' private sound server and its players and recorders.
#include "sound_server.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

// Gives the device tests a PulseAudio server of their own, shell children that play and record
// through it, and measurements for the samples. A googletest environment makes a folder named
// after the process id and points the PULSE variables at it before the tests run, so children
// started later inherit them. Recorder wraps a Child running parec, and its samples suit the tone
// and level functions below.
extern char** environ;

namespace velkor::test {

namespace {

// A function-local static is built on first use, so static initialization order does not matter;
// the path stays empty until SetUp assigns it.
std::filesystem::path& folder() {
    static std::filesystem::path path;
    return path;
}

std::string script_command(const std::string& arguments) {
    return std::string("'") + VELKOR_PULSE_SERVER_SCRIPT + "' " + arguments;
}

// Starts the server before the first test of the process and stops it after the last.
class SoundServer : public ::testing::Environment {
public:
    void SetUp() override {
        if (running_without_server()) return;
        folder() =
            std::filesystem::temp_directory_path() / ("velkor-pulse-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        const std::string run = folder().string();
        // These must be set before the script starts: it and later children read the environment
        // of this process.
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + run + "/pulse/native").c_str(), 1);
        setenv("PULSE_COOKIE", (run + "/cookie").c_str(), 1);
        setenv("PULSE_STATE_PATH", (run + "/state").c_str(), 1);
        const std::string start = script_command("start '" + run + "' " + std::to_string(getpid()));
        ASSERT_EQ(std::system(start.c_str()), 0) << "the sound server did not start";
    }
    void TearDown() override {
        if (running_without_server()) return;
        std::system(script_command("stop '" + folder().string() + "'").c_str());
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    }
};

// Registration happens during static initialization, and googletest owns and deletes the object.
[[maybe_unused]] const auto* const sound_server =
    ::testing::AddGlobalTestEnvironment(new SoundServer);

} // namespace

const std::filesystem::path& server_folder() {
    return folder();
}

Child::Child(const std::string& command) {
    // With exec the command replaces the shell, so pid is the program itself and SIGTERM reaches
    // it directly.
    const std::string line = "exec " + command;
    const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        pid = -1;
}

bool Child::running() {
    if (pid <= 0) return false;
    int status = 0;
    // Zero means still running; otherwise the child is reaped here and its status dropped, so a
    // later wait_exit() returns -1.
    if (waitpid(pid, &status, WNOHANG) == 0) return true;
    pid = -1;
    return false;
}

int Child::wait_exit() {
    if (pid <= 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Child::stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

Recorder::Recorder(const std::string& sink, const std::filesystem::path& path)
    : file(path), child("parec -d " + sink +
                        ".monitor --raw --format=s16le --rate=48000 --channels=1 "
                        "--latency-msec=10 > '" +
                        path.string() + "'") {}

std::vector<float> Recorder::finish() {
    // stop() waits for parec to exit, so the file no longer grows while it is read.
    child.stop();
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    int16_t value = 0;
    while (in.read(reinterpret_cast<char*>(&value), sizeof value))
        samples.push_back(static_cast<float>(value) / 32768.0f);
    return samples;
}

// Goertzel recurrence: one frequency bin without a full transform. A 0.3 tone over 12000 samples
// gives a root power near 1800, and 2 * 1800 / 12000 = 0.3.
float tone_amplitude(std::span<const float> samples, float hz, float rate) {
    if (samples.empty()) return 0.0f;
    const double w = 2.0 * M_PI * hz / rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (float x : samples) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // Rounding can push a near-zero power below zero, which sqrt would turn into NaN.
    return static_cast<float>(2.0 * std::sqrt(std::max(power, 0.0)) / samples.size());
}

float loudest_tone(std::span<const float> samples, float hz, float rate) {
    const size_t window = static_cast<size_t>(rate / 4.0f);
    if (samples.size() <= window) return tone_amplitude(samples, hz, rate);
    float loudest = 0.0f;
    // Windows overlap by half: at 48000 Hz they are 12000 samples long and start every 6000.
    for (size_t start = 0; start + window <= samples.size(); start += window / 2)
        loudest = std::max(loudest, tone_amplitude(samples.subspan(start, window), hz, rate));
    return loudest;
}

float rms(std::span<const float> samples) {
    double sum = 0.0;
    for (float x : samples) sum += static_cast<double>(x) * x;
    return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples.size()));
}

} // namespace velkor::test
