// The SDR library's device, its complex-float stream and the thread that reads it. Every
// call into the library is inside a try block: a module that throws ends in an error value.
#include "devices/sdr_source.h"

#include <SoapySDR/Device.hpp>
#include <SoapySDR/Errors.hpp>
#include <SoapySDR/Formats.hpp>
#include <SoapySDR/Logger.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "audio/block_queue.h"

namespace velkor {

namespace {

constexpr size_t kReadFrames = 8192;
constexpr long kReadTimeoutUs = 100000;
// The queue's floats per frame: I and Q.
constexpr size_t kFloatsPerFrame = 2;
// A device whose overflows come this often, second after second, has broken down (a sound
// server gone leaves the sound-card module overflowing in a loop) rather than been slow.
constexpr uint64_t kOverflowsPerSecondBroken = 20;
constexpr int kBrokenSeconds = 2;

Error sdr_error(const std::string& text) {
    return Error{ErrorKind::SdrDevice, text};
}

// The library writes its notes to standard error; only its warnings and errors matter here.
void quiet_library() {
    static std::once_flag once;
    std::call_once(once, [] { SoapySDR::setLogLevel(SOAPY_SDR_WARNING); });
}

// The sound-card module reads one channel as real samples unless told to read both as I/Q.
SoapySDR::Kwargs stream_arguments(const SoapySDR::Kwargs& device_arguments) {
    SoapySDR::Kwargs arguments = device_arguments;
    const auto driver = device_arguments.find("driver");
    if (driver != device_arguments.end() && driver->second == "audio" &&
        !arguments.contains("chan"))
        arguments["chan"] = "stereo_iq";
    return arguments;
}

// The rates a device offers, asked of it opened for a moment; none when it cannot be opened
// (another program holds it) or gives no list.
std::vector<double> offered_rates(const SoapySDR::Kwargs& device_arguments) {
    std::vector<double> rates;
    SoapySDR::Device* device = nullptr;
    try {
        device = SoapySDR::Device::make(device_arguments);
        if (device != nullptr) rates = device->listSampleRates(SOAPY_SDR_RX, 0);
    } catch (...) { // a device in use or a module that throws offers nothing
    }
    try {
        if (device != nullptr) SoapySDR::Device::unmake(device);
    } catch (...) {
    }
    std::sort(rates.begin(), rates.end());
    return rates;
}

} // namespace

struct SdrStream {
    SoapySDR::Device* device = nullptr;
    SoapySDR::Stream* stream = nullptr;
    std::string label;
    double rate_hz = 0.0;
    BlockQueue queue;
    std::vector<float> spare; // read into when the queue is full, so the device keeps running
    std::atomic<uint64_t> overruns{0};
    std::atomic<bool> running{true};
    mutable std::mutex failure_mutex;
    std::optional<Error> failure;
    std::thread reader;

    SdrStream(double rate, size_t frames)
        : rate_hz(rate),
          queue(block_queue_slots(static_cast<float>(rate), frames, kSdrQueueSeconds),
                frames * kFloatsPerFrame),
          spare(frames * kFloatsPerFrame) {}

    ~SdrStream() {
        running = false;
        if (reader.joinable()) reader.join();
        try {
            if (stream != nullptr) {
                device->deactivateStream(stream);
                device->closeStream(stream);
            }
            if (device != nullptr) SoapySDR::Device::unmake(device);
        } catch (...) { // a module failing on the way out leaves nothing to do
        }
    }

    void fail(Error error) {
        const std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::move(error);
        running = false;
    }

    // Counts the overflows of each second; true once too many came in kBrokenSeconds in a row.
    struct OverflowWatch {
        std::chrono::steady_clock::time_point second_start = std::chrono::steady_clock::now();
        uint64_t in_second = 0;
        int bad_seconds = 0;

        bool broken(std::chrono::steady_clock::time_point now) {
            if (now - second_start < std::chrono::seconds(1)) return false;
            bad_seconds = in_second >= kOverflowsPerSecondBroken ? bad_seconds + 1 : 0;
            in_second = 0;
            second_start = now;
            return bad_seconds >= kBrokenSeconds;
        }
    };

    void read_loop() {
        auto last_samples = std::chrono::steady_clock::now();
        OverflowWatch overflows;
        const size_t frames = queue.slot_frames() / kFloatsPerFrame;
        while (running) {
            std::span<float> slot = queue.claim();
            const bool queued = !slot.empty();
            void* buffers[] = {queued ? slot.data() : spare.data()};
            int flags = 0;
            long long time_ns = 0;
            int result = 0;
            try {
                result =
                    device->readStream(stream, buffers, frames, flags, time_ns, kReadTimeoutUs);
            } catch (const std::exception& e) {
                fail(sdr_error(e.what()));
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            if (result > 0) {
                last_samples = now;
                if (queued) {
                    queue.publish(static_cast<size_t>(result) * kFloatsPerFrame);
                } else {
                    queue.count_dropped(static_cast<size_t>(result));
                    ++overruns;
                }
            } else if (result == SOAPY_SDR_OVERFLOW) {
                ++overruns;
                ++overflows.in_second;
            } else if (result != SOAPY_SDR_TIMEOUT && result != 0) {
                fail(sdr_error(SoapySDR::errToStr(result)));
                return;
            }
            if (overflows.broken(now)) {
                fail(sdr_error("the device overflows without pause"));
                return;
            }
            if (now - last_samples > kSdrStallLimit) {
                fail(Error{ErrorKind::SdrStalled, std::to_string(kSdrStallLimit.count())});
                return;
            }
        }
    }
};

SdrSource::SdrSource() = default;
SdrSource::SdrSource(SdrSource&&) noexcept = default;
SdrSource& SdrSource::operator=(SdrSource&&) noexcept = default;
SdrSource::~SdrSource() = default;

const std::string& SdrSource::label() const {
    return stream->label;
}

double SdrSource::rate_hz() const {
    return stream->rate_hz;
}

Result<SourceRead> SdrSource::read(std::vector<IqSample>& block, size_t max_samples) {
    BlockQueue& queue = stream->queue;
    size_t given = 0;
    while (!queue.empty() && given < max_samples) {
        const std::span<const float> front = queue.front();
        for (; front_taken_ + 1 < front.size() && given < max_samples;
             front_taken_ += kFloatsPerFrame, ++given)
            block.emplace_back(front[front_taken_], front[front_taken_ + 1]);
        if (front_taken_ + 1 < front.size()) break;
        queue.pop();
        front_taken_ = 0;
    }
    position_ += given;
    if (given == 0) {
        const std::lock_guard lock(stream->failure_mutex);
        if (stream->failure) return Result<SourceRead>::failure(*stream->failure);
    }
    return Result<SourceRead>::success({given, false});
}

void SdrSource::discard_arrived() {
    stream->queue.drain([](std::span<const float>) {});
    front_taken_ = 0;
}

uint64_t SdrSource::overruns() const {
    return stream->overruns.load(std::memory_order_relaxed);
}

Result<SdrSource> open_sdr_source(const SdrSettings& settings) {
    quiet_library();
    const SoapySDR::Kwargs arguments = SoapySDR::KwargsFromString(settings.arguments);
    SoapySDR::Device* device = nullptr;
    try {
        device = SoapySDR::Device::make(arguments);
    } catch (const std::exception& e) {
        // The library's "no match" names no device; the user's arguments do.
        const std::string text = e.what();
        return Result<SdrSource>::failure(
            sdr_error(text.find("no match") != std::string::npos
                          ? "no device matches \"" + settings.arguments + "\""
                          : text));
    }
    if (device == nullptr)
        return Result<SdrSource>::failure(
            sdr_error("no device for \"" + settings.arguments + "\""));
    // From here the stream object owns the device and releases it on every way out.
    double rate = settings.rate_hz;
    try {
        device->setSampleRate(SOAPY_SDR_RX, 0, settings.rate_hz);
        rate = device->getSampleRate(SOAPY_SDR_RX, 0);
    } catch (const std::exception& e) {
        SoapySDR::Device::unmake(device);
        return Result<SdrSource>::failure(sdr_error(e.what()));
    }
    if (!(rate > 0.0)) rate = settings.rate_hz;
    SdrSource input;
    input.stream = std::make_unique<SdrStream>(rate, kReadFrames);
    SdrStream& stream = *input.stream;
    stream.device = device;
    try {
        device->setFrequency(SOAPY_SDR_RX, 0, settings.center_hz);
        if (settings.gain_db) {
            if (device->hasGainMode(SOAPY_SDR_RX, 0)) device->setGainMode(SOAPY_SDR_RX, 0, false);
            device->setGain(SOAPY_SDR_RX, 0, *settings.gain_db);
        } else if (device->hasGainMode(SOAPY_SDR_RX, 0)) {
            device->setGainMode(SOAPY_SDR_RX, 0, true);
        }
        stream.label = settings.arguments.empty() ? device->getHardwareKey() : settings.arguments;
        stream.stream =
            device->setupStream(SOAPY_SDR_RX, SOAPY_SDR_CF32, {0}, stream_arguments(arguments));
        const int status = device->activateStream(stream.stream);
        if (status != 0) return Result<SdrSource>::failure(sdr_error(SoapySDR::errToStr(status)));
    } catch (const std::exception& e) {
        return Result<SdrSource>::failure(sdr_error(e.what()));
    }
    stream.reader = std::thread([&stream] { stream.read_loop(); });
    return Result<SdrSource>::success(std::move(input));
}

std::vector<SdrDeviceInfo> find_sdr_devices() {
    quiet_library();
    std::vector<SdrDeviceInfo> found;
    try {
        for (SoapySDR::Kwargs device : SoapySDR::Device::enumerate()) {
            SdrDeviceInfo info;
            if (const auto label = device.find("label"); label != device.end()) {
                info.label = label->second;
                device.erase(label); // a name, not a setting: it may hold commas
            }
            for (const auto& [key, value] : device)
                info.arguments += (info.arguments.empty() ? "" : ",") + key + "=" + value;
            info.rates_hz = offered_rates(device);
            found.push_back(std::move(info));
        }
    } catch (...) { // a module that throws while looking finds nothing
    }
    return found;
}

} // namespace velkor
