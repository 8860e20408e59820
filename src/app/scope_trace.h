// The oscillogram's record of the main decoder: one point every 111 samples, the last 1200.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dsp/keying_detector.h"

namespace velkor {

// One oscillogram point is one sample's decision: level, threshold in force and key state.
using ScopePoint = KeyingDecision;

// The last oscillogram points, oldest first, in a ring sized once.
struct ScopeTrace {
    static constexpr size_t kCapacity = 1200;
    static constexpr uint32_t kSpacingSamples = 111; // 10.07 ms, so the ring holds 12.08 s

    // Takes the decisions of consecutive samples and keeps every 111th.
    void record(std::span<const KeyingDecision> decisions);

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const ScopePoint& operator[](size_t i) const { return points_[oldest() + i]; }
    const ScopePoint& front() const { return (*this)[0]; }
    const ScopePoint& back() const { return (*this)[count_ - 1]; }
    // Every point held, oldest first, in one piece for the oscillogram to draw.
    std::span<const ScopePoint> points() const { return {points_.data() + oldest(), count_}; }
    // Adds a point at the back; when full the oldest point goes.
    void push_back(const ScopePoint& point);

private:
    size_t oldest() const { return next_ + kCapacity - count_; }

    // Each point is written twice, at its slot and kCapacity further on, so that the points
    // from the oldest to the newest always lie side by side.
    std::array<ScopePoint, 2 * kCapacity> points_{};
    size_t next_ = 0; // the slot the next point goes to
    size_t count_ = 0;
    uint32_t samples_since_point_ = 0;
};

} // namespace velkor
