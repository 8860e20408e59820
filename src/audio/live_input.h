// A running capture stream as the sources see it; the device layer provides the real one.
#pragma once

#include <string>
#include <vector>

namespace velkor {

struct LiveInput {
    virtual ~LiveInput() = default;
    virtual const std::string& device_name() const = 0;
    virtual float sample_rate() const = 0;
    // Moves every block the capture thread has queued, in arrival order, to the end of `out`
    // (mono samples at the device rate). Never waits.
    virtual void drain(std::vector<float>& out) = 0;
};

} // namespace velkor
