// A software-defined radio as a live I/Q source, through the SDR library's device
// abstraction. The library and its exceptions stay behind these functions. A thread reads
// the device into a queue, so a slow moment of the reader loses nothing until the queue is
// full; every loss is counted.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/iq_sample.h"
#include "base/result.h"
#include "sources/sample_source.h"
#include "sources/sdr_settings.h"

namespace velkor {

// How long the device may deliver nothing before it counts as lost.
constexpr std::chrono::seconds kSdrStallLimit{5};
// How much I/Q the queue between the device's thread and the reader holds.
constexpr double kSdrQueueSeconds = 10.0;

struct SdrStream; // the library's device and stream, the reading thread and its queue

// An open, running SDR stream: destroying it stops the thread and releases the device.
class SdrSource final : public IqSource {
public:
    SdrSource();
    SdrSource(SdrSource&&) noexcept;
    SdrSource& operator=(SdrSource&&) noexcept;
    ~SdrSource() override;

    // The rate the device runs at, which may differ a little from the one asked for.
    double rate_hz() const override;
    // What arrived since the last read, never waiting. Once the device is lost (an error,
    // or nothing for kSdrStallLimit) and what came before is read, the error: the source
    // should then be closed and opened again.
    Result<SourceRead> read(std::vector<IqSample>& block, size_t max_samples) override;
    uint64_t position() const override { return position_; }
    bool is_live() const override { return true; }
    void discard_arrived() override;

    const std::string& label() const; // the device's arguments, or its own name without them
    // Each time samples were lost: the device's own overflows, or the queue was full.
    uint64_t overruns() const override;

    std::unique_ptr<SdrStream> stream;

private:
    size_t front_taken_ = 0; // floats of the queue's oldest block already given
    uint64_t position_ = 0;
};

// Opens the device the arguments name, sets rate, centre and gain, and starts streaming
// complex floats. Errors: SdrDevice with the library's text (no such device, a setting the
// device refuses).
Result<SdrSource> open_sdr_source(const SdrSettings& settings);

// The SDR devices the library's modules find, each with the rates it offers.
std::vector<SdrDeviceInfo> find_sdr_devices();

} // namespace velkor
