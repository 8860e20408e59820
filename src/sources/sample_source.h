// The one interface of every sample source (a file, a generator, a live device): blocks of
// real audio at the engine rate, or of complex I/Q at the source's own rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "base/iq_sample.h"
#include "base/result.h"

namespace velkor {

// What one read gave.
struct SourceRead {
    size_t samples = 0; // appended to the block
    // Nothing more will ever come: a file gave its last sample, in this read or before.
    bool ended = false;
};

// `Sample` is float for audio (mono, full scale 1.0) and IqSample for I/Q. A source converts
// to its rate at its own edge, so whoever reads it never sees the file's or device's format.
// Sources that need no device live in this folder, those over a device library in devices/.
template <class Sample> class SampleSource {
public:
    virtual ~SampleSource() = default;

    // Samples per second of what read() gives: kSampleRate for every audio source; the
    // file's or the device's own rate for I/Q.
    virtual double rate_hz() const = 0;

    // Appends at most `max_samples` of the next samples to `block`. A file or a generator
    // gives up to a block of its own size (read again for more), a live source what has
    // arrived, never waiting. A source that broke (a device gone, a disk failing) says why.
    virtual Result<SourceRead> read(std::vector<Sample>& block, size_t max_samples) = 0;

    // Samples given so far.
    virtual uint64_t position() const = 0;

    // Samples the whole source gives, where it is known (from a file's header); none for a
    // generator or a live device.
    virtual std::optional<uint64_t> length() const { return std::nullopt; }

    // A live source runs by its own clock. The others give samples as fast as they are read,
    // and a window paces them by the wall clock.
    virtual bool is_live() const { return false; }

    // A live source throws away what has arrived, so that a paused reader's device keeps
    // running and nothing stale comes out when it reads again. The others have nothing waiting.
    virtual void discard_arrived() {}

    // How often a live source lost samples (read too late, or the device overflowed); the
    // others lose none.
    virtual uint64_t overruns() const { return 0; }
};

using AudioSource = SampleSource<float>;
using IqSource = SampleSource<IqSample>;

// Reads as much as `read` gives at once: for files and generators, one block of their size.
constexpr size_t kAnySamples = std::numeric_limits<size_t>::max();

// Reads a source that ends (a file) to its end, handing every block to `take` as a span; the
// one loop of whatever runs a whole recording. A source that fails stops it with its error.
template <class Sample, class Take>
ErrorText read_to_end(SampleSource<Sample>& source, Take&& take) {
    std::vector<Sample> block;
    for (;;) {
        const Result<SourceRead> read = source.read(block, kAnySamples);
        if (!read.ok()) return read.error;
        if (!block.empty()) take(std::span<const Sample>(block));
        block.clear();
        if (read.value->ended) return std::nullopt;
    }
}

// The whole source's length in seconds, where known.
template <class Sample> std::optional<double> duration_seconds(const SampleSource<Sample>& source) {
    const std::optional<uint64_t> length = source.length();
    if (!length) return std::nullopt;
    return static_cast<double>(*length) / source.rate_hz();
}

} // namespace velkor
