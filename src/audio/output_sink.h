// Where the engine's monitor samples go: a playback device in the program, a recorder in tests.
#pragma once

#include <span>

namespace velkor {

struct OutputSink {
    virtual ~OutputSink() = default;
    // One block of monitor samples at 11025 Hz, already scaled by the volume.
    virtual void push_monitor(std::span<const float> samples) = 0;
};

} // namespace velkor
